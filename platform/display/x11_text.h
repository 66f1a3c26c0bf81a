// Text conversions the X protocol needs: ICCCM's STRING type is Latin-1, while the
// platform and _NET_WM_NAME speak UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace pm::x11 {

// The first code point of `utf8`, or 0 when it is empty or does not start with a
// well-formed sequence.
char32_t FirstCodePoint(std::string_view utf8);
// Characters beyond Latin-1 become '?'; ill-formed sequences too.
std::string Utf8ToLatin1(std::string_view utf8);
std::string Latin1ToUtf8(std::string_view latin1);

}  // namespace pm::x11
