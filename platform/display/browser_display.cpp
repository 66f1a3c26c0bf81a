// The browser backend (the web build): the desktop is one canvas of the page, drawn in
// one image surface as a virtual desktop is, its damaged areas copied to the canvas once
// per animation frame. The page's DOM events arrive through web/browser_library.js;
// waiting for them suspends the program (Asyncify) so that the page runs meanwhile.
#include <cairo.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "display/browser.h"
#include "display/browser_input.h"
#include "display/compositor.h"

extern "C" {
// web/browser_library.js
int folvex_browser_open(int width, int height, int* size);
double folvex_browser_pixel_ratio();
void folvex_browser_surface(unsigned char* pixels, int stride, int width, int height);
void folvex_browser_present(int x, int top, int cx, int cy);
int folvex_browser_wait(int timeoutMs);
int folvex_browser_next(int* fields, char* key, int keySize, char* code, int codeSize);
void folvex_browser_set_cursor(const char* css);
void folvex_browser_set_title(const char* utf8);
void folvex_browser_write_clipboard(const char* utf8);
char* folvex_browser_read_clipboard();
void folvex_browser_close();
}

namespace pm {

namespace {

// The fields of one queued page event, as browser_library.js writes them.
enum Field { kType, kX, kY, kButton, kDelta, kUp, kShift, kCtrl, kAlt, kWidth, kHeight, kChar, kFieldCount };
enum EventType { kDown = 1, kUpButton, kMove, kWheel, kKey, kCharacter, kBlur, kFocus, kResize };

class BrowserDisplay final : public Display {
 public:
  BrowserDisplay(int width, int height) : compositor_(kDesktopWindow, {0, 0, width, height}) {
    resize(width, height);
  }
  ~BrowserDisplay() override {
    if (surface_) cairo_surface_destroy(surface_);
    folvex_browser_close();
  }

  cairo_surface_t* surface() override {
    compose();
    return surface_;
  }
  Rect size() const override { return {0, 0, width_, height_}; }
  bool interactive() const override { return true; }

  // Each window paints into its layer; what it shows is composed into the canvas's
  // image before the program waits, and copied to the canvas at the next animation frame.
  WindowSurface canvas(uint32_t window) override { return compositor_.canvas(window); }
  void present(uint32_t window, const Rect& r) override { compositor_.show(window, r); }
  void syncTopLevels(const std::vector<TopLevel>& windows) override { compositor_.sync(windows); }
  void forget(uint32_t window) override { compositor_.forget(window); }

  std::vector<InputEvent> wait(int timeoutMs) override {
    compose();
    folvex_browser_wait(timeoutMs);
    std::vector<InputEvent> events;
    int fields[kFieldCount];
    char key[64], code[64];
    while (folvex_browser_next(fields, key, sizeof key, code, sizeof code)) translate(fields, key, code, events);
    return events;
  }

  void setPointer(uint32_t, PointerShape shape) override {
    folvex_browser_set_cursor(std::string(CssCursorFor(shape)).c_str());
  }
  void setTitle(const std::string& utf8) override { folvex_browser_set_title(utf8.c_str()); }
  void setClipboard(const std::string& utf8) override {
    clipboard_ = utf8;
    folvex_browser_write_clipboard(utf8.c_str());
  }
  // The page's clipboard when the browser lets us read it, else what we copied last.
  std::string clipboard() override {
    char* text = folvex_browser_read_clipboard();
    if (!text) return clipboard_;
    std::string result(text);
    std::free(text);
    return result;
  }

 private:
  void compose() {
    for (const Rect& r : compositor_.flush(surface_)) {
      const Rect clipped = Intersect(r, size());
      if (!clipped.empty()) folvex_browser_present(clipped.x, height_ - clipped.top(), clipped.cx, clipped.cy);
    }
    cairo_surface_flush(surface_);
  }

  void resize(int width, int height) {
    if (surface_) cairo_surface_destroy(surface_);
    width_ = width > 0 ? width : 1, height_ = height > 0 ? height : 1;
    compositor_.resize({0, 0, width_, height_});
    pixels_.assign(static_cast<size_t>(DesktopStride(width_)) * static_cast<size_t>(height_), 0);
    surface_ = cairo_image_surface_create_for_data(pixels_.data(), CAIRO_FORMAT_ARGB32, width_, height_,
                                                   DesktopStride(width_));
    folvex_browser_surface(pixels_.data(), DesktopStride(width_), width_, height_);
  }

  // Page pixels have their origin at the top left, the desktop's at the lower left.
  Point toDesktop(int x, int y) const { return {x, height_ - 1 - y}; }

  void translate(const int* f, const char* key, const char* code, std::vector<InputEvent>& out) {
    InputEvent event;
    event.pos = toDesktop(f[kX], f[kY]);
    event.shift = f[kShift] != 0, event.ctrl = f[kCtrl] != 0, event.alt = f[kAlt] != 0;
    switch (f[kType]) {
      case kDown:
      case kUpButton:
        event.kind = f[kType] == kDown ? InputEvent::Kind::ButtonDown : InputEvent::Kind::ButtonUp;
        event.button = ButtonFromBrowser(f[kButton]);
        if (event.button == 0) return;
        break;
      case kMove:
        event.kind = InputEvent::Kind::Motion;
        // Only where the pointer went matters, not every step on the way.
        if (!out.empty() && out.back().kind == InputEvent::Kind::Motion) {
          out.back() = event;
          return;
        }
        break;
      case kWheel:
        event.kind = InputEvent::Kind::Wheel;
        event.delta = f[kDelta];
        break;
      case kKey: {
        const BrowserKey k{key, code, f[kUp] != 0, event.shift, event.ctrl, event.alt};
        std::optional<InputEvent> typed = KeyEventFromBrowser(k);
        if (!typed) return;
        event = *typed;
        break;
      }
      case kCharacter:  // a press and its release, as typing the character by a key
        out.push_back(CharacterEventFromBrowser(static_cast<char32_t>(f[kChar])));
        event = out.back();
        event.up = true;
        break;
      case kBlur: event.kind = InputEvent::Kind::FocusLost; break;
      case kFocus: event.kind = InputEvent::Kind::FocusGained; break;
      case kResize:
        if (f[kWidth] == width_ && f[kHeight] == height_) return;
        resize(f[kWidth], f[kHeight]);
        event.kind = InputEvent::Kind::Placed;
        event.rect = size();
        break;
      default: return;
    }
    out.push_back(event);
  }

  std::vector<unsigned char> pixels_;
  cairo_surface_t* surface_ = nullptr;
  Compositor compositor_;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace

std::unique_ptr<Display> MakeBrowserDisplay(int width, int height) {
  int size[2] = {0, 0};
  if (!folvex_browser_open(width, height, size)) {
    std::fputs("PM_BACKEND browser: there is no page with a canvas (id \"desktop\") to show the desktop on\n", stderr);
    return nullptr;
  }
  return std::make_unique<BrowserDisplay>(size[0], size[1]);
}

double BrowserPixelRatio() { return folvex_browser_pixel_ratio(); }

}  // namespace pm
