// The files the harness writes (shots, dumps, the trace and the recording), opened and
// written so that they never block start-up or half-happen.
#pragma once

#include <string>
#include <string_view>

namespace pm {

// Replaces the file at `path` with `bytes`: written to a temporary file beside it, then
// renamed into place, so a reader sees the old file or the whole new one and a full disk
// leaves nothing behind. Something at `path` that is not a regular file (/dev/null, a
// FIFO with a reader) is written into instead. Returns 0, or the errno of the failure.
int ReplaceFile(const std::string& path, std::string_view bytes);

// open(2) for writing with `flags` (O_CREAT, O_APPEND, ...) added, without waiting for a
// reader: a FIFO nobody reads fails at once with ENXIO. The descriptor returned blocks
// as usual. -1 with errno set on failure.
int OpenForWriting(const std::string& path, int flags);

}  // namespace pm
