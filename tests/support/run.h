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
  std::string desktop;              // PM_DESKTOP
  std::vector<std::string> env;     // more NAME=VALUE settings
  std::string exe = FOLVEX_EXE;
  int timeoutSeconds = 60;
};

struct RunResult {
  int exitCode = -1;          // -1 when it was killed or crashed
  std::string stderrText;
  std::vector<nlohmann::json> trace;
  std::string dir;            // where the script ran: dumps and shots land here

  // The trace's events of one kind, and calls of one API.
  std::vector<nlohmann::json> events(const std::string& kind) const;
  std::vector<nlohmann::json> calls(const std::string& api) const;
  // A file the script wrote, relative to dir.
  std::string path(const std::string& name) const { return dir + "/" + name; }
  nlohmann::json json(const std::string& name) const;
};

RunResult Run(const RunOptions& options);

// A fresh folder under the build tree for one test's files.
std::string FreshDir(const std::string& name);

}  // namespace test
