// The files a script writes (shots and dumps), written so that they never half-happen.
#pragma once

#include <string>
#include <string_view>

namespace pm {

// Replaces the file at `path` with `bytes`: written to a temporary file beside it, then
// renamed into place, so a reader sees the old file or the whole new one and a full disk
// leaves nothing behind. Something at `path` that is not a regular file (/dev/null, a
// FIFO with a reader) is written into instead. Returns 0, or the errno of the failure.
int ReplaceFile(const std::string& path, std::string_view bytes);

}  // namespace pm
