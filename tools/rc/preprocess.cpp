#include "preprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <optional>
#include <set>
#include <string_view>

#include "diagnostic.h"

namespace rc {

namespace {

// No real resource script comes near these; past them something is feeding the
// preprocessor a device or an endless file.
constexpr size_t kMaxOutputBytes = size_t{64} << 20;
constexpr auto kTimeLimit = std::chrono::seconds(30);
constexpr rlim_t kPreprocessorMemory = rlim_t{1} << 30;
constexpr int kMaxIncludeDepth = 200;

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

// The preprocessor's process: killed and reaped if rc gives up on it first.
class Child {
 public:
  explicit Child(pid_t pid) : pid_(pid) {}
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      Wait();
    }
  }
  // The wait status once it has ended.
  int Wait() {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_;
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

// The name in an `#include "name"` or `#include <name>` line, and whether it was quoted.
std::optional<std::pair<std::string, bool>> IncludedName(std::string_view line) {
  auto skipBlanks = [&] {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  };
  skipBlanks();
  if (!line.starts_with('#')) return std::nullopt;
  line.remove_prefix(1);
  skipBlanks();
  if (!line.starts_with("include")) return std::nullopt;
  line.remove_prefix(7);
  skipBlanks();
  if (line.empty() || (line.front() != '"' && line.front() != '<')) return std::nullopt;
  const bool quoted = line.front() == '"';
  const size_t end = line.find(quoted ? '"' : '>', 1);
  if (end == std::string_view::npos) return std::nullopt;
  return std::pair{std::string(line.substr(1, end - 1)), quoted};
}

// Walks the literal #include lines the way the preprocessor will resolve them, and
// refuses any that names something other than a regular file (a device, a FIFO):
// the preprocessor would read those without end. Names built by macros are left to
// the time and size limits.
void CheckIncludes(const std::filesystem::path& file, const std::vector<std::filesystem::path>& includeDirs,
                   std::set<std::filesystem::path>& visited, int depth) {
  if (depth > kMaxIncludeDepth || !visited.insert(file).second) return;
  std::ifstream in(file);
  int lineNumber = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNumber;
    auto included = IncludedName(line);
    if (!included) continue;
    const auto& [name, quoted] = *included;
    std::vector<std::filesystem::path> candidates;
    if (std::filesystem::path(name).is_absolute()) {
      candidates.emplace_back(name);
    } else {
      if (quoted) candidates.push_back(file.parent_path() / name);
      for (const std::filesystem::path& dir : includeDirs) candidates.push_back(dir / name);
    }
    for (const std::filesystem::path& candidate : candidates) {
      struct stat info {};
      if (::stat(candidate.c_str(), &info) != 0) continue;
      if (!S_ISREG(info.st_mode))
        throw ScriptError({file.string(), lineNumber}, "'" + name + "' is not a regular file");
      CheckIncludes(candidate, includeDirs, visited, depth + 1);
      break;
    }
  }
}

// In the child between fork and exec: only async-signal-safe calls.
[[noreturn]] void RunPreprocessor(char** argv, int outputFd, pid_t parent) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(127);
  const rlimit memory{kPreprocessorMemory, kPreprocessorMemory};
  ::setrlimit(RLIMIT_AS, &memory);
  if (::dup2(outputFd, STDOUT_FILENO) < 0) ::_exit(127);
  ::execvp(argv[0], argv);
  ::_exit(127);
}

}  // namespace

std::string Preprocess(const std::filesystem::path& script,
                       const std::vector<std::filesystem::path>& includeDirs) {
  const Location where{script.string(), 0};
  struct stat info {};
  // Checked before opening: opening a FIFO waits for a writer that may never come.
  if (::stat(script.c_str(), &info) != 0) throw ScriptError(where, "cannot open the script");
  if (!S_ISREG(info.st_mode)) throw ScriptError(where, "the script is not a regular file");
  if (!std::ifstream(script)) throw ScriptError(where, "cannot open the script");
  std::set<std::filesystem::path> visited;
  CheckIncludes(script, includeDirs, visited, 0);

  std::vector<std::string> args = Arguments(script, includeDirs);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0)
    throw ScriptError(where, std::string("cannot make a pipe: ") + std::strerror(errno));
  FileDescriptor readEnd(fds[0]), writeEnd(fds[1]);
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0)
    throw ScriptError(where, std::string("cannot run the preprocessor 'cpp': ") + std::strerror(errno));
  if (pid == 0) RunPreprocessor(argv.data(), writeEnd.get(), parent);
  Child child(pid);
  writeEnd.Close();

  const auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
  std::string output;
  char buffer[65536];
  while (true) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) throw ScriptError(where, "the preprocessor took longer than 30 seconds");
    pollfd readable{readEnd.get(), POLLIN, 0};
    const int ready = ::poll(&readable, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0)
      throw ScriptError(where, std::string("cannot read the preprocessor's output: ") + std::strerror(errno));
    if (ready == 0) continue;
    const ssize_t count = ::read(readEnd.get(), buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0)
      throw ScriptError(where, std::string("cannot read the preprocessor's output: ") + std::strerror(errno));
    if (count == 0) break;
    if (output.size() + static_cast<size_t>(count) > kMaxOutputBytes)
      throw ScriptError(where, "the preprocessed script is larger than 64 MiB");
    output.append(buffer, static_cast<size_t>(count));
  }
  const int status = child.Wait();
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
    throw ScriptError(where, "cannot run the preprocessor 'cpp'");
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw ScriptError(where, "the preprocessor failed");
  return output;
}

}  // namespace rc
