/*
 * Reads the files a script names from disk. The finder owns its folder list and tries one
 * candidate path after another through ReadFile; the first that reads completely wins, and an
 * unreadable one is passed over like a missing one.
 */
#include "files.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace rc {

namespace {

std::optional<FoundFile> ReadFile(const std::filesystem::path& path) {
  std::error_code error;
  // The error_code form gives false for a failed lookup instead of throwing.
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  return FoundFile{path.string(), std::move(bytes)};
}

}  // namespace

FileFinder DiskFileFinder(std::vector<std::filesystem::path> includeDirs) {
  return [includeDirs = std::move(includeDirs)](std::string_view name,
                                                std::string_view namingFile) -> std::optional<FoundFile> {
    const std::filesystem::path file(name);
    if (file.is_absolute()) return ReadFile(file);
    // A naming file without a folder part has an empty parent, so the name is then tried in the
    // working directory.
    if (auto found = ReadFile(std::filesystem::path(namingFile).parent_path() / file)) return found;
    for (const std::filesystem::path& dir : includeDirs) {
      if (auto found = ReadFile(dir / file)) return found;
    }
    return std::nullopt;
  };
}

}  // namespace rc
