// process_bench: runs every benchmark and prints one table of medians, minima and
// maxima beside the targets, with the floor beside a figure where there is one (a
// bare XCB + MIT-SHM client doing the same: floor_client) and whether the target is
// met. Whole-process figures come from running the real executable (wall time, peak
// RSS and CPU time from wait4, the X server's CPU time from its /proc entry),
// headless and on an Xvfb of its own that never resets, with no window manager;
// input to pixels comes from x_probe (real X input, DAMAGE, GetImage); in-process
// figures come from the Google Benchmark executable. Nothing here passes or fails:
// it measures.
//
//   process_bench --bin-dir BUILD_DIR [--runs N] [--no-x11] [--no-wayland] [--max-pages N]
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
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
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
  long wakeups = 0;       // voluntary context switches: how often it slept and woke
  double serverCpuS = 0;  // what the X server spent meanwhile (and on the client's leaving)
  std::string out;        // standard output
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
  pid_t server = 0;               // an X server whose CPU time the run is charged with
  // Called once the process runs, with its id; the run then waits for it to end.
  std::function<void(pid_t)> whileRunning;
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
  const double serverBefore = command.server ? SampleOf(command.server).cpuS : 0;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return outcome;
  if (command.whileRunning) command.whileRunning(pid);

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
  if (command.server) {
    // The server closes the client's resources after it has gone.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    outcome.serverCpuS = SampleOf(command.server).cpuS - serverBefore;
  }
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

// A figure's target: met when the median is at most (or at least) the limit. `why`
// says where a miss comes from, as far as it is known.
struct Goal {
  std::string text;
  std::optional<double> limit;
  bool atLeast = false;
  std::string why;
};

Goal AtMost(double limit, const std::string& unit, const std::string& why = {}) {
  char text[64];
  std::snprintf(text, sizeof text, "<= %g %s", limit, unit.c_str());
  return {text, limit, false, why};
}

Goal AtLeast(double limit, const std::string& unit) {
  char text[64];
  std::snprintf(text, sizeof text, ">= %g %s", limit, unit.c_str());
  return {text, limit, true, {}};
}

class Table {
 public:
  // A row: the figure, the floor's median beside it (when there is one) and the ratio.
  void add(const std::string& name, const std::string& unit, const Stats& s, const Goal& goal = {},
           std::optional<double> floor = {}) {
    char floorText[32] = "", ratioText[32] = "";
    if (floor && *floor > 0) {
      std::snprintf(floorText, sizeof floorText, "%.3f", *floor);
      std::snprintf(ratioText, sizeof ratioText, "%.2fx", s.median / *floor);
    }
    std::string verdict;
    if (goal.limit && s.n > 0) {
      const bool met = goal.atLeast ? s.median >= *goal.limit : s.median <= *goal.limit;
      verdict = met ? "met" : "MISSED" + (goal.why.empty() ? std::string() : ": " + goal.why);
    } else if (goal.limit) {
      verdict = "MISSED: not measured";
    }
    char line[512];
    std::snprintf(line, sizeof line, "%-62s %10.3f %10.3f %10.3f %4zu  %-9s %10s %7s  %-12s %s", name.c_str(),
                  s.median, s.min, s.max, s.n, unit.c_str(), floorText, ratioText, goal.text.c_str(),
                  verdict.c_str());
    rows_.push_back(line);
    std::cerr << "  " << line << "\n";
  }
  void note(const std::string& name, const std::string& text) {
    char line[512];
    std::snprintf(line, sizeof line, "%-62s %s", name.c_str(), text.c_str());
    rows_.push_back(line);
    std::cerr << "  " << line << "\n";
  }
  void print() const {
    std::printf("%-62s %10s %10s %10s %4s  %-9s %10s %7s  %-12s %s\n", "benchmark", "median", "min", "max",
                "runs", "unit", "floor", "ratio", "target", "");
    std::printf("%s\n", std::string(150, '-').c_str());
    for (const std::string& row : rows_) std::printf("%s\n", row.c_str());
  }

 private:
  std::vector<std::string> rows_;
};

// ---------------------------------------------------------------- Xvfb

class Xvfb {
 public:
  // Starts an X server of our own; display() is empty when that fails. Its screen is
  // the size of the headless desktop, so that on the host screen the program's windows
  // stand where a headless dump places them.
  Xvfb() {
    int fds[2];
    if (pipe(fds) != 0) return;
    const std::string fd = std::to_string(fds[1]);
    std::vector<std::string> args = {"/usr/bin/Xvfb", "-displayfd", fd,    "-screen", "0",
                                     "1024x768x24",   "-nolisten",  "tcp", "-noreset"};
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
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = 0;
  std::string display_;
};

// ---------------------------------------------------------------- weston

// A headless weston of our own (pixman renderer, never locking itself), its socket in
// a runtime folder under `dir`; env() is empty when it does not come up.
class Weston {
 public:
  explicit Weston(const fs::path& dir) : runtime_(dir / "wayland") {
    fs::create_directories(runtime_);
    fs::permissions(runtime_, fs::perms::owner_all);
    std::vector<std::string> args = {"/usr/bin/weston",        "--backend=headless-backend.so", "--use-pixman",
                                     "--idle-time=0",          "--socket=bench",                "--width=1024",
                                     "--height=768",           "--no-config"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env{"XDG_RUNTIME_DIR=" + runtime_.string()};
    for (char** e = environ; *e; ++e)
      if (std::string_view(*e).rfind("XDG_RUNTIME_DIR=", 0) != 0) env.push_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const bool spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!spawned) {
      pid_ = 0;
      return;
    }
    for (int i = 0; i < 500 && !fs::exists(runtime_ / "bench.lock"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Its shell comes up a moment after the socket.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    if (fs::exists(runtime_ / "bench")) ok_ = true;
  }
  ~Weston() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  Weston(const Weston&) = delete;
  Weston& operator=(const Weston&) = delete;
  std::map<std::string, std::string> env() const {
    if (!ok_) return {};
    return {{"XDG_RUNTIME_DIR", runtime_.string()}, {"WAYLAND_DISPLAY", "bench"}};
  }
  pid_t pid() const { return pid_; }

 private:
  fs::path runtime_;
  pid_t pid_ = 0;
  bool ok_ = false;
};

// ---------------------------------------------------------------- the benchmarks

struct Backend {
  std::string name;  // "headless", "x11" or "wayland"
  std::map<std::string, std::string> env;
  pid_t server = 0;  // the X server's process, for x11
};

// A window's rectangle in desktop coordinates, from a dump.
struct Box {
  int x = 0, y = 0, cx = 0, cy = 0;
};

std::optional<Box> BoxOf(const json& window) {
  if (!window.contains("x") || !window.contains("cx")) return std::nullopt;
  return Box{window.value("x", 0), window.value("y", 0), window.value("cx", 0), window.value("cy", 0)};
}

// The first window with the id, depth first.
const json* FindById(const json& window, int id) {
  if (window.value("id", -1) == id) return &window;
  if (!window.contains("children")) return nullptr;
  for (const json& child : window["children"])
    if (const json* found = FindById(child, id)) return found;
  return nullptr;
}

std::vector<double> Numbers(const std::string& text) {
  std::vector<double> v;
  std::istringstream in(text);
  for (double x; in >> x;) v.push_back(x);
  return v;
}

// 50 000 characters of prose (words and single spaces), or one word as long.
std::string LongText(bool prose) {
  const char* const words[] = {"lorem", "ipsum", "dolor", "sit", "amet", "consectetur", "adipiscing", "elit"};
  std::string text;
  for (size_t i = 0; text.size() < 50000; ++i) text += prose ? std::string(words[i % 8]) + " " : "x";
  text.resize(50000);
  return text;
}

// What the program's dump says about where things are.
struct Survey {
  Box desktop, frame, notebook, mle;
  std::map<std::string, std::pair<int, int>> tabCentre;  // by status text
  bool ok = false;
};

class Bench {
 public:
  Bench(fs::path binDir, int runs, int maxPages, fs::path scratch)
      : binDir_(std::move(binDir)), runs_(runs), maxPages_(maxPages), scratch_(std::move(scratch)) {}

  void all(std::vector<Backend> backends) {
    survey();
    for (const Backend& b : backends) startup(b);
    // Wayland is measured for its start-up alone, against the X11 backend's.
    std::erase_if(backends, [](const Backend& b) { return b.name == "wayland"; });
    for (const Backend& b : backends)
      if (b.name == "x11") inputToPixels(b);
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
    c.server = b.server;
    return c;
  }

  Command floorClient(const Backend& b, bool serve) {
    Command c;
    const Box& f = survey_.frame;
    c.argv = {(binDir_ / "bench" / "floor_client").string(), std::to_string(f.cx), std::to_string(f.cy),
              std::to_string(f.x), std::to_string(survey_.desktop.cy - f.y - f.cy)};
    if (serve) c.argv.push_back("--serve");
    c.env = b.env;
    c.server = b.server;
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

  void survey() {
    const Outcome surveyed =
        Run(folvex({"headless", {}}, script("survey.txt", {"dump survey.json", "close"})), scratch_);
    const json dump = json::parse(ReadFile(scratch_ / "survey.json"), nullptr, false);
    if (surveyed.exitCode != 0 || !dump.is_object() || dump["windows"].empty()) return;
    const json& frame = dump["windows"][0];
    survey_.desktop = {0, 0, dump["desktop"].value("cx", 0), dump["desktop"].value("cy", 0)};
    const json* notebook = FindById(frame, 10);  // the program's notebook and its first page's upper MLE
    const json* mle = FindById(frame, 1002);
    const auto f = BoxOf(frame);
    if (!notebook || !mle || !f) return;
    survey_.frame = *f;
    survey_.notebook = BoxOf(*notebook).value_or(Box{});
    survey_.mle = BoxOf(*mle).value_or(Box{});
    for (const json& page : (*notebook)["pages"])
      if (page["tabrect"].is_array()) {
        const json& r = page["tabrect"];
        survey_.tabCentre[page["status"]] = {r[0].get<int>() + r[2].get<int>() / 2,
                                             r[1].get<int>() + r[3].get<int>() / 2};
      }
    survey_.ok = survey_.tabCentre.count("Page 1") && survey_.tabCentre.count("Page 3");
  }

  static std::string Click(std::pair<int, int> at) {
    return "click " + std::to_string(at.first) + " " + std::to_string(at.second);
  }

  void startup(const Backend& b) {
    const auto outcomes = repeat(folvex(b, script("close.txt", {"close"})), runs_);
    const bool x11 = b.name == "x11";
    std::optional<double> floorWall, floorRss, floorServer;
    if (x11 && survey_.ok) {
      const auto floors = repeat(floorClient(b, false), runs_);
      floorWall = Summarise(Each(floors, [](const Outcome& o) { return o.wallS * 1e3; })).median;
      floorRss = Summarise(Each(floors, [](const Outcome& o) { return o.maxRssKb / 1024.0; })).median;
      floorServer = Summarise(Each(floors, [](const Outcome& o) { return o.serverCpuS * 1e3; })).median;
      table_.add("floor: bare XCB + MIT-SHM client, window of the frame's size", "ms",
                 Summarise(Each(floors, [](const Outcome& o) { return o.wallS * 1e3; })));
    }
    if (b.name == "wayland") {
      // Against the X11 backend's first frame: within half as long again.
      const auto x11Startup = startupMedianS_.find("x11");
      const std::optional<double> x11Ms =
          x11Startup == startupMedianS_.end() ? std::nullopt : std::optional<double>(x11Startup->second * 1e3);
      table_.add("start-up to first frame, then close (wayland; floor: x11)", "ms",
                 Summarise(Each(outcomes, [](const Outcome& o) { return o.wallS * 1e3; })),
                 x11Ms ? AtMost(*x11Ms * 1.5, "ms") : Goal{}, x11Ms);
      startupMedianS_[b.name] = Summarise(Each(outcomes, [](const Outcome& o) { return o.wallS; })).median;
      return;
    }
    table_.add("start-up to first frame, then close (" + b.name + ")", "ms",
               Summarise(Each(outcomes, [](const Outcome& o) { return o.wallS * 1e3; })),
               x11 ? AtMost(12, "ms", kStartupWhy) : AtMost(25, "ms"), floorWall);
    table_.add("CPU time of that run (" + b.name + ")", "ms",
               Summarise(Each(outcomes, [](const Outcome& o) { return o.cpuS * 1e3; })));
    if (x11)
      table_.add("X server CPU time for that run (x11)", "ms",
                 Summarise(Each(outcomes, [](const Outcome& o) { return o.serverCpuS * 1e3; })),
                 AtMost(3, "ms", kServerWhy), floorServer);
    table_.add(
        "peak RSS of that run (" + b.name + ")", "MiB",
        Summarise(Each(outcomes, [](const Outcome& o) { return static_cast<double>(o.maxRssKb) / 1024; })),
        AtMost(8, "MiB", x11 ? kRssWhyX11 : kRssWhyHeadless), floorRss);
    startupMedianS_[b.name] = Summarise(Each(outcomes, [](const Outcome& o) { return o.wallS; })).median;
  }

  // Runs `probe` (x_probe's arguments after the mode and pid) against `c` once it
  // shows, then ends it. Answers the times the probe printed.
  std::vector<double> probeWhile(Command c, const std::string& mode, const std::vector<int>& args,
                                 const fs::path& readyFile = {}) {
    std::vector<double> times;
    c.timeoutS = 600;
    c.whileRunning = [&](pid_t pid) {
      for (int i = 0; !readyFile.empty() && !fs::exists(readyFile) && i < 6000; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      Command probe;
      probe.argv = {(binDir_ / "bench" / "x_probe").string(), mode, std::to_string(pid)};
      for (int a : args) probe.argv.push_back(std::to_string(a));
      probe.env = c.env;
      const fs::path probeScratch = scratch_ / "probe";
      fs::create_directories(probeScratch);
      const Outcome o = Run(probe, probeScratch);
      if (o.exitCode == 0)
        times = Numbers(o.out);
      else
        std::cerr << "x_probe " << mode << " failed\n";
      kill(pid, SIGTERM);
    };
    if (!readyFile.empty()) fs::remove(readyFile);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    Run(c, scratch_);
    return times;
  }

  // Input to pixels at the X server: a click on a tab until the new page shows, and a
  // key typed into an MLE holding 50 000 characters until it shows; the floor client
  // answering the same input with a frame of its own beside them.
  void inputToPixels(const Backend& b) {
    if (!survey_.ok) {
      table_.note("input to pixels (x11)", "not measured: no tab positions in the dump");
      return;
    }
    constexpr int kClicks = 100, kKeys = 60;
    const Box& n = survey_.notebook;
    const Box& f = survey_.frame;
    const auto [ax, ay] = survey_.tabCentre["Page 1"];
    const auto [bx, by] = survey_.tabCentre["Page 3"];
    const int height = survey_.desktop.cy;
    const std::vector<double> floorClicks =
        probeWhile(floorClient(b, true), "clicks", {height, kClicks, f.x, f.y, f.cx, f.cy, ax, ay, bx, by});
    const std::vector<double> floorKeys =
        probeWhile(floorClient(b, true), "keys", {height, kKeys, f.x, f.y, f.cx, f.cy});
    const std::vector<double> clicks =
        probeWhile(folvex(b, script("stay.txt", {"wait 600000", "close"})), "clicks",
                   {height, kClicks, n.x, n.y, n.cx, n.cy, ax, ay, bx, by});
    table_.add("click on a tab to the new page's pixels at the X server (x11)", "ms", Summarise(clicks),
               AtMost(1, "ms", kClickWhy), Summarise(floorClicks).median);
    const Box& m = survey_.mle;
    const std::string inMle = Click({m.x + m.cx / 2, m.y + m.cy / 2});
    for (const bool prose : {true, false}) {
      const fs::path ready = scratch_ / "typed.json";
      const std::vector<double> keys = probeWhile(
          folvex(b, script("typed.txt",
                           {inMle, "type " + LongText(prose), "dump typed.json", "wait 600000", "close"})),
          "keys", {height, kKeys, m.x, m.y, m.cx, m.cy}, ready);
      table_.add(std::string("a key typed into an MLE of 50 000 characters ") +
                     (prose ? "of prose" : "with no space") + ", to its pixels (x11)",
                 "ms", Summarise(keys), AtMost(prose ? 0.5 : 1, "ms", kTypingWhy),
                 Summarise(floorKeys).median);
    }
  }

  // 1000 clicks alternating between the tabs of Page 1 and Page 3, per click.
  void pageTurn(const Backend& b) {
    constexpr int kClicks = 1000;
    if (!survey_.ok) {
      table_.note("page turn by a tab click (" + b.name + ")", "not measured: no tab positions in the dump");
      return;
    }
    std::vector<std::string> lines;
    for (int i = 0; i < kClicks; ++i) lines.push_back(Click(survey_.tabCentre[i % 2 ? "Page 1" : "Page 3"]));
    lines.push_back("close");
    const auto outcomes = repeat(folvex(b, script("turns.txt", lines)), std::max(3, runs_ / 4));
    const double base = startupMedianS_[b.name];
    table_.add("page turn by a tab click, until painted (" + b.name + ")", "ms/click",
               Summarise(Each(outcomes, [&](const Outcome& o) { return (o.wallS - base) * 1e3 / kClicks; })),
               AtMost(1, "ms"));
  }

  // CPU time and wake-ups over 5 s of waiting with nothing happening, read from the
  // running process at the start and the end of the span, which begins once the
  // caret's blinking has stopped (a few seconds after the last input).
  void idle(const Backend& b) {
    constexpr double kSettleS = 6, kSpanS = 5;
    Command c = folvex(
        b, script("idle.txt", {"wait " + std::to_string(int((kSettleS + kSpanS) * 1000 + 500)), "close"}));
    c.sampleAtS = {kSettleS, kSettleS + kSpanS};
    const auto outcomes = repeat(c, 3);
    auto span = [](const Outcome& o, auto field) {
      return o.samples.size() == 2 ? static_cast<double>(o.samples[1].*field - o.samples[0].*field) : -1.0;
    };
    table_.add(
        "idle CPU over 5 s once the caret stops blinking (" + b.name + ")", "ms CPU",
        Summarise(Each(outcomes, [&](const Outcome& o) { return span(o, &Outcome::Sample::cpuS) * 1e3; })),
        AtMost(1, "ms"));
    table_.add(
        "idle wake-ups over those 5 s (" + b.name + ")", "wake-ups",
        Summarise(Each(outcomes, [&](const Outcome& o) { return span(o, &Outcome::Sample::wakeups); })));
  }

  // N pages turned one by one: as fast as the program can (presenting at most once a
  // frame), and presenting every turn before the next as a program waiting for its
  // next event does. Memory per page from the peak RSS at 1 000 and 100 000 pages,
  // with the page windows and without (the notebook's own share).
  void notebookScale(const Backend& b) {
    const bool x11 = b.name == "x11";
    std::map<int, double> perPageUs, rssKb, bareRssKb;
    for (const bool presented : {false, true})
      for (int pages : {1000, 10000, 100000}) {
        if (pages > maxPages_ || (presented && pages == 10000)) continue;
        Command c = scaleCommand(b, pages, presented ? "--presented" : "");
        const int times = pages <= 1000 ? std::max(3, runs_ / 4) : presented ? 1 : 3;
        const auto outcomes = repeat(c, times);
        const std::string name = "notebook-scale N=" + std::to_string(pages) +
                                 (presented ? ", each turn presented" : "") + " (" + b.name + ")";
        if (outcomes.empty() || !outcomes.back().finished) {
          table_.note(name, "did not finish within " + std::to_string(c.timeoutS) + " s");
          continue;
        }
        const Stats perTurn = Summarise(
            Each(outcomes, [&](const Outcome& o) { return Field(o.out, "turns_s") / pages * 1e6; }));
        if (presented) {
          table_.add(name + ", per turn", "us", perTurn, x11 ? AtMost(100, "us", kPresentedWhy) : Goal{});
          continue;
        }
        const Stats total = Summarise(Each(outcomes, [](const Outcome& o) { return o.wallS; }));
        const Goal goal = pages == 1000     ? (x11 ? AtMost(0.12, "s") : Goal{"(0.12 s under Xvfb)"})
                          : pages == 100000 ? AtMost(5, "s")
                                            : Goal{};
        table_.add(name + ", whole process", "s", total, goal);
        table_.add(name + ", per turn", "us", perTurn);
        perPageUs[pages] = total.median / pages * 1e6;
        rssKb[pages] = Summarise(Each(outcomes, [](const Outcome& o) { return double(o.maxRssKb); })).median;
      }
    if (perPageUs.count(1000) && perPageUs.count(100000)) {
      const double ratio = perPageUs[100000] / perPageUs[1000];
      table_.add("notebook-scale per-page cost 100000 / 1000 (" + b.name + ")", "x", {ratio, ratio, ratio, 1},
                 AtMost(1.5, "x"));
    }
    if (rssKb.count(1000) && rssKb.count(100000) && !x11) {
      const double perPage = (rssKb[100000] - rssKb[1000]) / 99000;
      table_.add("memory per notebook page at 100 000 pages, with its 3 windows (" + b.name + ")", "KiB",
                 {perPage, perPage, perPage, 1}, AtMost(0.6, "KiB", kPageMemoryWhy));
      for (int pages : {1000, 100000}) {
        const auto outcomes = repeat(scaleCommand(b, pages, "--no-page-windows"), 1);
        if (!outcomes.empty() && outcomes.back().exitCode == 0)
          bareRssKb[pages] = double(outcomes.back().maxRssKb);
      }
      if (bareRssKb.size() == 2) {
        const double bare = (bareRssKb[100000] - bareRssKb[1000]) / 99000;
        table_.add("memory per notebook page at 100 000 pages, the notebook's own (" + b.name + ")", "KiB",
                   {bare, bare, bare, 1}, AtMost(0.6, "KiB"));
      }
    }
  }

  Command scaleCommand(const Backend& b, int pages, const std::string& option) {
    Command c;
    c.argv = {(binDir_ / "bench" / "notebook_scale").string(), std::to_string(pages)};
    if (!option.empty()) c.argv.push_back(option);
    c.env = b.env;
    c.env["PM_BACKEND"] = b.name;
    c.timeoutS = 600;
    return c;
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
    const auto scaled = [](std::vector<double> v, double by) {
      for (double& x : v) x *= by;
      return v;
    };
    table_.add("WinSendMsg to a window procedure (headless)", "M msg/s",
               Summarise(scaled(rate["BM_SendMsg"], 1e-6)), AtLeast(10, "M/s"));
    table_.add("WinPostMsg + WinGetMsg + WinDispatchMsg (headless)", "M msg/s",
               Summarise(scaled(rate["BM_PostGetDispatch"], 1e-6)), AtLeast(3, "M/s"));
    table_.add("full repaint of the desktop with the notebook", "ms",
               Summarise(scaled(time["BM_FullRepaint"], 1e-3)), AtMost(2, "ms"));
    // Two keys an iteration (one typed, one taken back), microseconds each.
    table_.add("a key typed into an MLE of 50 000 characters of prose, painted (headless)", "ms",
               Summarise(scaled(time["BM_TypeIntoProse"], 0.5e-3)), AtMost(0.5, "ms"));
    table_.add("the same with no space in the text (headless)", "ms",
               Summarise(scaled(time["BM_TypeIntoOneWord"], 0.5e-3)), AtMost(1, "ms"));
    table_.add("a caret or selection move in that prose, painted (headless)", "ms",
               Summarise(scaled(time["BM_CaretMovesIn50000"], 0.25e-3)));
  }

  // Where each miss is known to come from (measured with callgrind and perf).
  static constexpr const char* kStartupWhy = "loading the shared objects and the first paint";
  static constexpr const char* kServerWhy = "the copies of the frame's pixels to the server";
  static constexpr const char* kRssWhyHeadless =
      "the 3 MiB desktop surface that shots are taken from, and about 6 MiB of shared objects";
  static constexpr const char* kRssWhyX11 =
      "about 6 MiB of shared objects (cairo, pixman, fontconfig, freetype, xcb) and the frame's 0.7 MiB "
      "surface";
  static constexpr const char* kClickWhy = "the repaint of the page and its copy to the server";
  static constexpr const char* kTypingWhy = "the read-back: the floor answering a key takes about as long";
  static constexpr const char* kPresentedWhy =
      "a turn paints (35 us), then waits while the server copies the frame (20 us) and answers";
  static constexpr const char* kPageMemoryWhy = "the page's 3 windows take about 270 B of window record each";

  fs::path binDir_;
  int runs_;
  int maxPages_;
  fs::path scratch_;
  Table table_;
  Survey survey_;
  std::map<std::string, double> startupMedianS_;
};

int Usage() {
  std::cerr << "usage: process_bench --bin-dir BUILD_DIR [--runs N] [--no-x11] [--no-wayland] [--max-pages N]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path binDir;
  int runs = 20;
  int maxPages = 100000;
  bool x11 = true;
  bool wayland = true;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--no-x11") {
      x11 = false;
    } else if (arg == "--no-wayland") {
      wayland = false;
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
      backends.push_back({"x11", {{"DISPLAY", server->display()}, {"WAYLAND_DISPLAY", ""}}, server->pid()});
    else
      std::cerr << "Xvfb did not start: x11 figures left out\n";
  } else if (x11) {
    std::cerr << "no /usr/bin/Xvfb: x11 figures left out\n";
  }
  std::optional<Weston> compositor;
  if (wayland && fs::exists("/usr/bin/weston")) {
    compositor.emplace(scratch);
    if (!compositor->env().empty())
      backends.push_back({"wayland", compositor->env(), compositor->pid()});
    else
      std::cerr << "weston did not start: wayland figures left out\n";
  }
  Bench(binDir, runs, maxPages, scratch).all(backends);
  fs::remove_all(scratch);
  return 0;
}
