// The program's page dialogs as its resource script describes them: one table for the
// tests that read the compiled templates and the tests that load the dialogs.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

namespace test {

// A predefined class: its number as a template gives it, its name as the dump gives it.
struct PredefinedClass {
  // The low 16 bits of PM's WC_ constant: WC_BUTTON is 0xffff0003 there and 0x03 here.
  uint16_t number;
  const char* name;
};

// Only classes that the dialogs below use are listed; a control of another class needs its
// constant here first.
inline constexpr PredefinedClass kComboBox{0x02, "WC_COMBOBOX"};
inline constexpr PredefinedClass kButton{0x03, "WC_BUTTON"};
inline constexpr PredefinedClass kStatic{0x05, "WC_STATIC"};
inline constexpr PredefinedClass kEntryField{0x06, "WC_ENTRYFIELD"};
inline constexpr PredefinedClass kListBox{0x07, "WC_LISTBOX"};
inline constexpr PredefinedClass kMle{0x0A, "WC_MLE"};
inline constexpr PredefinedClass kSpinButton{0x20, "WC_SPINBUTTON"};
inline constexpr PredefinedClass kContainer{0x25, "WC_CONTAINER"};
inline constexpr PredefinedClass kSlider{0x26, "WC_SLIDER"};
inline constexpr PredefinedClass kValueSet{0x27, "WC_VALUESET"};

// A control of a dialog, in dialog units as the template holds it.
struct DialogControl {
  // IDs are unique across the whole table, not just within a dialog: each dialog's controls count
  // up from its own ID, as 2101 to 2109 do for dialog 2100.
  uint16_t id;
  PredefinedClass cls;
  // Kept as the template has it, with the tilde before the mnemonic letter. A control without text
  // has an empty string, not null, so the pointer can be read without a check.
  const char* text;
  // As usual in PM, `y` counts up from the bottom edge. On Page 1 the buttons at y = 4 lie along
  // the bottom, and field 1002 reaches from 89 to 89 + 62 = 151 near the top.
  int16_t x, y, cx, cy;
  uint32_t style;
};

// Every page dialog is a frame at (0, 0) of 197 x 163 dialog units with these controls.
struct ProgramDialog {
  uint32_t id;
  const char* title;
  // The template holds the strings as well as the controls, so a change to a title or a control's
  // text alters this length too.
  uint16_t cbTemplate;  // the compiled template's length in bytes
  std::vector<DialogControl> controls;
};

// GoogleTest finds this function through the argument's namespace, so it has to stay in `test`
// beside the type. It names the dialog when a test prints one as a value.
inline void PrintTo(const ProgramDialog& d, std::ostream* os) {
  *os << "dialog " << d.id << " \"" << d.title << "\"";
}

inline constexpr uint32_t kPageDialogStyle = 0x14000010;  // FS_NOBYTEALIGN | WS_CLIPSIBLINGS | WS_SAVEBITS
// Shared by all dialogs, which is why ProgramDialog has no size of its own. The controls fit
// inside: the furthest right ends at 84 + 105 = 189 and the highest at 113 + 40 = 153.
inline constexpr int16_t kPageDialogCx = 197, kPageDialogCy = 163;

// The table is built on the first call and lives until the program ends, so references and
// pointers into it stay valid. Being local to the function, it can also be used while the statics
// of other source files are still being set up. It is not constexpr like the classes above because
// each dialog owns a vector.
inline const std::vector<ProgramDialog>& ProgramDialogs() {
  static const std::vector<ProgramDialog> dialogs{
      {1000,
       "Page 1",
       262,
       {
           {1001, kEntryField, "", 62, 23, 123, 8, 0x8003000C},
           {1002, kMle, "", 9, 89, 178, 62, 0x8003000F},
           {1003, kMle, "", 9, 36, 178, 50, 0x8003000F},
           {1004, kButton, "~Undo", 62, 4, 40, 14, 0x80020000},
           {1005, kButton, "~Help", 108, 4, 40, 14, 0x80020000},
           {1006, kStatic, "Enter info:", 13, 23, 46, 8, 0x80010001},
       }},
      {2100,
       "Page 2A",
       412,
       {
           {2101, kEntryField, "", 90, 38, 94, 8, 0x8003000C},
           {2102, kContainer, "", 10, 106, 170, 40, 0x80030004},
           {2103, kStatic, "Group", 13, 62, 113, 40, 0x80010002},
           {2104, kButton, "Choice Number 1", 22, 85, 93, 10, 0x80020004},
           {2105, kButton, "Choice Number 2", 22, 75, 94, 10, 0x80020004},
           {2106, kButton, "Choice Number 3", 22, 65, 91, 10, 0x80020004},
           {2107, kButton, "~Undo", 58, 8, 40, 14, 0x80020000},
           {2108, kButton, "~Help", 104, 8, 40, 14, 0x80020000},
           {2109, kStatic, "Enter vital info:", 18, 38, 64, 8, 0x80010001},
       }},
      {2200,
       "Page 2B",
       692,
       {
           {2201, kEntryField, "", 92, 36, 90, 8, 0x8003000C},
           {2202, kSpinButton, "", 20, 138, 32, 12, 0x80030010},
           {2203, kSpinButton, "", 55, 138, 29, 12, 0x80030010},
           {2204, kSpinButton, "", 86, 138, 29, 12, 0x80030010},
           {2205, kSpinButton, "", 117, 138, 29, 12, 0x80030010},
           {2206, kSpinButton, "", 149, 138, 29, 12, 0x80030010},
           {2207, kComboBox, "", 16, 94, 168, 35, 0x80030001},
           {2208, kStatic, "Group", 17, 52, 168, 40, 0x80010002},
           {2209, kButton, "Flag Number 1", 23, 74, 72, 10, 0x80020002},
           {2210, kButton, "Flag Number 2", 23, 65, 70, 10, 0x80020002},
           {2211, kButton, "Flag Number 3", 23, 56, 72, 10, 0x80020002},
           {2212, kButton, "Flag Number 4", 102, 74, 76, 10, 0x80020002},
           {2213, kButton, "Flag Number 5", 102, 65, 76, 10, 0x80020002},
           {2214, kButton, "Flag Number 6", 102, 55, 78, 10, 0x80020002},
           {2215, kStatic, "What did U say?:", 14, 36, 72, 8, 0x80010001},
           {2216, kButton, "~Undo", 58, 4, 40, 14, 0x80020000},
           {2217, kButton, "~Help", 104, 4, 40, 14, 0x80020000},
       }},
      {3000,
       "Page 3",
       346,
       {
           {3001, kEntryField, "", 84, 24, 105, 8, 0x8003000C},
           {3002, kListBox, "", 14, 113, 172, 40, 0x80020000},
           {3003, kMle, "", 14, 70, 173, 40, 0x8003000F},
           {3004, kSlider, "", 13, 54, 175, 16, 0x80030008},
           {3005, kValueSet, "", 20, 37, 165, 18, 0x80030030},
           {3006, kStatic, "Hello? Hello?", 18, 23, 61, 8, 0x80010001},
           {3007, kButton, "~Undo", 55, 6, 40, 14, 0x80020000},
           {3008, kButton, "~Help", 101, 6, 40, 14, 0x80020000},
       }},
  };
  return dialogs;
}

}  // namespace test
