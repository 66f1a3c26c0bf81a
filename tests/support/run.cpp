/*
 * Starts the executable in a given or fresh folder with a script file and a rebuilt environment,
 * then collects its exit code, stderr and trace. The Running constructor writes the script and
 * spawns the child, waitForJson() and waitForExit() poll it, and finish() waits or kills and fills
 * the RunResult that events(), calls() and json() query. Once the child is reaped, exited_ keeps
 * later calls and the destructor away from its pid, which the system may reuse.
 */
#include "support/run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

extern char** environ;

namespace test {

namespace {

// A file that cannot be opened reads as empty text, which the JSON readers below see as a failed
// parse.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

// The process ID keeps test processes running side by side apart, and the counter separates calls
// within one: name-4711-0, then name-4711-1. Leftovers from an earlier process with the same ID
// are removed.
std::string FreshDir(const std::string& name) {
  static std::atomic<int> counter{0};
  const std::string dir = std::string(BINARY_DIR) + "/test-output/" + name + "-" + std::to_string(getpid()) +
                          "-" + std::to_string(counter++);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

RunResult Run(const RunOptions& options) { return Running(options).finish(); }

Running::Running(const RunOptions& options) : timeoutSeconds_(options.timeoutSeconds) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // A folder given by the caller is neither created nor emptied here.
  result_.dir = !options.dir.empty()
                    ? options.dir
                    : FreshDir(info ? std::string(info->test_suite_name()) + "." + info->name() : "run");
  const std::string scriptPath = result_.dir + "/script.txt";
  {
    // The enclosing block closes the stream, so the script is on disk before the child starts.
    std::ofstream script(scriptPath);
    for (const std::string& line : options.script) script << line << '\n';
  }
  const std::string tracePath = result_.dir + "/trace.jsonl";
  const std::string errPath = result_.dir + "/stderr.txt";

  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string s = *e;
    // Inherited PM_ settings are dropped, so the shell that runs the tests cannot change a run.
    if (s.rfind("PM_", 0) == 0) continue;
    const std::string name = s.substr(0, s.find('='));
    if (std::find(options.unset.begin(), options.unset.end(), name) != options.unset.end()) continue;
    env.push_back(s);
  }
  env.push_back("PM_BACKEND=" + options.backend);
  env.push_back("PM_SCRIPT=" + scriptPath);
  env.push_back("PM_TRACE=" + tracePath);
  if (!options.faults.empty()) env.push_back("PM_FAULTS=" + options.faults);
  if (!options.desktop.empty()) env.push_back("PM_DESKTOP=" + options.desktop);
  // Settings given by the test replace any of the same name.
  for (const std::string& e : options.env) {
    // The name keeps its '=', so A=1 replaces A=0 but leaves AB=0 alone; entries must have the
    // NAME=VALUE form.
    const std::string name = e.substr(0, e.find('=') + 1);
    std::erase_if(env, [&](const std::string& have) { return have.rfind(name, 0) == 0; });
    env.push_back(e);
  }
  std::vector<char*> envp;
  // These pointers reach into env, which must not change from here until the spawn.
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child performs these in order. Its stderr goes to the file finish() reads, and the
  // directory change makes relative file names land in the run's folder.
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, result_.dir.c_str());
  std::string exe = options.exe;
  char* argv[] = {exe.data(), nullptr};
  pid_t pid = 0;
  // When the spawn fails pid_ stays -1, and finish() then returns at once with exit code -1.
  if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, envp.data()) == 0) pid_ = pid;
  posix_spawn_file_actions_destroy(&actions);
}

Running::~Running() {
  if (pid_ > 0 && !exited_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

bool Running::waitForExit(int timeoutMs) {
  if (pid_ <= 0) return false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!exited_) {
    // The status is kept for finish(), since a child can be reaped only once. The check comes
    // before the deadline test, so a timeout of 0 still polls once.
    if (waitpid(pid_, &status_, WNOHANG) == pid_) {
      exited_ = true;
      break;
    }
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

nlohmann::json Running::waitForJson(const std::string& name, int timeoutMs) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // A file still being written does not parse yet.
    if (auto parsed = nlohmann::json::parse(ReadFile(path(name)), nullptr, false); !parsed.is_discarded())
      return parsed;
    // The child's exit is not noticed here, so a file that never comes costs the whole timeout.
    if (std::chrono::steady_clock::now() > deadline) return nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Call this once: trace lines are appended to result_, so a second call would double them.
RunResult Running::finish() {
  if (pid_ <= 0) return result_;
  if (!waitForExit(timeoutSeconds_ * 1000)) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    exited_ = true;
    // Marks a kill on timeout, which leaves exitCode at -1 and adds no signal note below.
    status_ = -1;
  }
  if (status_ != -1 && WIFEXITED(status_)) result_.exitCode = WEXITSTATUS(status_);
  result_.stderrText = ReadFile(result_.path("stderr.txt"));
  // A signal leaves no word of its own: say which, for a test's message.
  if (status_ != -1 && WIFSIGNALED(status_))
    result_.stderrText += "[ended by signal " + std::to_string(WTERMSIG(status_)) + ": " +
                          strsignal(WTERMSIG(status_)) + "]\n";
  // A line that does not parse, such as one cut short by a kill, stays in the trace as a discarded
  // value; events() and calls() pass over it with is_object().
  std::ifstream trace(result_.path("trace.jsonl"));
  for (std::string line; std::getline(trace, line);)
    if (!line.empty()) result_.trace.push_back(nlohmann::json::parse(line, nullptr, false));
  return result_;
}

std::vector<nlohmann::json> RunResult::events(const std::string& kind) const {
  std::vector<nlohmann::json> out;
  for (const auto& e : trace)
    if (e.is_object() && e.value("event", "") == kind) out.push_back(e);
  return out;
}

std::vector<nlohmann::json> RunResult::calls(const std::string& api) const {
  std::vector<nlohmann::json> out;
  // Places are indexes because out may reallocate as it grows. With calls 7 and 8 nested, ret 8
  // fills out[1] before ret 7 fills out[0].
  std::map<uint64_t, size_t> open;  // call ID -> its place in out, until its ret comes
  for (const auto& e : trace) {
    if (!e.is_object() || e.value("api", "") != api) continue;
    const std::string kind = e.value("event", "");
    if (kind == "call") {
      open[e.value("id", uint64_t{0})] = out.size();
      out.push_back(e);
    } else if (kind == "ret") {
      if (auto it = open.find(e.value("id", uint64_t{0})); it != open.end()) {
        out[it->second]["result"] = e["result"];
        open.erase(it);
      }
    }
  }
  return out;
}

// A missing or malformed file gives a discarded value, not the null that waitForJson() returns.
nlohmann::json RunResult::json(const std::string& name) const {
  return nlohmann::json::parse(ReadFile(path(name)), nullptr, false);
}

}  // namespace test
