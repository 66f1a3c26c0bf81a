// How the compiler reaches the files a script names (icons), so that it can also
// run on text held in memory.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rc {

struct FoundFile {
  std::string path;  // as it will appear in messages
  std::vector<unsigned char> bytes;
};

// Looks up `name` as written in the script, named from the file `namingFile`;
// nullopt when it is not found or cannot be read.
using FileFinder =
    std::function<std::optional<FoundFile>(std::string_view name, std::string_view namingFile)>;

// Searches beside the naming file first, then in each include directory in order.
FileFinder DiskFileFinder(std::vector<std::filesystem::path> includeDirs);

}  // namespace rc
