/*
 * Puts the generated text at a path by one of two ways, chosen from what lstat finds there:
 * written straight into a character device, or to a temporary file renamed over the target. The
 * helpers carry errno values along and turn the first failure into the text returned.
 */
#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace rc {

namespace {

std::string SystemReason(int error) { return std::strerror(error); }

// Writes all of `text` to `fd`; the errno of the failure, or 0.
int WriteAll(int fd, const std::string& text) {
  for (size_t written = 0; written < text.size();) {
    const ssize_t count = ::write(fd, text.data() + written, text.size() - written);
    if (count < 0 && errno == EINTR) continue;
    // A write of zero bytes sets no errno, so it counts as EIO rather than looping forever.
    if (count <= 0) return count < 0 ? errno : EIO;
    written += static_cast<size_t>(count);
  }
  return 0;
}

std::optional<std::string> WriteIntoDevice(const std::filesystem::path& target, const std::string& text) {
  const int fd = ::open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return SystemReason(errno);
  int error = WriteAll(fd, text);
  // A write error can surface as late as close, but an earlier error is the one to report.
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) return SystemReason(error);
  return std::nullopt;
}

// Beside the target, so that the rename stays on one file system.
std::optional<std::string> ReplaceAtomically(const std::filesystem::path& target, const std::string& text,
                                             mode_t mode) {
  std::string temp = target.string() + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return SystemReason(errno);
  // mkstemp creates the file for its owner alone, so the wanted mode is set explicitly.
  int error = ::fchmod(fd, mode) == 0 ? 0 : errno;
  if (error == 0) error = WriteAll(fd, text);
  // The data is flushed before the rename, so the target's name is not given to contents still
  // unwritten.
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && std::rename(temp.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    std::remove(temp.c_str());
    return SystemReason(error);
  }
  return std::nullopt;
}

mode_t NewFileMode() {
  // The mask can be read only by setting it, so it is put back at once; 022 gives mode 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

std::optional<std::string> WriteOutputFile(const std::filesystem::path& target, const std::string& text) {
  struct stat info {};
  if (::lstat(target.c_str(), &info) != 0) {
    if (errno != ENOENT) return SystemReason(errno);
    return ReplaceAtomically(target, text, NewFileMode());
  }
  if (S_ISLNK(info.st_mode)) return "is a symbolic link; not replaced";
  if (S_ISCHR(info.st_mode)) return WriteIntoDevice(target, text);
  if (!S_ISREG(info.st_mode)) return "is not a regular file; not replaced";
  // A rename would leave the other links on the old contents.
  if (info.st_nlink > 1) return "has other hard links; not replaced";
  // A file without write permission stays as it is, even for a user who could rename over it.
  if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(target.c_str(), W_OK) != 0)
    return "is read-only; not replaced";
  return ReplaceAtomically(target, text, info.st_mode & 07777);
}

}  // namespace rc
