// The names of the platform's messages.
#pragma once

#include <os2.h>

namespace pm {

// "WM_CREATE", "BKM_INSERTPAGE", ...; nullptr for a number with no name.
const char* KnownMessageName(ULONG msg);

}  // namespace pm
