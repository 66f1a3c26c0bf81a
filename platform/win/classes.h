// The predefined window classes: their numbers (the WC_* constants of os2.h, which a
// program passes cast to a pointer and a dialog template stores as a number) and the
// constant names the dump gives them. Registration, IsClass and the dump all read this table;
// class_numbers.cpp checks each number against the API header's.
#pragma once

#include <cstdint>
#include <string_view>

namespace pm {

// A predefined class's number is this base with its index in the low word ("#6" in text).
inline constexpr uint32_t kPredefinedAtomBase = 0xFFFF0000u;
constexpr uint32_t PredefinedAtom(uint32_t index) { return kPredefinedAtomBase | (index & 0xFFFFu); }
constexpr bool IsPredefinedAtom(uint64_t value) { return (value >> 16) == 0xFFFFu; }
// Whether a class argument is a predefined class's number cast to a pointer, not text.
inline bool IsAtomArgument(const char* pszClass) {
  return IsPredefinedAtom(reinterpret_cast<uintptr_t>(pszClass));
}

inline constexpr uint32_t kFrameAtom = PredefinedAtom(0x01);
inline constexpr uint32_t kComboBoxAtom = PredefinedAtom(0x02);
inline constexpr uint32_t kButtonAtom = PredefinedAtom(0x03);
inline constexpr uint32_t kMenuAtom = PredefinedAtom(0x04);
inline constexpr uint32_t kStaticAtom = PredefinedAtom(0x05);
inline constexpr uint32_t kEntryFieldAtom = PredefinedAtom(0x06);
inline constexpr uint32_t kListBoxAtom = PredefinedAtom(0x07);
inline constexpr uint32_t kTitleBarAtom = PredefinedAtom(0x09);
inline constexpr uint32_t kMleAtom = PredefinedAtom(0x0A);
inline constexpr uint32_t kSpinButtonAtom = PredefinedAtom(0x20);
inline constexpr uint32_t kContainerAtom = PredefinedAtom(0x25);
inline constexpr uint32_t kSliderAtom = PredefinedAtom(0x26);
inline constexpr uint32_t kValueSetAtom = PredefinedAtom(0x27);
inline constexpr uint32_t kNotebookAtom = PredefinedAtom(0x28);

struct PredefinedClass {
  uint32_t atom;
  std::string_view constantName;
};

inline constexpr PredefinedClass kPredefinedClasses[] = {
    {kFrameAtom, "WC_FRAME"},
    {kComboBoxAtom, "WC_COMBOBOX"},
    {kButtonAtom, "WC_BUTTON"},
    {kMenuAtom, "WC_MENU"},
    {kStaticAtom, "WC_STATIC"},
    {kEntryFieldAtom, "WC_ENTRYFIELD"},
    {kListBoxAtom, "WC_LISTBOX"},
    {kTitleBarAtom, "WC_TITLEBAR"},
    {kMleAtom, "WC_MLE"},
    {kSpinButtonAtom, "WC_SPINBUTTON"},
    {kContainerAtom, "WC_CONTAINER"},
    {kSliderAtom, "WC_SLIDER"},
    {kValueSetAtom, "WC_VALUESET"},
    {kNotebookAtom, "WC_NOTEBOOK"},
};

// The WC_* name of a predefined class, empty for a number not in the table.
constexpr std::string_view PredefinedClassName(uint32_t atom) {
  for (const PredefinedClass& c : kPredefinedClasses)
    if (c.atom == atom) return c.constantName;
  return {};
}

}  // namespace pm
