// Ending a harness run that cannot go on (a malformed script line, a write that failed).
#pragma once

#include <string_view>

namespace pm {

// Writes `line` to standard error and ends the process at once with status 2. It does
// not unwind: it may be called in the middle of any call, where tearing the window
// system down would reach the very thing that failed.
[[noreturn]] void StopRun(std::string_view line);

}  // namespace pm
