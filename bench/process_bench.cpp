// process_bench: runs every benchmark and prints one table of medians, minima and
// maxima beside the targets. Whole-process figures come from running the real
// executable (wall time, peak RSS and CPU time from wait4), headless and on an Xvfb
// of its own with no window manager; in-process figures come from the Google
// Benchmark executable. Nothing here passes or fails: it measures.
//
//   process_bench --bin-dir BUILD_DIR [--runs N] [--no-x11] [--max-pages N]
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct Outcome {
  bool finished = false;  // exited by itself before the timeout
  int exitCode = -1;
  double wallS = 0;
  double cpuS = 0;
  long maxRssKb = 0;
  long wakeups = 0;  // voluntary context switches: how often it slept and woke
  std::string out;   // standard output
  // What the running process had used at each of the command's sample times.
  struct Sample {
    double cpuS = 0;
    long wakeups = 0;
  };
  std::vector<Sample> samples;
};

struct Command {
  std::vector<std::string> argv;
  std::map<std::string, std::string> env;  // replaces or adds; an empty value removes
  int timeoutS = 120;
  std::string cwd;
  std::vector<double> sampleAtS;  // seconds after the start, in order
};

// CPU time (nanoseconds, exact) and voluntary context switches of a live process.
Outcome::Sample SampleOf(pid_t pid) {
  Outcome::Sample sample;
  std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
  double ns = 0;
  if (schedstat >> ns) sample.cpuS = ns / 1e9;
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) sample.wakeups = std::atol(line.c_str() + 24);
  return sample;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<std::string> Environment(const std::map<std::string, std::string>& changes) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    if (name.rfind("PM_", 0) == 0 || changes.count(name)) continue;
    env.push_back(entry);
  }
  for (const auto& [name, value] : changes)
    if (!value.empty()) env.push_back(name + "=" + value);
  return env;
}

Outcome Run(const Command& command, const fs::path& scratch) {
  Outcome outcome;
  const fs::path outPath = scratch / "stdout.txt";
  std::vector<std::string> env = Environment(command.env);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = command.argv;
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, (scratch / "stderr.txt").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!command.cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, command.cwd.c_str());
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return outcome;

  const auto deadline = start + std::chrono::seconds(command.timeoutS);
  int status = 0;
  rusage usage{};
  size_t sampled = 0;
  for (;;) {
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (sampled < command.sampleAtS.size() && elapsed >= command.sampleAtS[sampled]) {
      outcome.samples.push_back(SampleOf(pid));
      ++sampled;
    }
    const pid_t done = wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) {
      outcome.finished = true;
      break;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      wait4(pid, &status, 0, &usage);
      break;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  outcome.wallS = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  outcome.cpuS = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  outcome.maxRssKb = usage.ru_maxrss;
  outcome.wakeups = usage.ru_nvcsw;
  if (outcome.finished && WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
  outcome.out = ReadFile(outPath);
  return outcome;
}

// ---------------------------------------------------------------- the table

struct Stats {
  double median = 0, min = 0, max = 0;
  size_t n = 0;
};

Stats Summarise(std::vector<double> v) {
  Stats s;
  if (v.empty()) return s;
  std::sort(v.begin(), v.end());
  s.n = v.size();
  s.min = v.front();
  s.max = v.back();
  s.median = v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
  return s;
}

class Table {
 public:
  void add(const std::string& name, const std::string& unit, const Stats& s, const std::string& target) {
    char line[256];
    std::snprintf(line, sizeof line, "%-58s %12.3f %12.3f %12.3f %4zu  %-10s %s", name.c_str(), s.median,
                  s.min, s.max, s.n, unit.c_str(), target.c_str());
    rows_.push_back(line);
    std::cerr << "  " << line << "\n";
  }
  void note(const std::string& name, const std::string& text) {
    char line[256];
    std::snprintf(line, sizeof line, "%-58s %s", name.c_str(), text.c_str());
    rows_.push_back(line);
    std::cerr << "  " << line << "\n";
  }
  void print() const {
    std::printf("%-58s %12s %12s %12s %4s  %-10s %s\n", "benchmark", "median", "min", "max", "runs", "unit",
                "target");
    std::printf("%s\n", std::string(120, '-').c_str());
    for (const std::string& row : rows_) std::printf("%s\n", row.c_str());
  }

 private:
  std::vector<std::string> rows_;
};

// ---------------------------------------------------------------- Xvfb

class Xvfb {
 public:
  // Starts an X server of our own; display() is empty when that fails.
  Xvfb() {
    int fds[2];
    if (pipe(fds) != 0) return;
    const std::string fd = std::to_string(fds[1]);
    std::vector<std::string> args = {"/usr/bin/Xvfb", "-displayfd", fd,    "-screen", "0",
                                     "1280x1024x24",  "-nolisten",  "tcp", "-noreset"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const bool spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (!spawned) {
      close(fds[0]);
      pid_ = 0;
      return;
    }
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~Xvfb() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = 0;
  std::string display_;
};

// ---------------------------------------------------------------- the benchmarks

struct Backend {
  std::string name;  // "headless" or "x11"
  std::map<std::string, std::string> env;
};

class Bench {
 public:
  Bench(fs::path binDir, int runs, int maxPages, fs::path scratch)
      : binDir_(std::move(binDir)), runs_(runs), maxPages_(maxPages), scratch_(std::move(scratch)) {}

  void all(const std::vector<Backend>& backends) {
    for (const Backend& b : backends) startup(b);
    for (const Backend& b : backends) pageTurn(b);
    for (const Backend& b : backends) idle(b);
    for (const Backend& b : backends) notebookScale(b);
    inProcess();
    table_.print();
  }

 private:
  fs::path script(const std::string& name, const std::vector<std::string>& lines) {
    const fs::path path = scratch_ / name;
    std::ofstream out(path);
    for (const std::string& l : lines) out << l << '\n';
    return path;
  }

  Command folvex(const Backend& b, const fs::path& scriptPath) {
    Command c;
    c.argv = {(binDir_ / "folvex").string()};
    c.env = b.env;
    c.env["PM_BACKEND"] = b.name;
    c.env["PM_SCRIPT"] = scriptPath.string();
    c.cwd = scratch_.string();
    return c;
  }

  std::vector<Outcome> repeat(const Command& c, int times) {
    std::vector<Outcome> out;
    for (int i = 0; i < times; ++i) {
      // Xvfb goes on tidying up after a client leaves, and a client that connects
      // meanwhile waits tens of milliseconds for it; each run starts on a quiet server.
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      out.push_back(Run(c, scratch_));
      if (!out.back().finished || out.back().exitCode != 0) {
        std::cerr << c.argv[0] << " failed: " << ReadFile(scratch_ / "stderr.txt") << "\n";
        break;
      }
    }
    return out;
  }

  template <typename F>
  static std::vector<double> Each(const std::vector<Outcome>& outcomes, F f) {
    std::vector<double> v;
    for (const Outcome& o : outcomes)
      if (o.finished && o.exitCode == 0) v.push_back(f(o));
    return v;
  }

  void startup(const Backend& b) {
    const auto outcomes = repeat(folvex(b, script("close.txt", {"close"})), runs_);
    const bool x11 = b.name == "x11";
    table_.add("start-up to first frame, then close (" + b.name + ")", "ms",
               Summarise(Each(outcomes, [](const Outcome& o) { return o.wallS * 1e3; })),
               x11 ? "<= 40 ms" : "<= 25 ms");
    table_.add(
        "peak RSS of that run (" + b.name + ")", "MiB",
        Summarise(Each(outcomes, [](const Outcome& o) { return static_cast<double>(o.maxRssKb) / 1024; })),
        x11 ? "<= 12 MiB" : "<= 11 MiB");
    startupMedianS_[b.name] = Summarise(Each(outcomes, [](const Outcome& o) { return o.wallS; })).median;
  }

  // 1000 clicks alternating between the tabs of Page 1 and Page 3, per click.
  void pageTurn(const Backend& b) {
    constexpr int kClicks = 1000;
    const Outcome surveyed =
        Run(folvex({"headless", {}}, script("survey.txt", {"dump survey.json", "close"})), scratch_);
    const json dump = json::parse(ReadFile(scratch_ / "survey.json"), nullptr, false);
    std::map<std::string, std::string> clickAt;
    if (surveyed.exitCode == 0 && dump.is_object()) {
      for (const json& client : dump["windows"][0]["children"])
        for (const json& child : client["children"])
          if (child.value("class", "") == "WC_NOTEBOOK")
            for (const json& page : child["pages"])
              if (page["tabrect"].is_array()) {
                const json& r = page["tabrect"];
                clickAt[page["status"]] = "click " + std::to_string(r[0].get<int>() + r[2].get<int>() / 2) +
                                          " " + std::to_string(r[1].get<int>() + r[3].get<int>() / 2);
              }
    }
    if (!clickAt.count("Page 1") || !clickAt.count("Page 3")) {
      table_.note("page turn by a tab click (" + b.name + ")", "not measured: no tab positions in the dump");
      return;
    }
    std::vector<std::string> lines;
    for (int i = 0; i < kClicks; ++i) lines.push_back(clickAt[i % 2 ? "Page 1" : "Page 3"]);
    lines.push_back("close");
    const auto outcomes = repeat(folvex(b, script("turns.txt", lines)), std::max(3, runs_ / 4));
    const double base = startupMedianS_[b.name];
    table_.add("page turn by a tab click, until painted (" + b.name + ")", "ms/click",
               Summarise(Each(outcomes, [&](const Outcome& o) { return (o.wallS - base) * 1e3 / kClicks; })),
               "<= 1 ms");
  }

  // CPU time and wake-ups over 5 s of waiting with nothing happening, read from the
  // running process at the start and the end of the span, which begins once the
  // caret's blinking has stopped (a few seconds after the last input).
  void idle(const Backend& b) {
    constexpr double kSettleS = 6, kSpanS = 5;
    Command c = folvex(b, script("idle.txt", {"wait " + std::to_string(int((kSettleS + kSpanS) * 1000 + 500)), "close"}));
    c.sampleAtS = {kSettleS, kSettleS + kSpanS};
    const auto outcomes = repeat(c, 3);
    auto span = [](const Outcome& o, auto field) {
      return o.samples.size() == 2 ? static_cast<double>(o.samples[1].*field - o.samples[0].*field) : -1.0;
    };
    table_.add("idle CPU over 5 s once the caret stops blinking (" + b.name + ")", "ms CPU",
               Summarise(Each(outcomes, [&](const Outcome& o) { return span(o, &Outcome::Sample::cpuS) * 1e3; })),
               "none (~0)");
    table_.add("idle wake-ups over those 5 s (" + b.name + ")", "wake-ups",
               Summarise(Each(outcomes, [&](const Outcome& o) { return span(o, &Outcome::Sample::wakeups); })), "");
  }

  void notebookScale(const Backend& b) {
    std::map<int, double> perPageUs;
    for (int pages : {1000, 10000, 100000}) {
      if (pages > maxPages_) continue;
      Command c;
      c.argv = {(binDir_ / "bench" / "notebook_scale").string(), std::to_string(pages)};
      c.env = b.env;
      c.env["PM_BACKEND"] = b.name;
      c.timeoutS = 600;
      const int times = pages <= 1000 ? std::max(3, runs_ / 4) : 3;
      const auto outcomes = repeat(c, times);
      const std::string name = "notebook-scale N=" + std::to_string(pages) + " (" + b.name + ")";
      if (outcomes.empty() || !outcomes.back().finished) {
        table_.note(name, "did not finish within " + std::to_string(c.timeoutS) + " s");
        continue;
      }
      const Stats total = Summarise(Each(outcomes, [](const Outcome& o) { return o.wallS; }));
      const std::string target = pages == 1000     ? (b.name == "x11" ? "<= 0.12 s" : "(0.12 s under Xvfb)")
                                 : pages == 100000 ? "<= 5 s"
                                                   : "";
      table_.add(name + ", whole process", "s", total, target);
      const Stats turns = Summarise(Each(outcomes, [](const Outcome& o) { return Field(o.out, "turns_s"); }));
      table_.add(name + ", turns only", "s", turns, "");
      perPageUs[pages] = total.median / pages * 1e6;
    }
    if (perPageUs.count(1000) && perPageUs.count(100000)) {
      const double ratio = perPageUs[100000] / perPageUs[1000];
      table_.add("notebook-scale per-page cost 100000 / 1000 (" + b.name + ")", "x", {ratio, ratio, ratio, 1},
                 "<= 1.5x");
    }
  }

  static double Field(const std::string& out, const std::string& name) {
    const size_t at = out.find(name + "=");
    return at == std::string::npos ? 0 : std::atof(out.c_str() + at + name.size() + 1);
  }

  void inProcess() {
    const fs::path report = scratch_ / "window_system_bench.json";
    Command c;
    c.argv = {(binDir_ / "bench" / "window_system_bench").string(),
              "--benchmark_repetitions=" + std::to_string(std::max(5, runs_ / 2)),
              "--benchmark_out=" + report.string(), "--benchmark_out_format=json"};
    c.env["PM_BACKEND"] = "headless";
    c.timeoutS = 600;
    if (Run(c, scratch_).exitCode != 0) {
      table_.note("window_system_bench", "failed: " + ReadFile(scratch_ / "stderr.txt"));
      return;
    }
    const json results = json::parse(ReadFile(report), nullptr, false);
    std::map<std::string, std::vector<double>> rate, time;
    for (const json& r : results.value("benchmarks", json::array())) {
      if (r.value("run_type", "") != "iteration") continue;
      const std::string name = r.value("run_name", r.value("name", ""));
      rate[name].push_back(r.value("items_per_second", 0.0));
      time[name].push_back(r.value("real_time", 0.0));
    }
    const auto millions = [](std::vector<double> v) {
      for (double& x : v) x /= 1e6;
      return v;
    };
    table_.add("WinSendMsg to a window procedure (headless)", "M msg/s",
               Summarise(millions(rate["BM_SendMsg"])), ">= 10 M/s");
    table_.add("WinPostMsg + WinGetMsg + WinDispatchMsg (headless)", "M msg/s",
               Summarise(millions(rate["BM_PostGetDispatch"])), ">= 3 M/s");
    std::vector<double> ms = time["BM_FullRepaint"];
    for (double& x : ms) x /= 1e3;  // microseconds
    table_.add("full repaint of the desktop with the notebook", "ms", Summarise(ms), "<= 2 ms");
  }

  fs::path binDir_;
  int runs_;
  int maxPages_;
  fs::path scratch_;
  Table table_;
  std::map<std::string, double> startupMedianS_;
};

int Usage() {
  std::cerr << "usage: process_bench --bin-dir BUILD_DIR [--runs N] [--no-x11] [--max-pages N]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path binDir;
  int runs = 20;
  int maxPages = 100000;
  bool x11 = true;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--no-x11") {
      x11 = false;
    } else if (i + 1 < argc && arg == "--bin-dir") {
      binDir = argv[++i];
    } else if (i + 1 < argc && arg == "--runs") {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (i + 1 < argc && arg == "--max-pages") {
      maxPages = std::atoi(argv[++i]);
    } else {
      return Usage();
    }
  }
  if (binDir.empty() || !fs::exists(binDir / "folvex")) return Usage();
  binDir = fs::absolute(binDir);

  const fs::path scratch = fs::temp_directory_path() / ("folvex-bench-" + std::to_string(getpid()));
  fs::create_directories(scratch);
  std::vector<Backend> backends = {{"headless", {}}};
  std::optional<Xvfb> server;
  if (x11 && fs::exists("/usr/bin/Xvfb")) {
    server.emplace();
    if (!server->display().empty())
      backends.push_back({"x11", {{"DISPLAY", server->display()}, {"WAYLAND_DISPLAY", ""}}});
    else
      std::cerr << "Xvfb did not start: x11 figures left out\n";
  } else if (x11) {
    std::cerr << "no /usr/bin/Xvfb: x11 figures left out\n";
  }
  Bench(binDir, runs, maxPages, scratch).all(backends);
  fs::remove_all(scratch);
  return 0;
}
