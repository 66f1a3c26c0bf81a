// The C preprocessor pass that every script goes through first.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace rc {

// The script as the system's C preprocessor (cpp, found on PATH) leaves it, with
// RC_INVOKED defined and the include directories searched in order; the output keeps
// its line markers so that later messages name the original file and line. The
// preprocessor's own messages go to standard error. Throws ScriptError when the
// script cannot be read or the preprocessor fails.
std::string Preprocess(const std::filesystem::path& script,
                       const std::vector<std::filesystem::path>& includeDirs);

}  // namespace rc
