// The resource compiler's entry points: a script in, its resources or the first error out.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostic.h"
#include "files.h"
#include "resource.h"

namespace rc {

struct Compiled {
  std::vector<Resource> resources;  // empty when there is an error
  std::optional<Diagnostic> error;
};

// Compiles text that has been through the preprocessor already; `file` names it up
// to its first line marker, and `files` finds the icon files it names.
Compiled CompilePreprocessed(std::string_view text, const std::string& file, const FileFinder& files);

// Preprocesses and compiles a script, searching the include directories for its
// headers and icon files.
Compiled CompileFile(const std::filesystem::path& script,
                     const std::vector<std::filesystem::path>& includeDirs);

}  // namespace rc
