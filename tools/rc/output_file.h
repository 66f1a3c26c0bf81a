// Writing the generated source to the path the user names, without damaging what is there.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace rc {

// Writes `text` to `target`. A regular file (or a new one) is replaced atomically: the
// text goes to a temporary file beside it that takes the old file's mode, and is renamed
// over it. A character device (/dev/null) is written into. Anything else that exists is
// refused and left untouched: a symbolic link, a file with other hard links, a read-only
// file, a directory, a FIFO, a socket or a block device. Returns why it failed, if it did.
std::optional<std::string> WriteOutputFile(const std::filesystem::path& target, const std::string& text);

}  // namespace rc
