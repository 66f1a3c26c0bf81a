#include "preprocess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "diagnostic.h"

extern char** environ;

namespace rc {

namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() { Close(); }
  int get() const { return fd_; }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

class SpawnActions {
 public:
  SpawnActions() { posix_spawn_file_actions_init(&actions_); }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

std::vector<std::string> Arguments(const std::filesystem::path& script,
                                   const std::vector<std::filesystem::path>& includeDirs) {
  // -undef and -nostdinc: only the platform's headers, and no predefined names such
  // as `linux` that could silently turn into numbers.
  std::vector<std::string> args{"cpp", "-x", "c", "-undef", "-nostdinc", "-w", "-DRC_INVOKED"};
  for (const std::filesystem::path& dir : includeDirs) args.push_back("-I" + dir.string());
  args.push_back(script.string());
  return args;
}

}  // namespace

std::string Preprocess(const std::filesystem::path& script,
                       const std::vector<std::filesystem::path>& includeDirs) {
  const Location where{script.string(), 0};
  if (!std::ifstream(script)) throw ScriptError(where, "cannot open the script");

  std::vector<std::string> args = Arguments(script, includeDirs);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0)
    throw ScriptError(where, std::string("cannot make a pipe: ") + std::strerror(errno));
  FileDescriptor readEnd(fds[0]), writeEnd(fds[1]);
  SpawnActions actions;
  posix_spawn_file_actions_adddup2(actions.get(), writeEnd.get(), STDOUT_FILENO);
  pid_t pid = 0;
  const int spawnError = posix_spawnp(&pid, argv[0], actions.get(), nullptr, argv.data(), environ);
  writeEnd.Close();
  if (spawnError != 0) {
    throw ScriptError(where, std::string("cannot run the preprocessor 'cpp': ") + std::strerror(spawnError));
  }

  std::string output;
  char buffer[65536];
  bool readFailed = false;
  while (true) {
    const ssize_t count = ::read(readEnd.get(), buffer, sizeof buffer);
    if (count > 0) {
      output.append(buffer, static_cast<size_t>(count));
    } else if (count == 0 || errno != EINTR) {
      readFailed = count < 0;
      break;
    }
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw ScriptError(where, "the preprocessor failed");
  if (readFailed) throw ScriptError(where, "cannot read the preprocessor's output");
  return output;
}

}  // namespace rc
