// The platform's predefined window classes, which templates give by number: the
// low word of the class value (0xffff0001 for WC_FRAME).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace rc::wc {

inline constexpr uint16_t kFrame = 0x0001;
inline constexpr uint16_t kComboBox = 0x0002;
inline constexpr uint16_t kButton = 0x0003;
inline constexpr uint16_t kMenu = 0x0004;
inline constexpr uint16_t kStatic = 0x0005;
inline constexpr uint16_t kEntryField = 0x0006;
inline constexpr uint16_t kListBox = 0x0007;
inline constexpr uint16_t kScrollBar = 0x0008;
inline constexpr uint16_t kTitleBar = 0x0009;
inline constexpr uint16_t kMle = 0x000A;
inline constexpr uint16_t kSpinButton = 0x0020;
inline constexpr uint16_t kContainer = 0x0025;
inline constexpr uint16_t kSlider = 0x0026;
inline constexpr uint16_t kValueSet = 0x0027;
inline constexpr uint16_t kNotebook = 0x0028;

// WC_FRAME, ...; nullopt when no predefined class has this number.
std::optional<std::string_view> PredefinedClassName(uint16_t number);

}  // namespace rc::wc
