// A seeded generator of random user input, written as a PM_SCRIPT: clicks, double
// clicks and drags (most of them over a given area, such as the program's frame),
// keys with and without modifiers, the Window List's Ctrl+Escape, typed text (now and
// then one word of thousands of letters), short
// waits, and a dump every so often; optionally some pointer positions far off the desktop. The same options
// give the same script on every host: the generator uses its own random sequence, not the standard library's
// distributions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace randinput {

struct Area {
  int x = 0, y = 0, cx = 0, cy = 0;
};

struct Options {
  uint64_t seed = 1;
  int events = 100000;
  int desktopCx = 1024, desktopCy = 768;
  Area focus;            // where most pointer events fall; empty means the whole desktop
  int dumpEvery = 1000;  // a dump after every this many events; 0 for none
  // The percentage of pointer positions taken from the far ends of the 16-bit range the
  // script allows, and the desktop's edges just past and before them.
  int extremePercent = 0;
  std::string dumpPrefix = "dump-";
};

// The script's lines: the events, the dumps, a last dump ("<prefix>end.json") and `close`.
std::vector<std::string> Generate(const Options& options);

// The name of the dump written after `events` events.
std::string DumpName(const Options& options, int events);

}  // namespace randinput
