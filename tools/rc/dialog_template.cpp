// Layout of a dialog template, all values little-endian, nothing padded:
//
//   header      14 bytes: cbTemplate (the whole length), type 0, codepage,
//               offadlgti 14, fsTemplateStatus 1, iItemFocus 0xFFFF (no focus item),
//               coffPresParams (how many items carry presentation parameters)
//   items       30 bytes each (DLGTITEM): the root item first, every item followed by
//               its children, depth first; cChildren counts an item's own children
//   strings     for each item in item order: the name of a registered class, then the
//               text, each zero-terminated (an empty text is one zero byte);
//               cchClassName and cchText leave the terminator out. A predefined class
//               has no string: cchClassName is 0 and offClassName the low word of its
//               class value (1 for WC_FRAME, 3 for WC_BUTTON, ...)
//   ctl data    for each item that has control data, in item order, as the script gives
//               it, with no length word of its own: a block runs up to the next block or
//               the end of the template, and the control reads it by its own rules;
//               offCtlData is 0xFFFF for an item without any
//   pres params for each item that has presentation parameters: ULONG cb (of what
//               follows), then the entries (ULONG id, ULONG cb, cb bytes);
//               offPresParams is 0xFFFF for an item without any
#include "dialog_template.h"

#include <algorithm>
#include <iterator>

#include "byte_writer.h"

namespace rc {

namespace {

constexpr size_t kHeaderSize = 14;
constexpr size_t kItemSize = 30;
constexpr uint16_t kNone = 0xFFFF;
constexpr uint16_t kTemplateStatus = 1;
constexpr int kMaxDepth = 64;

struct FlatItem {
  const DialogItem* item;
  size_t childCount;
};

void Flatten(const DialogItem& item, std::vector<FlatItem>& out) {
  out.push_back({&item, item.children.size()});
  for (const DialogItem& child : item.children) Flatten(child, out);
}

const std::string* RegisteredName(const DialogItem& item) {
  return std::get_if<std::string>(&item.windowClass);
}

struct ItemOffsets {
  size_t className = 0, text = 0, ctlData = kNone, presParams = kNone;
};

}  // namespace

std::optional<std::vector<unsigned char>> WriteTemplate(const DialogTemplate& dialog) {
  std::vector<FlatItem> items;
  Flatten(dialog.root, items);

  std::vector<ItemOffsets> offsets(items.size());
  size_t offset = kHeaderSize + kItemSize * items.size();
  for (size_t i = 0; i < items.size(); ++i) {
    if (const std::string* name = RegisteredName(*items[i].item)) {
      offsets[i].className = offset;
      offset += name->size() + 1;
    }
    offsets[i].text = offset;
    offset += items[i].item->text.size() + 1;
  }
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].item->controlData.empty()) continue;
    offsets[i].ctlData = offset;
    offset += items[i].item->controlData.size();
  }
  uint16_t presParamCount = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].item->presParams.empty()) continue;
    offsets[i].presParams = offset;
    offset += 4 + items[i].item->presParams.size();
    ++presParamCount;
  }
  // Offsets and lengths are 16 bits wide, and 0xFFFF means "none".
  if (offset >= kNone) return std::nullopt;

  ByteWriter out;
  out.U16(static_cast<uint16_t>(offset));
  out.U16(0);
  out.U16(dialog.codepage);
  out.U16(kHeaderSize);
  out.U16(kTemplateStatus);
  out.U16(kNone);
  out.U16(presParamCount);
  for (size_t i = 0; i < items.size(); ++i) {
    const DialogItem& item = *items[i].item;
    const std::string* name = RegisteredName(item);
    out.U16(0);
    out.U16(static_cast<uint16_t>(items[i].childCount));
    out.U16(static_cast<uint16_t>(name ? name->size() : 0));
    out.U16(name ? static_cast<uint16_t>(offsets[i].className) : std::get<uint16_t>(item.windowClass));
    out.U16(static_cast<uint16_t>(item.text.size()));
    out.U16(static_cast<uint16_t>(offsets[i].text));
    out.U32(item.style);
    out.U16(static_cast<uint16_t>(item.x));
    out.U16(static_cast<uint16_t>(item.y));
    out.U16(static_cast<uint16_t>(item.cx));
    out.U16(static_cast<uint16_t>(item.cy));
    out.U16(item.id);
    out.U16(static_cast<uint16_t>(offsets[i].presParams));
    out.U16(static_cast<uint16_t>(offsets[i].ctlData));
  }
  for (const FlatItem& flat : items) {
    if (const std::string* name = RegisteredName(*flat.item)) out.ZeroTerminated(*name);
    out.ZeroTerminated(flat.item->text);
  }
  for (const FlatItem& flat : items) out.Bytes(flat.item->controlData);
  for (const FlatItem& flat : items) {
    if (flat.item->presParams.empty()) continue;
    out.U32(static_cast<uint32_t>(flat.item->presParams.size()));
    out.Bytes(flat.item->presParams);
  }
  return out.Take();
}

namespace {

class TemplateParser {
 public:
  explicit TemplateParser(std::span<const unsigned char> bytes) : in_(bytes) {}

  std::optional<ReadBackTemplate> Parse() {
    ReadBackTemplate result{};
    TemplateHeader& h = result.header;
    uint16_t* const fields[] = {&h.cbTemplate,       &h.type,       &h.codepage,      &h.offadlgti,
                                &h.fsTemplateStatus, &h.iItemFocus, &h.coffPresParams};
    for (size_t i = 0; i < std::size(fields); ++i) {
      auto value = in_.U16(2 * i);
      if (!value) return std::nullopt;
      *fields[i] = *value;
    }
    if (h.cbTemplate < kHeaderSize || h.cbTemplate > in_.size()) return std::nullopt;
    in_ = ByteReader(*in_.Bytes(0, h.cbTemplate));
    nextItem_ = h.offadlgti;
    if (!ReadItem(0, result.items)) return std::nullopt;
    return FillBlocks(result) ? std::optional(std::move(result)) : std::nullopt;
  }

 private:
  struct RawItem {
    uint16_t ctlData, presParams;
  };

  bool ReadItem(int depth, std::vector<TemplateItem>& items) {
    if (depth > kMaxDepth) return false;
    auto raw = in_.Bytes(nextItem_, kItemSize);
    if (!raw) return false;
    const ByteReader item(*raw);
    nextItem_ += kItemSize;
    TemplateItem out{};
    out.depth = depth;
    out.fsItemStatus = *item.U16(0);
    out.cChildren = *item.U16(2);
    const uint16_t cchClassName = *item.U16(4), offClassName = *item.U16(6);
    const uint16_t cchText = *item.U16(8), offText = *item.U16(10);
    out.style = *item.U32(12);
    out.x = static_cast<int16_t>(*item.U16(16));
    out.y = static_cast<int16_t>(*item.U16(18));
    out.cx = static_cast<int16_t>(*item.U16(20));
    out.cy = static_cast<int16_t>(*item.U16(22));
    out.id = *item.U16(24);
    raws_.push_back({*item.U16(28), *item.U16(26)});
    if (cchClassName == 0) {
      out.windowClass = offClassName;
    } else {
      auto name = String(offClassName, cchClassName);
      if (!name) return false;
      out.windowClass = *name;
    }
    auto text = String(offText, cchText);
    if (!text) return false;
    out.text = *text;
    const uint16_t children = out.cChildren;
    items.push_back(std::move(out));
    for (uint16_t i = 0; i < children; ++i) {
      if (!ReadItem(depth + 1, items)) return false;
    }
    return true;
  }

  std::optional<std::string> String(size_t offset, size_t length) const {
    auto bytes = in_.Bytes(offset, length);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
  }

  // Control data has no length of its own: it runs to the next block or the end.
  bool FillBlocks(ReadBackTemplate& result) const {
    std::vector<size_t> starts{in_.size()};
    for (const RawItem& raw : raws_) {
      for (uint16_t offset : {raw.ctlData, raw.presParams}) {
        if (offset != kNone) starts.push_back(offset);
      }
    }
    std::sort(starts.begin(), starts.end());
    for (size_t i = 0; i < raws_.size(); ++i) {
      TemplateItem& item = result.items[i];
      if (raws_[i].ctlData != kNone) {
        if (raws_[i].ctlData >= in_.size()) return false;
        const size_t end = *std::upper_bound(starts.begin(), starts.end(), raws_[i].ctlData);
        auto bytes = in_.Bytes(raws_[i].ctlData, end - raws_[i].ctlData);
        if (!bytes) return false;
        item.controlData.assign(bytes->begin(), bytes->end());
      }
      if (raws_[i].presParams != kNone) {
        auto cb = in_.U32(raws_[i].presParams);
        if (!cb || *cb > in_.size()) return false;
        auto bytes = in_.Bytes(raws_[i].presParams, 4 + size_t{*cb});
        if (!bytes) return false;
        item.presParams.assign(bytes->begin(), bytes->end());
      }
    }
    return true;
  }

  ByteReader in_;
  size_t nextItem_ = 0;
  std::vector<RawItem> raws_;
};

}  // namespace

std::optional<ReadBackTemplate> ReadTemplate(std::span<const unsigned char> bytes) {
  return TemplateParser(bytes).Parse();
}

}  // namespace rc
