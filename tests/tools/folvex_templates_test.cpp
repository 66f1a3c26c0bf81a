// The dialog templates linked into the program, read the way the program and the
// dialog manager read them: through the DLGTEMPLATE and DLGTITEM records of os2.h.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <os2.h>

#include "dialog_template.h"
#include "dos/resource_table.h"
#include "support/program_dialogs.h"

namespace {

// Expected where a template has no focus item, no presentation parameters or no control data.
constexpr uint16_t kNone = 0xFFFF;

// Copies the resource's bytes; an unknown ID gives an empty vector, so the tests assert the size
// before they parse anything.
std::vector<unsigned char> Template(uint32_t id) {
  const pm::ResourceEntry* entry = pm::FindResource(RT_DIALOG, id);
  if (!entry) return {};
  return {entry->data, entry->data + entry->size};
}

// Copies only the fixed fields in front of the item array and leaves the rest zero. It does not
// check the length, so `bytes` must hold at least those fields.
DLGTEMPLATE HeaderOf(const std::vector<unsigned char>& bytes) {
  DLGTEMPLATE header{};
  std::memcpy(&header, bytes.data(), offsetof(DLGTEMPLATE, adlgti));
  return header;
}

// Index 0 is the dialog's frame and the controls start at 1. With the header at 14 bytes and items
// of 30, item 4 starts at 14 + 4 * 30 = 134. An item that would overrun the template comes back
// all zero, so the comparisons fail without a read out of bounds.
DLGTITEM ItemOf(const std::vector<unsigned char>& bytes, size_t index) {
  DLGTITEM item{};
  const size_t offset = HeaderOf(bytes).offadlgti + index * sizeof(DLGTITEM);
  if (offset + sizeof item <= bytes.size()) std::memcpy(&item, bytes.data() + offset, sizeof item);
  return item;
}

// cchText leaves out the closing zero, which must lie inside the template too; hence >= and not >.
std::string TextOf(const std::vector<unsigned char>& bytes, const DLGTITEM& item) {
  if (size_t{item.offText} + item.cchText >= bytes.size()) return "<out of the template>";
  EXPECT_EQ(bytes[item.offText + item.cchText], 0) << "text not zero-terminated";
  return std::string(bytes.begin() + item.offText, bytes.begin() + item.offText + item.cchText);
}

using test::DialogControl;
using test::ProgramDialog;

class PageDialogs : public ::testing::TestWithParam<ProgramDialog> {};

TEST_P(PageDialogs, HeaderAndDialogItem) {
  const ProgramDialog& dialog = GetParam();
  const std::vector<unsigned char> bytes = Template(dialog.id);
  // Must stop the test on a mismatch: a missing dialog is an empty vector, which HeaderOf() cannot
  // read.
  ASSERT_EQ(bytes.size(), dialog.cbTemplate);
  const DLGTEMPLATE header = HeaderOf(bytes);
  EXPECT_EQ(header.cbTemplate, dialog.cbTemplate);
  EXPECT_EQ(header.type, 0);
  EXPECT_EQ(header.codepage, 437);
  EXPECT_EQ(header.offadlgti, 14);
  EXPECT_EQ(header.fsTemplateStatus, 1);
  EXPECT_EQ(header.iItemFocus, kNone);
  EXPECT_EQ(header.coffPresParams, 0);

  const DLGTITEM frame = ItemOf(bytes, 0);
  EXPECT_EQ(frame.cChildren, dialog.controls.size());
  // A name length of 0 means offClassName holds the number of a predefined class and not an
  // offset.
  EXPECT_EQ(frame.cchClassName, 0);
  EXPECT_EQ(frame.offClassName, 0x01);  // WC_FRAME
  EXPECT_EQ(TextOf(bytes, frame), dialog.title);
  EXPECT_EQ(frame.flStyle, test::kPageDialogStyle);
  EXPECT_EQ(frame.x, 0);
  EXPECT_EQ(frame.y, 0);
  EXPECT_EQ(frame.cx, test::kPageDialogCx);
  EXPECT_EQ(frame.cy, test::kPageDialogCy);
  EXPECT_EQ(frame.id, dialog.id);
  EXPECT_EQ(frame.offPresParams, kNone);
  // Asserted because the next check builds iterators up to this end; the four bytes are the frame
  // flags, here all zero.
  ASSERT_LE(frame.offCtlData + 4u, bytes.size());
  EXPECT_EQ(
      std::vector<unsigned char>(bytes.begin() + frame.offCtlData, bytes.begin() + frame.offCtlData + 4),
      std::vector<unsigned char>(4, 0));
}

TEST_P(PageDialogs, ControlsInOrder) {
  const ProgramDialog& dialog = GetParam();
  const std::vector<unsigned char> bytes = Template(dialog.id);
  ASSERT_EQ(bytes.size(), dialog.cbTemplate);
  for (size_t i = 0; i < dialog.controls.size(); ++i) {
    const DialogControl& want = dialog.controls[i];
    // Item 0 is the frame, so control i is item i + 1.
    const DLGTITEM item = ItemOf(bytes, i + 1);
    SCOPED_TRACE("control " + std::to_string(want.id));
    EXPECT_EQ(item.id, want.id);
    EXPECT_EQ(item.cChildren, 0);
    EXPECT_EQ(item.cchClassName, 0);
    EXPECT_EQ(item.offClassName, want.cls.number) << want.cls.name;
    EXPECT_EQ(TextOf(bytes, item), want.text);
    EXPECT_EQ(item.x, want.x);
    EXPECT_EQ(item.y, want.y);
    EXPECT_EQ(item.cx, want.cx);
    EXPECT_EQ(item.cy, want.cy);
    EXPECT_EQ(item.flStyle, want.style);
    EXPECT_EQ(item.offPresParams, kNone);
    // These two carry control data, which SliderAndValueSetControlData examines; the other
    // controls must have none.
    if (want.id != 3004 && want.id != 3005) {
      EXPECT_EQ(item.offCtlData, kNone);
    }
  }
}

// Tests are named by dialog ID, such as Dialog1000, so the IDs in the list must differ.
INSTANTIATE_TEST_SUITE_P(Folvex, PageDialogs, ::testing::ValuesIn(test::ProgramDialogs()),
                         [](const auto& info) { return "Dialog" + std::to_string(info.param.id); });

TEST(PageDialogs, SliderAndValueSetControlData) {
  const std::vector<unsigned char> bytes = Template(3000);
  ASSERT_EQ(bytes.size(), 346u);
  const DLGTITEM slider = ItemOf(bytes, 4), valueSet = ItemOf(bytes, 5);
  // These bounds also catch an item without control data, since its offset of 0xFFFF lies far past
  // 346 bytes.
  ASSERT_LE(slider.offCtlData + sizeof(SLDCDATA), bytes.size());
  ASSERT_LE(valueSet.offCtlData + sizeof(VSCDATA), bytes.size());
  SLDCDATA sld{};
  // The data follows texts of arbitrary length and may be unaligned, so it is copied into the
  // structure and not read through a cast pointer.
  std::memcpy(&sld, bytes.data() + slider.offCtlData, sizeof sld);
  EXPECT_EQ(sld.cbSize, 12u);
  EXPECT_EQ(sld.usScale1Increments, 100);
  EXPECT_EQ(sld.usScale1Spacing, 0);
  EXPECT_EQ(sld.usScale2Increments, 100);
  EXPECT_EQ(sld.usScale2Spacing, 0);
  VSCDATA vs{};
  std::memcpy(&vs, bytes.data() + valueSet.offCtlData, sizeof vs);
  EXPECT_EQ(vs.cbSize, 8u);
  EXPECT_EQ(vs.usRowCount, 2);
  EXPECT_EQ(vs.usColumnCount, 8);
  // The frame's 4 bytes, then the slider's 12 and the value set's 8 close the template.
  EXPECT_EQ(ItemOf(bytes, 0).offCtlData, 322);
  EXPECT_EQ(slider.offCtlData, 326);
  EXPECT_EQ(valueSet.offCtlData, 338);
}

// Dialog 1000 byte by byte: header, items, texts, control data.
TEST(PageDialogs, Dialog1000Bytes) {
  const std::vector<unsigned char> bytes = Template(1000);
  ASSERT_EQ(bytes.size(), 262u);
  // Words are stored low byte first: 0x06, 0x01 reads as 0x0106 = 262.
  auto u16 = [&bytes](size_t at) { return static_cast<unsigned>(bytes[at] | bytes[at + 1] << 8); };
  auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  const std::vector<unsigned> header{262, 0, 437, 14, 1, 0xFFFF, 0};
  for (size_t i = 0; i < header.size(); ++i) EXPECT_EQ(u16(2 * i), header[i]) << "header word " << i;

  // Texts follow the 7 items (14 + 7 * 30 = 224) in item order; then the frame flags.
  struct Layout {
    unsigned cchText, offText, offCtlData;
  };
  // Each text takes its length plus a zero: "Page 1" fills 224 to 230, three empty texts take 231,
  // 232 and 233, "~Undo" starts at 234, "~Help" at 240 and the last at 246. That one ends at 246 +
  // 12 = 258, where the 4 bytes of frame flags bring the total to 262.
  const std::vector<Layout> layout{{6, 224, 258},    {0, 231, 0xFFFF}, {0, 232, 0xFFFF}, {0, 233, 0xFFFF},
                                   {5, 234, 0xFFFF}, {5, 240, 0xFFFF}, {11, 246, 0xFFFF}};
  // Relies on dialog 1000 being the first in the list.
  const std::vector<DialogControl>& controls = test::ProgramDialogs().front().controls;
  ASSERT_EQ(layout.size(), controls.size() + 1);
  for (size_t i = 0; i < layout.size(); ++i) {
    const size_t at = 14 + 30 * i;
    // The frame, then its controls.
    const DialogControl want = i == 0 ? DialogControl{1000,
                                                      {0x01, "WC_FRAME"},
                                                      "Page 1",
                                                      0,
                                                      0,
                                                      test::kPageDialogCx,
                                                      test::kPageDialogCy,
                                                      test::kPageDialogStyle}
                                      : controls[i - 1];
    SCOPED_TRACE("item " + std::to_string(i));
    EXPECT_EQ(u16(at + 0), 0u);  // fsItemStatus
    EXPECT_EQ(u16(at + 2), i == 0 ? controls.size() : 0u);
    EXPECT_EQ(u16(at + 4), 0u);  // cchClassName: a predefined class
    EXPECT_EQ(u16(at + 6), want.cls.number);
    EXPECT_EQ(u16(at + 8), layout[i].cchText);
    EXPECT_EQ(u16(at + 10), layout[i].offText);
    EXPECT_EQ(u32(at + 12), want.style);
    // Coordinates are signed, so the word is narrowed to 16 bits before the comparison to keep
    // negative values.
    EXPECT_EQ(static_cast<int16_t>(u16(at + 16)), want.x);
    EXPECT_EQ(static_cast<int16_t>(u16(at + 18)), want.y);
    EXPECT_EQ(static_cast<int16_t>(u16(at + 20)), want.cx);
    EXPECT_EQ(static_cast<int16_t>(u16(at + 22)), want.cy);
    EXPECT_EQ(u16(at + 24), want.id);
    EXPECT_EQ(u16(at + 26), 0xFFFFu);  // offPresParams
    EXPECT_EQ(u16(at + 28), layout[i].offCtlData);
  }
  const std::string texts(bytes.begin() + 224, bytes.begin() + 258);
  // The explicit length keeps the embedded zeros: 7 + 3 + 6 + 6 + 12 = 34 bytes, the same as 258 -
  // 224.
  EXPECT_EQ(texts, std::string("Page 1\0\0\0\0~Undo\0~Help\0Enter info:\0", 34));
  EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 258, bytes.end()), std::vector<unsigned char>(4, 0));
}

TEST(ExecutableResources, LookUpByTypeAndId) {
  for (uint32_t id : {1000u, 2100u, 2200u, 3000u}) EXPECT_NE(pm::FindResource(RT_DIALOG, id), nullptr) << id;
  ASSERT_NE(pm::FindResource(RT_POINTER, 1), nullptr);
  const pm::ResourceEntry* include = pm::FindResource(RT_DLGINCLUDE, 1);
  ASSERT_NE(include, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(include->data), include->size),
            std::string("FOLVEX.H\0", 9));
  // Type and ID must match together: 1 exists as a pointer and 1000 as a dialog, but not the other
  // way round.
  EXPECT_EQ(pm::FindResource(RT_DIALOG, 1), nullptr);
  EXPECT_EQ(pm::FindResource(RT_POINTER, 1000), nullptr);
  EXPECT_EQ(pm::FindResource(RT_DIALOG, 999), nullptr);
  // Four dialogs, one pointer and one dialog include.
  EXPECT_EQ(pm::ExecutableResources().size(), 6u);
}

// The template reader behind the dump takes any bytes without reading out of bounds.
TEST(TemplateReader, ReadsBackAndRejectsDamage) {
  const std::vector<unsigned char> bytes = Template(3000);
  ASSERT_EQ(bytes.size(), 346u);
  auto whole = rc::ReadTemplate(bytes);
  ASSERT_TRUE(whole);
  // The frame and its 8 controls.
  EXPECT_EQ(whole->items.size(), 9u);
  EXPECT_EQ(whole->items[4].controlData.size(), 12u);
  EXPECT_EQ(whole->items[5].controlData.size(), 8u);
  // Every proper prefix must be refused, from no bytes at all to one byte short.
  for (size_t length = 0; length < bytes.size(); ++length) {
    EXPECT_FALSE(rc::ReadTemplate(std::span(bytes).first(length))) << "cut at " << length;
  }
  // Overwrites each byte in turn with three values, 346 * 3 = 1038 readings. The result is ignored
  // because some changes still leave a readable template; the reader only has to survive them.
  for (size_t at = 0; at < bytes.size(); ++at) {
    for (unsigned char value : {0x00, 0x7F, 0xFF}) {
      std::vector<unsigned char> damaged = bytes;
      damaged[at] = value;
      (void)rc::ReadTemplate(damaged);
    }
  }
}

}  // namespace
