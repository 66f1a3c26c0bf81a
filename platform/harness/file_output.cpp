/*
 * Writes files through raw descriptors and reports failures as errno values. ReplaceFile either
 * writes in place through OpenForWriting or fills a temporary file and renames it; both ways end
 * in WriteAll.
 */
#include "harness/file_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace pm {

namespace {

int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // A write may take only part of the bytes, so the loop continues with the rest.
    const ssize_t count = ::write(fd, bytes.data(), bytes.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return count < 0 ? errno : EIO;
    bytes.remove_prefix(static_cast<size_t>(count));
  }
  return 0;
}

int WriteInto(const std::string& path, std::string_view bytes) {
  const int fd = OpenForWriting(path, 0);
  if (fd < 0) return errno;
  int error = WriteAll(fd, bytes);
  // Closing can report a late write error; an earlier error is kept.
  if (::close(fd) != 0 && error == 0) error = errno;
  return error;
}

mode_t NewFileMode() {
  // The mask can only be read by setting it, so it is put back at once.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

int OpenForWriting(const std::string& path, int flags) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | flags, 0644);
  if (fd < 0) return -1;
  // O_NONBLOCK was needed for the open alone.
  const int status = ::fcntl(fd, F_GETFL);
  if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
    // Closing may overwrite errno.
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

int ReplaceFile(const std::string& path, std::string_view bytes) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    return S_ISDIR(info.st_mode) ? EISDIR : WriteInto(path, bytes);
  }
  std::string temp = path + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return errno;
  // mkstemp creates the file readable by its owner only.
  int error = ::fchmod(fd, NewFileMode()) == 0 ? WriteAll(fd, bytes) : errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && std::rename(temp.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) std::remove(temp.c_str());
  return error;
}

}  // namespace pm
