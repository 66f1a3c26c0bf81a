// Quoting a piece of user input inside a one-line error message.
#pragma once

#include <string>
#include <string_view>

namespace pm {

// 'input' in single quotes, with control characters and ill-formed UTF-8 shown as
// \xNN so that the message stays one printable line; long input is cut short with "...".
std::string QuoteInput(std::string_view input);

// A value from the environment (a path, a backend name) quoted the same way, cut only
// when far longer than any real value.
std::string QuoteValue(std::string_view value);

}  // namespace pm
