// The template layout, little-endian: a 14-byte header (cbTemplate, type, codepage,
// offadlgti, fsTemplateStatus, iItemFocus, coffPresParams), then from offadlgti the
// 30-byte items, the dialog window first and every item followed by its cChildren
// children, depth first. Texts and registered class names are zero-terminated strings
// (cch leaves the terminator out); a class with cchClassName 0 is predefined, its
// number in offClassName. Control data has no length of its own: a block runs up to
// the next block (control data or presentation parameters) or the end of the template.
// 0xFFFF as an offset means "none".
#include "win/dialog_template.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "win/classes.h"

namespace pm {

namespace {

constexpr size_t kHeaderSize = 14;
constexpr size_t kItemSize = 30;
constexpr uint16_t kNone = 0xFFFF;
constexpr size_t kMaxDepth = 32;  // nesting of items within items

// Item field offsets within its 30 bytes.
enum ItemField : size_t {
  kChildren = 2,
  kCchClassName = 4,
  kOffClassName = 6,
  kCchText = 8,
  kOffText = 10,
  kStyle = 12,
  kX = 16,
  kY = 18,
  kCx = 20,
  kCy = 22,
  kId = 24,
  kOffPresParams = 26,
  kOffCtlData = 28,
};

template <typename... Parts>
std::string Say(const Parts&... parts) {
  std::ostringstream out;
  (out << ... << parts);
  return out.str();
}

class TemplateReader {
 public:
  explicit TemplateReader(std::span<const unsigned char> bytes) : in_(bytes) {}

  std::variant<DialogTemplate, std::string> Read() {
    if (in_.size() < kHeaderSize)
      return Say("the template of ", in_.size(), " bytes is shorter than its ", kHeaderSize, "-byte header");
    const uint16_t cbTemplate = U16(0);
    if (cbTemplate < kHeaderSize)
      return Say("cbTemplate ", cbTemplate, " is smaller than the ", kHeaderSize, "-byte header");
    if (cbTemplate > in_.size())
      return Say("cbTemplate ", cbTemplate, " is larger than the ", in_.size(), " bytes of the template");
    in_ = in_.first(cbTemplate);
    DialogTemplate dialog;
    dialog.codepage = U16(4);
    itemArray_ = U16(6);
    if (itemArray_ < kHeaderSize)
      return Say("the item array at offset ", itemArray_, " overlaps the ", kHeaderSize, "-byte header");
    if (auto error = ReadItems(dialog)) return *error;
    if (auto error = ReadBlocks(dialog)) return *error;
    const uint16_t focus = U16(10);
    if (focus != kNone) {
      if (focus >= dialog.items.size())
        return Say("iItemFocus ", focus, " names no item (there are ", dialog.items.size(), ")");
      dialog.focusItem = focus;
    }
    return dialog;
  }

 private:
  using Error = std::optional<std::string>;

  // Reads within the template; callers have checked the bounds.
  uint16_t U16(size_t offset) const { return static_cast<uint16_t>(in_[offset] | in_[offset + 1] << 8); }
  uint32_t U32(size_t offset) const { return U16(offset) | static_cast<uint32_t>(U16(offset + 2)) << 16; }
  bool Has(size_t offset, size_t length) const {
    return offset <= in_.size() && in_.size() - offset >= length;
  }

  // The items depth first: each open item counts the children it still expects.
  Error ReadItems(DialogTemplate& dialog) {
    struct Open {
      size_t item;
      size_t childrenLeft;
    };
    std::vector<Open> open;
    if (auto error = ReadItem(0, dialog)) return error;
    if (const uint16_t children = U16(ItemAt(0) + kChildren)) open.push_back({0, children});
    while (!open.empty()) {
      if (open.back().childrenLeft == 0) {
        open.pop_back();
        continue;
      }
      --open.back().childrenLeft;
      if (open.size() > kMaxDepth) return Say("items are nested more than ", kMaxDepth, " deep");
      const size_t index = dialog.items.size();
      if (auto error = ReadItem(open.back().item, dialog)) return error;
      if (const uint16_t children = U16(ItemAt(index) + kChildren)) open.push_back({index, children});
    }
    return std::nullopt;
  }

  size_t ItemAt(size_t index) const { return itemArray_ + kItemSize * index; }

  Error ReadItem(size_t parent, DialogTemplate& dialog) {
    const size_t index = dialog.items.size();
    const size_t at = ItemAt(index);
    if (!Has(at, kItemSize))
      return Say("item ", index, " at offset ", at, " runs past the end of the template (", in_.size(),
                 " bytes)");
    DialogItemTemplate item;
    item.parent = parent;
    const uint16_t cchClassName = U16(at + kCchClassName), offClassName = U16(at + kOffClassName);
    if (cchClassName == 0) {
      if (offClassName == 0) return Say("item ", index, " names no class");
      item.classAtom = PredefinedAtom(offClassName);
    } else if (auto error = String(index, "class name", offClassName, cchClassName, item.className)) {
      return error;
    }
    if (auto error = String(index, "text", U16(at + kOffText), U16(at + kCchText), item.text)) return error;
    item.style = U32(at + kStyle);
    item.x = static_cast<int16_t>(U16(at + kX));
    item.y = static_cast<int16_t>(U16(at + kY));
    item.cx = static_cast<int16_t>(U16(at + kCx));
    item.cy = static_cast<int16_t>(U16(at + kCy));
    item.id = U16(at + kId);
    dialog.items.push_back(std::move(item));
    return std::nullopt;
  }

  // A zero-terminated string of exactly `length` characters at `offset`.
  Error String(size_t item, const char* what, size_t offset, size_t length, std::string& out) const {
    if (!Has(offset, length + 1))
      return Say("item ", item, ": the ", what, " at offset ", offset, " (", length,
                 " characters and its terminator) runs past the end of the template (", in_.size(),
                 " bytes)");
    const auto chars = in_.subspan(offset, length);
    if (std::find(chars.begin(), chars.end(), 0) != chars.end())
      return Say("item ", item, ": the ", what, " at offset ", offset, " ends before its ", length,
                 " characters");
    if (in_[offset + length] != 0)
      return Say("item ", item, ": the ", what, " at offset ", offset, " is not zero-terminated after ",
                 length, " characters");
    out.assign(chars.begin(), chars.end());
    return std::nullopt;
  }

  // Control data and presentation parameters: each block in bounds; control data runs
  // to the next block or the end.
  Error ReadBlocks(DialogTemplate& dialog) const {
    std::vector<size_t> starts{in_.size()};
    for (size_t i = 0; i < dialog.items.size(); ++i) {
      const size_t at = ItemAt(i);
      for (size_t field : {kOffCtlData, kOffPresParams}) {
        const uint16_t offset = U16(at + field);
        if (offset == kNone) continue;
        if (offset >= in_.size())
          return Say("item ", i, ": ", field == kOffCtlData ? "control data" : "presentation parameters",
                     " at offset ", offset, " lies outside the template (", in_.size(), " bytes)");
        starts.push_back(offset);
      }
      const uint16_t presParams = U16(at + kOffPresParams);
      if (presParams != kNone && (!Has(presParams, 4) || !Has(presParams + 4, U32(presParams))))
        return Say("item ", i, ": the presentation parameters at offset ", presParams,
                   " run past the end of the template");
    }
    std::sort(starts.begin(), starts.end());
    for (size_t i = 0; i < dialog.items.size(); ++i) {
      const uint16_t offset = U16(ItemAt(i) + kOffCtlData);
      if (offset == kNone) continue;
      const size_t end = *std::upper_bound(starts.begin(), starts.end(), offset);
      dialog.items[i].ctlData = in_.subspan(offset, end - offset);
    }
    return std::nullopt;
  }

  std::span<const unsigned char> in_;
  size_t itemArray_ = 0;
};

}  // namespace

std::variant<DialogTemplate, std::string> ReadDialogTemplate(std::span<const unsigned char> bytes) {
  return TemplateReader(bytes).Read();
}

}  // namespace pm
