// Runs the real executable under the harness and reads what it leaves behind.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace test {

struct RunOptions {
  std::vector<std::string> script;  // lines of PM_SCRIPT; written to a file
  std::string faults;               // PM_FAULTS
  std::string backend = "headless";
  std::string desktop;             // PM_DESKTOP
  std::vector<std::string> env;    // more NAME=VALUE settings
  std::vector<std::string> unset;  // NAMEs taken out of the inherited environment
  std::string exe = FOLVEX_EXE;
  std::string dir;  // where it runs; a fresh folder when empty
  int timeoutSeconds = 60;
};

struct RunResult {
  int exitCode = -1;  // -1 when it was killed or crashed
  std::string stderrText;
  std::vector<nlohmann::json> trace;
  std::string dir;  // where the script ran: dumps and shots land here

  // The trace's events of one kind, and the call events of one API, each with the
  // "result" of its ret (none while the call has not returned).
  std::vector<nlohmann::json> events(const std::string& kind) const;
  std::vector<nlohmann::json> calls(const std::string& api) const;
  // A file the script wrote, relative to dir.
  std::string path(const std::string& name) const { return dir + "/" + name; }
  nlohmann::json json(const std::string& name) const;
};

RunResult Run(const RunOptions& options);

// The executable started in the background, for tests that act on it while it runs
// (under x11, with xdotool). A program still running when this goes is killed.
class Running {
 public:
  explicit Running(const RunOptions& options);
  ~Running();
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;

  std::string path(const std::string& name) const { return result_.path(name); }
  int pid() const { return pid_; }
  // A JSON file the script writes, once it is there and complete; null after `timeoutMs`.
  nlohmann::json waitForJson(const std::string& name, int timeoutMs = 10000) const;
  // Waits up to `timeoutMs` for the program to end by itself; true when it has.
  bool waitForExit(int timeoutMs);
  // Waits for the end (killing it after the options' timeout) and reads what it left.
  RunResult finish();

 private:
  RunResult result_;
  int pid_ = -1;
  int status_ = 0;
  bool exited_ = false;
  int timeoutSeconds_;
};

// A fresh folder under the build tree for one test's files.
std::string FreshDir(const std::string& name);

}  // namespace test
