// The names of the platform's messages.
#pragma once

#include <string_view>

#include <os2.h>

namespace pm {

// "WM_CREATE", "BKM_INSERTPAGE", ...; nullptr for a number with no name.
const char* KnownMessageName(ULONG msg);
// Whether `name` is one of those names.
bool IsKnownMessageName(std::string_view name);

}  // namespace pm
