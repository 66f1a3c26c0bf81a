// Reading a dump of the desktop the way the end-to-end tests need it: the shared dump
// reader and the program's frame title.
#pragma once

#include "support/dump.h"

namespace e2e {

using namespace test::dump;

inline constexpr char kTitle[] = "Notebook Control Sample Program";

}  // namespace e2e
