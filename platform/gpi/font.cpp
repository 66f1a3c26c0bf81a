// The default font: opened from its known file, or else found through fontconfig;
// loaded once through Cairo's FreeType backend, measured with the same scaled font
// that draws it. A character it lacks comes from a fallback font that fontconfig
// finds for it, the first time one is met (so that start-up never pays for
// fontconfig), measured and drawn with that font.
#include "gpi/font.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <utility>

#include "base/utf8.h"
#include "gpi/look.h"
#include "gpi/scale.h"
#include "gpi/shaping.h"

namespace pm {

namespace {

struct Candidate {
  const char* family;
  const char* file;  // where Debian installs it: opening it directly skips fontconfig's slow set-up
  double pixelSize;  // the size at which this family gives a cell of about 6 by 15 pixels
};

constexpr Candidate kPreferred[] = {
    {"Liberation Sans", "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", 13.0},
    {"DejaVu Sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 12.0}};
constexpr Candidate kAnySans{"sans-serif", nullptr, 13.0};

// When no font can be loaded at all, text still measures with a plausible cell.
constexpr FontMetrics kNoFontMetrics{12, 3, 15, 6, 12, 13};

struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct FontFaceDeleter {
  void operator()(cairo_font_face_t* f) const { cairo_font_face_destroy(f); }
};
struct FontOptionsDeleter {
  void operator()(cairo_font_options_t* o) const { cairo_font_options_destroy(o); }
};
struct ScaledFontDeleter {
  void operator()(cairo_scaled_font_t* f) const { cairo_scaled_font_destroy(f); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;
using FontFacePtr = std::unique_ptr<cairo_font_face_t, FontFaceDeleter>;
using FontOptionsPtr = std::unique_ptr<cairo_font_options_t, FontOptionsDeleter>;
using ScaledFontPtr = std::unique_ptr<cairo_scaled_font_t, ScaledFontDeleter>;

const FcChar8* FcText(const char* s) { return reinterpret_cast<const FcChar8*>(s); }

bool HasFamily(FcPattern* font, const char* family) {
  FcChar8* name = nullptr;
  for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
    if (FcStrCmpIgnoreCase(name, FcText(family)) == 0) return true;
  }
  return false;
}

// A pattern naming just the file of a font fontconfig matched, so that the host's
// rendering settings cannot change our metrics.
PatternPtr FilePatternOf(FcPattern* match) {
  FcChar8* file = nullptr;
  int index = 0;
  if (FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch) return nullptr;
  FcPatternGetInteger(match, FC_INDEX, 0, &index);
  PatternPtr face(FcPatternCreate());
  if (!face) return nullptr;
  FcPatternAddString(face.get(), FC_FILE, file);
  FcPatternAddInteger(face.get(), FC_INDEX, index);
  return face;
}

PatternPtr MatchFont(FcPattern* request) {
  FcConfigSubstitute(nullptr, request, FcMatchPattern);
  FcDefaultSubstitute(request);
  FcResult result = FcResultNoMatch;
  return PatternPtr(FcFontMatch(nullptr, request, &result));
}

// The font file fontconfig picks for `family`; null when `exact` and fontconfig only
// offers a substitute.
PatternPtr FindFontFile(const char* family, bool exact) {
  PatternPtr request(FcPatternCreate());
  if (!request) return nullptr;
  FcPatternAddString(request.get(), FC_FAMILY, FcText(family));
  PatternPtr match = MatchFont(request.get());
  if (!match || (exact && !HasFamily(match.get(), family))) return nullptr;
  return FilePatternOf(match.get());
}

// The file of the sans-serif font fontconfig likes best among those that have `code`;
// null when none has it.
PatternPtr FindFontFileFor(char32_t code) {
  PatternPtr request(FcPatternCreate());
  FcCharSet* wanted = FcCharSetCreate();
  if (!request || !wanted || !FcCharSetAddChar(wanted, code)) {
    if (wanted) FcCharSetDestroy(wanted);
    return nullptr;
  }
  FcPatternAddCharSet(request.get(), FC_CHARSET, wanted);
  FcCharSetDestroy(wanted);
  FcPatternAddString(request.get(), FC_FAMILY, FcText("sans-serif"));
  PatternPtr match = MatchFont(request.get());
  FcCharSet* has = nullptr;
  if (!match || FcPatternGetCharSet(match.get(), FC_CHARSET, 0, &has) != FcResultMatch ||
      !FcCharSetHasChar(has, code))
    return nullptr;
  return FilePatternOf(match.get());
}

// Hinted metrics make every advance a whole pixel, so widths add up exactly.
FontOptionsPtr RenderingOptions() {
  FontOptionsPtr options(cairo_font_options_create());
  cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_ON);
  cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_SLIGHT);
  cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_GRAY);
  return options;
}

ScaledFontPtr CreateScaledFont(cairo_font_face_t* face, double pixelSize,
                               const cairo_font_options_t* options) {
  if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) return nullptr;
  cairo_matrix_t size, device;
  cairo_matrix_init_scale(&size, pixelSize, pixelSize);
  cairo_matrix_init_identity(&device);
  ScaledFontPtr font(cairo_scaled_font_create(face, &size, &device, options));
  if (cairo_scaled_font_status(font.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  return font;
}

ScaledFontPtr LoadFontconfigFont(FcPattern* file, double pixelSize, const cairo_font_options_t* options) {
  cairo_ft_font_options_substitute(options, file);
  const FontFacePtr face(cairo_ft_font_face_create_for_pattern(file));
  return CreateScaledFont(face.get(), pixelSize, options);
}

// The FreeType library and face behind a font face Cairo made from a file; they live
// as long as that font face, which frees them through its user data.
class FreeTypeFile {
 public:
  FreeTypeFile(const FreeTypeFile&) = delete;
  FreeTypeFile& operator=(const FreeTypeFile&) = delete;
  ~FreeTypeFile() {
    if (face_) FT_Done_Face(face_);
    if (library_) FT_Done_FreeType(library_);
  }

  static std::unique_ptr<FreeTypeFile> Open(const char* path) {
    std::unique_ptr<FreeTypeFile> file(new FreeTypeFile);
    if (FT_Init_FreeType(&file->library_) != 0) {
      file->library_ = nullptr;
      return nullptr;
    }
    if (FT_New_Face(file->library_, path, 0, &file->face_) != 0) {
      file->face_ = nullptr;
      return nullptr;
    }
    return file;
  }

  FT_Face face() const { return face_; }

  static void Release(void* file) { delete static_cast<FreeTypeFile*>(file); }

 private:
  FreeTypeFile() = default;

  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

const cairo_user_data_key_t kFreeTypeFileKey{};

// The load flags Cairo derives from fontconfig's answer for an outline font with our
// options (embedded bitmaps off), so that both ways of loading draw and measure alike.
constexpr int kFileLoadFlags = FT_LOAD_NO_BITMAP;

ScaledFontPtr LoadFileFont(const char* path, double pixelSize, const cairo_font_options_t* options) {
  std::unique_ptr<FreeTypeFile> file = FreeTypeFile::Open(path);
  if (!file) return nullptr;
  const FontFacePtr face(cairo_ft_font_face_create_for_ft_face(file->face(), kFileLoadFlags));
  if (cairo_font_face_status(face.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  if (cairo_font_face_set_user_data(face.get(), &kFreeTypeFileKey, file.get(), FreeTypeFile::Release) !=
      CAIRO_STATUS_SUCCESS)
    return nullptr;
  file.release();
  return CreateScaledFont(face.get(), pixelSize, options);
}

struct Glyph {
  unsigned long index = 0;  // with the font it comes from above kFontShift
  int32_t advance = 0;
};

// A glyph index names its font in the bits above the font's own 16 (an OpenType font
// has at most 65535 glyphs): 0 the UI font, n the n-th fallback.
constexpr int kFontShift = 16;
constexpr unsigned long kOwnIndex = (1ul << kFontShift) - 1;
// Fonts enough for every script on one screen, and a bound on what a stream of
// strange characters can make us load.
constexpr size_t kMaxFallbacks = 16;
// The tagged index lives in a cairo_glyph_t's unsigned long, 32 bits on 32-bit targets.
static_assert((kMaxFallbacks << kFontShift) <= 0xFFFFFFFFul);

// The glyph of `code` in one font: index 0 (the missing-glyph box) when it has none.
Glyph GlyphIn(cairo_scaled_font_t* font, char32_t code) {
  char utf8[4];
  const auto length = static_cast<int>(EncodeUtf8(code, utf8));
  cairo_glyph_t one{};
  cairo_glyph_t* glyphs = &one;
  int count = 1;
  const cairo_status_t status =
      cairo_scaled_font_text_to_glyphs(font, 0, 0, utf8, length, &glyphs, &count, nullptr, nullptr, nullptr);
  // A glyph past what the index's own bits hold counts as missing, for a fallback to draw.
  const unsigned long found = status == CAIRO_STATUS_SUCCESS && count == 1 ? glyphs[0].index : 0;
  const unsigned long index = found <= kOwnIndex ? found : 0;
  if (glyphs != &one) cairo_glyph_free(glyphs);
  cairo_glyph_t g{index, 0, 0};
  cairo_text_extents_t extents;
  cairo_scaled_font_glyph_extents(font, &g, 1, &extents);
  return Glyph{index, static_cast<int32_t>(std::lround(extents.x_advance))};
}

class DefaultFont {
 public:
  // The font at `scale` times its family's usual size.
  explicit DefaultFont(double scale) {
    const FontOptionsPtr options = RenderingOptions();
    for (const Candidate& c : kPreferred) {
      const double size = c.pixelSize * scale;
      if (use(LoadFileFont(c.file, size, options.get()), size)) return;
    }
    for (const Candidate& c : kPreferred) {
      const double size = c.pixelSize * scale;
      if (PatternPtr file = FindFontFile(c.family, true);
          file && use(LoadFontconfigFont(file.get(), size, options.get()), size))
        return;
    }
    const double size = kAnySans.pixelSize * scale;
    if (PatternPtr file = FindFontFile(kAnySans.family, false))
      use(LoadFontconfigFont(file.get(), size, options.get()), size);
  }

  cairo_scaled_font_t* scaled() const { return scaled_.get(); }
  const FontMetrics& metrics() const { return metrics_; }

  // The glyph of a printable character; control characters have none. Looking one up
  // in the font costs thousands of instructions, so each is looked up once.
  std::optional<Glyph> glyph(char32_t code) const {
    if (code < 0x20 || (code >= 0x7F && code < 0xA0)) return std::nullopt;
    if (code < kTabledGlyphs) {
      std::optional<Glyph>& known = common_[code];
      if (!known) known = lookUp(code);
      return known;
    }
    const auto [it, added] = others_.try_emplace(code);
    if (added) it->second = lookUp(code);
    return it->second;
  }

  // The advance alone, as measuring asks for it once per character.
  int32_t advance(char32_t code) const {
    if (code >= kTabledGlyphs) {
      const std::optional<Glyph> g = glyph(code);
      return g ? g->advance : 0;
    }
    int32_t& known = advances_[code];
    if (known < 0) {
      const std::optional<Glyph> g = glyph(code);
      known = g ? g->advance : 0;
    }
    return known;
  }

  const font::GlyphImage& image(unsigned long index) const {
    const auto [it, added] = images_.try_emplace(index);
    if (added) it->second = draw(index);
    return it->second;
  }

 private:
  static constexpr char32_t kTabledGlyphs = 0x250;  // the Latin scripts

  Glyph lookUp(char32_t code) const {
    if (!scaled_) return Glyph{0, metrics_.aveCharWidth};
    Glyph own = GlyphIn(scaled_.get(), code);
    if (own.index == 0) own = fallbackGlyph(code).value_or(own);
    // A mark takes no room of its own: it sits on the character before it.
    if (font::IsCombiningMark(code)) own.advance = 0;
    return own;
  }

  // The glyph from a fallback font: one loaded already, or the one fontconfig finds.
  std::optional<Glyph> fallbackGlyph(char32_t code) const {
    for (size_t i = 0; i < fallbacks_.size(); ++i)
      if (Glyph g = GlyphIn(fallbacks_[i].get(), code); g.index != 0) return Tagged(g, i + 1);
    if (fallbacks_.size() >= kMaxFallbacks) return std::nullopt;
    const PatternPtr file = FindFontFileFor(code);
    if (!file) return std::nullopt;
    const FontOptionsPtr options = RenderingOptions();
    ScaledFontPtr font = LoadFontconfigFont(file.get(), pixelSize_, options.get());
    if (!font) return std::nullopt;
    const Glyph g = GlyphIn(font.get(), code);
    if (g.index == 0) return std::nullopt;
    fallbacks_.push_back(std::move(font));
    return Tagged(g, fallbacks_.size());
  }

  static Glyph Tagged(Glyph g, size_t font) {
    g.index |= static_cast<unsigned long>(font) << kFontShift;
    return g;
  }

 public:
  // The font a glyph index names and the glyph's index within it.
  font::FontGlyph resolve(unsigned long index) const {
    const size_t font = index >> kFontShift;
    cairo_scaled_font_t* scaled = font == 0 ? scaled_.get() : fallbacks_.at(font - 1).get();
    return {scaled, index & kOwnIndex};
  }

 private:
  bool use(ScaledFontPtr font, double pixelSize) {
    if (!font) return false;
    scaled_ = std::move(font);
    pixelSize_ = pixelSize;
    cairo_font_extents_t extents;
    cairo_scaled_font_extents(scaled_.get(), &extents);
    metrics_.ascent = static_cast<int32_t>(std::lround(extents.ascent));
    metrics_.descent = static_cast<int32_t>(std::lround(extents.descent));
    metrics_.height = metrics_.ascent + metrics_.descent;
    metrics_.maxCharWidth = static_cast<int32_t>(std::lround(extents.max_x_advance));
    metrics_.emHeight = static_cast<int32_t>(std::lround(pixelSize));
    int32_t lowercase = 0;
    for (char32_t c = U'a'; c <= U'z'; ++c) lowercase += glyph(c)->advance;
    metrics_.aveCharWidth = static_cast<int32_t>(std::lround(lowercase / 26.0));
    return true;
  }

  // The glyph drawn by Cairo alone into a coverage mask, so that it looks exactly as
  // when Cairo draws it on the desktop.
  font::GlyphImage draw(unsigned long tagged) const {
    font::GlyphImage image;
    if (!scaled_) return image;
    const auto [scaled, index] = resolve(tagged);
    cairo_glyph_t glyph{index, 0, 0};
    cairo_text_extents_t extents;
    cairo_scaled_font_glyph_extents(scaled, &glyph, 1, &extents);
    if (extents.width <= 0 || extents.height <= 0) return image;
    // A pixel of room all round for the antialiasing.
    image.left = static_cast<int32_t>(std::floor(extents.x_bearing)) - 1;
    image.top = static_cast<int32_t>(std::floor(extents.y_bearing)) - 1;
    image.width = static_cast<int32_t>(std::ceil(extents.x_bearing + extents.width)) + 1 - image.left;
    image.height = static_cast<int32_t>(std::ceil(extents.y_bearing + extents.height)) + 1 - image.top;
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, image.width, image.height);
    cairo_t* cr = cairo_create(mask);
    cairo_set_scaled_font(cr, scaled);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    glyph.x = -image.left;
    glyph.y = -image.top;
    cairo_show_glyphs(cr, &glyph, 1);
    cairo_destroy(cr);
    cairo_surface_flush(mask);
    const unsigned char* data = cairo_image_surface_get_data(mask);
    const int stride = cairo_image_surface_get_stride(mask);
    if (cairo_surface_status(mask) == CAIRO_STATUS_SUCCESS && data) {
      // Only the rows and columns with ink are kept: blending visits every pixel kept.
      int32_t left = image.width, right = 0, top = image.height, bottom = 0;
      for (int32_t row = 0; row < image.height; ++row)
        for (int32_t col = 0; col < image.width; ++col)
          if (data[static_cast<ptrdiff_t>(row) * stride + col]) {
            left = std::min(left, col), right = std::max(right, col + 1);
            top = std::min(top, row), bottom = std::max(bottom, row + 1);
          }
      if (right > left) {
        image.coverage.resize(static_cast<size_t>(right - left) * (bottom - top));
        for (int32_t row = top; row < bottom; ++row)
          std::copy_n(data + static_cast<ptrdiff_t>(row) * stride + left, right - left,
                      image.coverage.begin() + static_cast<ptrdiff_t>(row - top) * (right - left));
        image.left += left, image.top += top;
        image.width = right - left, image.height = bottom - top;
      }
    }
    cairo_surface_destroy(mask);
    if (image.coverage.empty()) image = {};
    return image;
  }

  static std::array<int32_t, kTabledGlyphs> UnknownAdvances() {
    std::array<int32_t, kTabledGlyphs> advances;
    advances.fill(-1);
    return advances;
  }

  ScaledFontPtr scaled_;
  double pixelSize_ = 0;
  mutable std::vector<ScaledFontPtr> fallbacks_;  // in the order first needed
  FontMetrics metrics_ = kNoFontMetrics;
  mutable std::array<std::optional<Glyph>, kTabledGlyphs> common_{};
  mutable std::array<int32_t, kTabledGlyphs> advances_ = UnknownAdvances();
  mutable std::unordered_map<char32_t, Glyph> others_;
  mutable std::unordered_map<unsigned long, font::GlyphImage> images_;
};

// Per-process window-system state: loaded the first time a scale asks for it and
// kept, so that a later window or session at the same scale finds it ready.
const DefaultFont& FontAt(int quarters) {
  static std::array<std::unique_ptr<const DefaultFont>, kMaxScaleQuarters + 1> fonts;
  const int q = std::clamp(quarters, kMinScaleQuarters, kMaxScaleQuarters);
  std::unique_ptr<const DefaultFont>& font = fonts[static_cast<size_t>(q)];
  if (!font) font = std::make_unique<const DefaultFont>(static_cast<double>(q) / kQuartersPerUnit);
  return *font;
}

const DefaultFont& Font(const Look& look) { return FontAt(look.quarters); }

bool IsSpaceAt(std::string_view text, const font::Line& line, size_t i) {
  return text[line.offsets[i]] == ' ';
}

// Where the combining marks after `pos` end.
size_t MarksEnd(std::string_view text, size_t pos) {
  while (pos < text.size()) {
    const Utf8Step step = DecodeUtf8(text, pos);
    if (!font::IsCombiningMark(step.code)) break;
    pos += step.length;
  }
  return pos;
}

// A base character and the marks after it, shaped together in the base's font so that
// the marks sit where the font puts them; false when shaping is not to be had.
bool PlaceCluster(const DefaultFont& f, unsigned long baseIndex, std::string_view cluster, int32_t x,
                  font::Line& line) {
  const font::FontGlyph base = f.resolve(baseIndex);
  const std::vector<font::PlacedGlyph> placed = font::ShapeCluster(base.font, cluster);
  if (placed.empty() ||
      std::any_of(placed.begin(), placed.end(), [](const font::PlacedGlyph& g) { return g.index > kOwnIndex; }))
    return false;
  const unsigned long fontTag = baseIndex & ~kOwnIndex;
  for (const font::PlacedGlyph& g : placed) line.glyphs.push_back({fontTag | g.index, x + g.x, g.y});
  return true;
}

// Greedy word wrap of one paragraph; a word wider than the line is broken between
// characters so that nothing is lost.
void WrapParagraph(const Look& look, std::string_view text, int32_t width, bool mnemonic,
                   std::vector<std::string_view>& out) {
  const font::Line line = font::Layout(look, text, mnemonic);
  const size_t count = line.edges.size() - 1;
  if (count == 0) {
    out.push_back(text);
    return;
  }
  auto piece = [&](size_t begin, size_t end) {
    while (end > begin && IsSpaceAt(text, line, end - 1)) --end;
    out.push_back(text.substr(line.offsets[begin], line.offsets[end] - line.offsets[begin]));
  };
  for (size_t begin = 0; begin < count;) {
    size_t i = begin;
    size_t lastSpace = begin;
    while (i < count && line.edges[i + 1] - line.edges[begin] <= width) {
      if (IsSpaceAt(text, line, i)) lastSpace = i;
      ++i;
    }
    if (i == count) {
      piece(begin, count);
      return;
    }
    size_t cut = IsSpaceAt(text, line, i) ? i : lastSpace > begin ? lastSpace : i;
    cut = std::max(cut, begin + 1);
    piece(begin, cut);
    begin = cut;
    while (begin < count && IsSpaceAt(text, line, begin)) ++begin;
  }
}

}  // namespace

namespace font {

Line Layout(const Look& look, std::string_view utf8, bool mnemonic) {
  const DefaultFont& f = Font(look);
  Line line;
  // A character takes at least a byte: room for all of them at once, not growth by steps.
  line.glyphs.reserve(utf8.size());
  line.edges.reserve(utf8.size() + 1);
  line.offsets.reserve(utf8.size() + 1);
  constexpr size_t kNone = std::string_view::npos;
  size_t markerStart = kNone;
  bool markNext = false;
  int32_t x = 0;
  for (size_t pos = 0; pos < utf8.size();) {
    const Utf8Step step = DecodeUtf8(utf8, pos);
    if (mnemonic && step.code == U'~') {
      if (markerStart == kNone) markerStart = pos;
      markNext = !line.mnemonic;
      pos += step.length;
      continue;
    }
    line.edges.push_back(x);
    line.offsets.push_back(markerStart == kNone ? pos : markerStart);
    markerStart = kNone;
    int32_t advance = 0;
    size_t next = pos + step.length;
    if (const std::optional<Glyph> g = f.glyph(step.code)) {
      advance = g->advance;
      const size_t marksEnd = MarksEnd(utf8, next);
      if (f.scaled() && marksEnd > next &&
          PlaceCluster(f, g->index, utf8.substr(pos, marksEnd - pos), x, line)) {
        // The marks are characters of their own for the caret, just after their base.
        for (size_t mark = next; mark < marksEnd; mark += DecodeUtf8(utf8, mark).length) {
          line.edges.push_back(x + advance);
          line.offsets.push_back(mark);
        }
        next = marksEnd;
      } else if (f.scaled()) {
        line.glyphs.push_back({g->index, static_cast<double>(x), 0});
      }
    }
    if (markNext) line.mnemonic = Span{x, x + advance};
    markNext = false;
    x += advance;
    pos = next;
  }
  line.edges.push_back(x);
  line.offsets.push_back(utf8.size());
  line.width = x;
  return line;
}

cairo_scaled_font_t* ScaledFont(const Look& look) { return Font(look).scaled(); }

std::string FontsSearched() {
  std::string out;
  for (const Candidate& c : kPreferred) out += std::string(c.family) + " (" + c.file + ", then fontconfig), ";
  return out + "then any " + kAnySans.family + " font fontconfig knows";
}

const GlyphImage& ImageOf(const Look& look, unsigned long index) { return Font(look).image(index); }

FontGlyph Resolve(const Look& look, unsigned long index) { return Font(look).resolve(index); }

}  // namespace font

FontMetrics FontMetricsAt(int quarters) { return FontAt(quarters).metrics(); }

int32_t TextWidth(const Look& look, std::string_view utf8, bool mnemonic) {
  if (mnemonic) return font::Layout(look, utf8, mnemonic).width;
  const DefaultFont& f = Font(look);
  // Measured without laying the glyphs out: this runs for every word an editor wraps.
  int32_t width = 0;
  for (size_t pos = 0; pos < utf8.size();) {
    const Utf8Step step = DecodeUtf8(utf8, pos);
    width += f.advance(step.code);
    pos += step.length;
  }
  return width;
}

int32_t GlyphAdvance(const Look& look, char32_t code) { return Font(look).advance(code); }

size_t TextOffsetAt(const Look& look, std::string_view utf8, int32_t x) {
  const font::Line line = font::Layout(look, utf8, false);
  size_t best = 0;
  for (size_t i = 1; i < line.edges.size(); ++i) {
    if (std::abs(line.edges[i] - x) < std::abs(line.edges[best] - x)) best = i;
  }
  return line.offsets[best];
}

std::vector<std::string_view> WrapText(const Look& look, std::string_view utf8, int32_t width, bool mnemonic) {
  std::vector<std::string_view> lines;
  if (utf8.empty()) return lines;
  for (size_t start = 0;;) {
    const size_t newline = utf8.find('\n', start);
    std::string_view paragraph =
        utf8.substr(start, newline == std::string_view::npos ? newline : newline - start);
    if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);
    WrapParagraph(look, paragraph, width, mnemonic, lines);
    if (newline == std::string_view::npos) break;
    start = newline + 1;
  }
  return lines;
}

}  // namespace pm

// fontconfig keeps a few bytes of its parsed configuration unreachable until exit;
// they are not ours to free, and would fail every sanitized run that draws text. Only
// LeakSanitizer reads this, and clang names no macro for it, so it is always defined.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
