/*
 * Prints one line, flushes it, then exits without running destructors or atexit handlers.
 */
#include "harness/stop.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace pm {

void StopRun(std::string_view line) {
  const std::string text = std::string(line) + "\n";
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
  std::_Exit(2);
}

}  // namespace pm
