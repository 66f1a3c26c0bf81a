/*
 * Finds a window class's name by a linear search of one constant table.
 */
#include "window_class.h"

#include <array>
#include <utility>

namespace rc::wc {

namespace {

// Raise the count with each new row; a count above the rows leaves entries of number 0 with empty
// names.
constexpr std::array<std::pair<uint16_t, std::string_view>, 15> kNames{{
    {kFrame, "WC_FRAME"},
    {kComboBox, "WC_COMBOBOX"},
    {kButton, "WC_BUTTON"},
    {kMenu, "WC_MENU"},
    {kStatic, "WC_STATIC"},
    {kEntryField, "WC_ENTRYFIELD"},
    {kListBox, "WC_LISTBOX"},
    {kScrollBar, "WC_SCROLLBAR"},
    {kTitleBar, "WC_TITLEBAR"},
    {kMle, "WC_MLE"},
    {kSpinButton, "WC_SPINBUTTON"},
    {kContainer, "WC_CONTAINER"},
    {kSlider, "WC_SLIDER"},
    {kValueSet, "WC_VALUESET"},
    {kNotebook, "WC_NOTEBOOK"},
}};

}  // namespace

std::optional<std::string_view> PredefinedClassName(uint16_t number) {
  for (const auto& [classNumber, name] : kNames) {
    // The view points at a string literal, so it never dangles.
    if (classNumber == number) return name;
  }
  return std::nullopt;
}

}  // namespace rc::wc
