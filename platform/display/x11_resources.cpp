#include "display/x11_resources.h"

#include <charconv>
#include <cmath>
#include <string>

#include "display/x11_connection.h"

namespace pm::x11 {

namespace {

// More than any resource database holds, in the property's 32-bit units.
constexpr uint32_t kMaxResourceWords = 1 << 20;

// A carriage return is stripped only at the end, where lines ending in CR LF leave one.
std::string_view Trimmed(std::string_view s) {
  const size_t first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const size_t last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

}  // namespace

std::optional<double> XftDpiIn(std::string_view resources) {
  std::optional<double> dpi;
  // Each line is "name: value"; a later line for the same name wins, as in Xlib.
  for (size_t start = 0; start < resources.size();) {
    size_t end = resources.find('\n', start);
    // The last line may lack a newline; start then passes the size and ends the loop.
    if (end == std::string_view::npos) end = resources.size();
    const std::string_view line = resources.substr(start, end - start);
    start = end + 1;
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos || Trimmed(line.substr(0, colon)) != "Xft.dpi") continue;
    const std::string_view value = Trimmed(line.substr(colon + 1));
    double parsed = 0;
    const auto [ptr, error] = std::from_chars(value.data(), value.data() + value.size(), parsed);
    // The whole value has to be a number, so "96dpi" is refused, and from_chars accepts "inf" and
    // "nan", hence isfinite. A bad line leaves an earlier good value in place.
    if (error == std::errc{} && ptr == value.data() + value.size() && std::isfinite(parsed) && parsed > 0)
      dpi = parsed;
  }
  return dpi;
}

std::optional<double> ReadXftDpi(Connection& connection) {
  xcb_connection_t* c = connection.get();
  const xcb_get_property_cookie_t cookie = xcb_get_property(
      c, 0, connection.screen().root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, kMaxResourceWords);
  const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr));
  if (!reply || reply->format != 8) return std::nullopt;
  const auto* text = static_cast<const char*>(xcb_get_property_value(reply.get()));
  return XftDpiIn({text, static_cast<size_t>(xcb_get_property_value_length(reply.get()))});
}

}  // namespace pm::x11
