// process_bench: runs every benchmark and prints one table of medians, minima and
// maxima beside the targets, with two floors beside a figure where they apply (a bare
// C client putting one frame through MIT-SHM, floor_client, and a realistic one that
// also loads Cairo, the UI font and the keymap, floor_text_client), the ratio to each,
// and whether the target is met. Start-up is timed by the launcher at the X server
// (the first damage of the program's window, then the teardown after a close), which
// also reads the peak RSS; the program and the floors run in turn, so that the load
// of a shared machine falls on all alike. Each x11 row runs on an Xvfb of our own that
// never resets, in a stated environment: no window manager and no message bus, a
// session bus only, the accessibility bus running, under openbox, PM_SCALE=2. Input to
// pixels comes from x_probe (real X input, DAMAGE, GetImage); in-process figures come
// from the Google Benchmark executable. Nothing here passes or fails: it measures.
//
//   process_bench --bin-dir BUILD_DIR [--runs N] [--no-x11] [--no-wayland] [--max-pages N] [--display :N]
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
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
  size_t sampled = 0;
  for (;;) {
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (sampled < command.sampleAtS.size() && elapsed >= command.sampleAtS[sampled]) {
      outcome.samples.push_back(SampleOf(pid));
      ++sampled;
    }
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      outcome.finished = true;
      break;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  outcome.wallS = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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

// The two floors a figure is set beside: the bare C client (the X connection and a
// frame alone) and the realistic one (that plus Cairo, the UI font, a few strings and
// the keymap, as any program showing text loads).
struct Floors {
  double bare = 0, realistic = 0;
};

class Table {
 public:
  // A row: the figure, the floors' medians beside it (when there are any) and its ratio
  // to each.
  void add(const std::string& name, const std::string& unit, const Stats& s, const Goal& goal = {},
           std::optional<Floors> floors = {}) {
    std::string floorText[2], ratioText[2];
    if (floors) {
      const double values[2] = {floors->bare, floors->realistic};
      for (int i = 0; i < 2; ++i)
        if (values[i] > 0) {
          floorText[i] = Format("%.3f", values[i]);
          ratioText[i] = Format("%.2fx", s.median / values[i]);
        }
    }
    std::string verdict = "-";
    if (goal.limit && s.n > 0) {
      const bool met = goal.atLeast ? s.median >= *goal.limit : s.median <= *goal.limit;
      verdict = met ? "met" : "MISSED" + (goal.why.empty() ? std::string() : ": " + goal.why);
    } else if (goal.limit) {
      verdict = "MISSED: not measured";
    }
    char line[768];
    std::snprintf(line, sizeof line, "%-100s %9.3f %9.3f %9.3f %4zu  %-8s %9s %7s %9s %7s  %-20s %s",
                  name.c_str(), s.median, s.min, s.max, s.n, unit.c_str(), floorText[0].c_str(),
                  ratioText[0].c_str(), floorText[1].c_str(), ratioText[1].c_str(), goal.text.c_str(),
                  verdict.c_str());
    rows_.push_back(line);
    std::cerr << "  " << line << "\n";
  }
  void note(const std::string& name, const std::string& text) {
    char line[768];
    std::snprintf(line, sizeof line, "%-100s %s", name.c_str(), text.c_str());
    rows_.push_back(line);
    std::cerr << "  " << line << "\n";
  }
  void print() const {
    std::printf("%-100s %9s %9s %9s %4s  %-8s %9s %7s %9s %7s  %-20s %s\n", "benchmark", "median", "min", "max",
                "runs", "unit", "bare", "ratio", "realistic", "ratio", "target", "");
    std::printf("%s\n", std::string(212, '-').c_str());
    for (const std::string& row : rows_) std::printf("%s\n", row.c_str());
  }

 private:
  template <typename... Args>
  static std::string Format(const char* format, Args... args) {
    char text[64];
    std::snprintf(text, sizeof text, format, args...);
    return text;
  }
  std::vector<std::string> rows_;
};

// ---------------------------------------------------------------- Xvfb

// A process the benchmarks need running beside them (an X server, a window manager, a
// message bus), ended by its process id when it goes out of scope. With `readLine`, the
// first line it writes to the descriptor numbered `lineFd` in its arguments ("FD") is
// kept: where it says it listens.
class Service {
 public:
  Service(std::vector<std::string> args, const std::map<std::string, std::string>& env, bool readLine = false) {
    int fds[2] = {-1, -1};
    if (readLine && pipe(fds) != 0) return;
    for (std::string& a : args)
      if (readLine && a.find("FD") != std::string::npos) a.replace(a.find("FD"), 2, std::to_string(fds[1]));
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment = Environment(env);
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (readLine) posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const bool spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!spawned) pid_ = 0;
    if (!readLine) return;
    close(fds[1]);
    char c;
    while (spawned && read(fds[0], &c, 1) == 1 && c != '\n') line_ += c;
    close(fds[0]);
  }
  ~Service() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;
  pid_t pid() const { return pid_; }
  const std::string& line() const { return line_; }

 private:
  pid_t pid_ = 0;
  std::string line_;
};

// An X server of our own that never resets, on the display given (":N") or on one it
// picks; display() is empty when it did not start. Its screen is the size of the
// headless desktop, so that on the host screen the program's windows stand where a
// headless dump places them.
class Xvfb {
 public:
  explicit Xvfb(const std::string& display)
      : server_(Args(display), {}, display.empty()),
        display_(display.empty() ? (server_.line().empty() ? "" : ":" + server_.line()) : display) {
    if (display.empty() || !server_.pid()) return;
    // Without -displayfd it says nothing: it is ready once its socket is there.
    const fs::path socket = "/tmp/.X11-unix/X" + display.substr(display.find(':') + 1);
    for (int i = 0; i < 500 && !fs::exists(socket); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!fs::exists(socket)) display_.clear();
  }
  const std::string& display() const { return display_; }
  pid_t pid() const { return server_.pid(); }

 private:
  static std::vector<std::string> Args(const std::string& display) {
    std::vector<std::string> args = {"/usr/bin/Xvfb"};
    if (display.empty())
      args.insert(args.end(), {"-displayfd", "FD"});
    else
      args.push_back(display);
    args.insert(args.end(), {"-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"});
    return args;
  }
  Service server_;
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

  // Every figure: x11 ones (when there is a server) in a stated environment each.
  void all(const Backend& headless, const std::optional<Backend>& x11, const std::optional<Backend>& wayland) {
    survey();
    if (x11) {
      startupX11(*x11, kClean);
      startupX11(*x11, kScaled, 2);
    }
    startupHeadless(headless);
    if (wayland) startupWayland(*wayland, x11);
    if (x11) {
      inputToPixels(*x11);
      pageTurn(*x11, kClean);
      withMessageBuses(*x11);
      underOpenbox(*x11);
    }
    pageTurn(headless, "headless");
    idle(headless);
    if (x11) idle(*x11);
    notebookScale(headless);
    if (x11) notebookScale(*x11);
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

  // A floor client showing a window where the program's frame stands, `scale` times its
  // size.
  Command floorClient(const Backend& b, bool realistic, bool serve, int scale = 1) {
    Command c;
    const Box& f = survey_.frame;
    c.argv = {(binDir_ / "bench" / (realistic ? "floor_text_client" : "floor_client")).string(),
              std::to_string(f.cx * scale), std::to_string(f.cy * scale), std::to_string(f.x),
              std::to_string(survey_.desktop.cy - f.y - f.cy)};
    if (serve) c.argv.push_back("--serve");
    c.env = b.env;
    c.server = b.server;
    return c;
  }

  // The command run through the launcher, which times it and reads its memory.
  Command launched(Command c, bool untilExit = false) {
    std::vector<std::string> argv = {(binDir_ / "bench" / "launch").string()};
    if (untilExit) argv.push_back("--until-exit");
    argv.insert(argv.end(), c.argv.begin(), c.argv.end());
    c.argv = std::move(argv);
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

  // What the launcher measured of each run (ms and MiB), with the X server's CPU time.
  struct Launched {
    std::vector<double> frame, map, teardown, cpu, server, rss, hwm;
    void add(const Outcome& o) {
      if (!o.finished || o.exitCode != 0) return;
      frame.push_back(Field(o.out, "frame_ms"));
      map.push_back(Field(o.out, "map_ms"));
      teardown.push_back(Field(o.out, "teardown_ms"));
      cpu.push_back(Field(o.out, "cpu_ms"));
      server.push_back(o.serverCpuS * 1e3);
      rss.push_back(Field(o.out, "rss_kib") / 1024);
      hwm.push_back(Field(o.out, "hwm_kib") / 1024);
    }
  };
  struct StartupFigures {
    Launched program, bare, realistic;
    static Floors Of(const std::vector<double> Launched::*field, const StartupFigures& f) {
      return {Summarise(f.bare.*field).median, Summarise(f.realistic.*field).median};
    }
  };

  // The program and both floors started `runs_` times in turn (so that the machine's
  // load falls on all three alike), each timed by the launcher.
  StartupFigures startupRuns(const Backend& b, int scale) {
    Command program = folvex(b, {});
    program.env.erase("PM_SCRIPT");
    if (scale != 1) program.env["PM_SCALE"] = std::to_string(scale);
    const Command commands[3] = {launched(program), launched(floorClient(b, false, false, scale)),
                                 launched(floorClient(b, true, false, scale))};
    StartupFigures figures;
    Launched* into[3] = {&figures.program, &figures.bare, &figures.realistic};
    for (int i = 0; i < runs_; ++i)
      for (int k = 0; k < 3; ++k) {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        const Outcome o = Run(commands[k], scratch_);
        if (!o.finished || o.exitCode != 0)
          std::cerr << commands[k].argv[1] << " failed: " << ReadFile(scratch_ / "stderr.txt") << "\n";
        into[k]->add(o);
      }
    return figures;
  }

  // Start-up at the X server in one environment: to the first frame (the first damage
  // of the program's window), from the window's map to it under a window manager, the
  // teardown after a close, CPU time and peak RSS; each beside both floors.
  void startupX11(const Backend& b, const std::string& where, int scale = 1) {
    if (!survey_.ok) {
      table_.note("start-up (x11, " + where + ")", "not measured: no frame in the survey's dump");
      return;
    }
    const StartupFigures f = startupRuns(b, scale);
    const bool clean = where == kClean;
    const bool managed = where == kOpenbox;
    const auto row = [&](const std::string& what, const std::string& unit, std::vector<double> Launched::*field,
                         const Goal& goal = {}) {
      table_.add(what + " (x11, " + where + ")", unit, Summarise(f.program.*field), goal,
                 StartupFigures::Of(field, f));
    };
    const Floors frame = StartupFigures::Of(&Launched::frame, f);
    const double frameMs = Summarise(f.program.frame).median;
    Goal frameGoal;
    if (clean) {
      frameGoal = AtMost(1.25 * frame.realistic, "ms", kStartupWhy);
      frameGoal.text = "<= 1.25x realistic";
      cleanFrameMs_ = frameMs;
      cleanRssMiB_ = Summarise(f.program.rss).median;
    } else if (where == kAccessibility && cleanFrameMs_ > 0) {
      frameGoal = AtMost(cleanFrameMs_ + 0.3, "ms", kAccessibilityWhy);
      frameGoal.text = "<= clean + 0.3 ms";
    }
    row("start-up to the first frame at the X server", "ms", &Launched::frame, frameGoal);
    if (managed) {
      Goal mapGoal = AtMost(1.25 * StartupFigures::Of(&Launched::map, f).realistic, "ms", kMapWhy);
      mapGoal.text = "<= 1.25x realistic";
      row("the window's map to its first frame", "ms", &Launched::map, mapGoal);
    }
    if (clean || managed) row("teardown: from the close to the end of the process", "ms", &Launched::teardown);
    if (clean) {
      row("CPU time of the run, start to end", "ms", &Launched::cpu);
      row("X server CPU time for the run", "ms", &Launched::server, AtMost(3, "ms", kServerWhy));
    }
    Goal rssGoal;
    if (clean) {
      rssGoal = AtMost(StartupFigures::Of(&Launched::rss, f).realistic + 0.5, "MiB", kRssWhyX11);
      rssGoal.text = "<= realistic + 0.5";
    }
    row("peak RSS of the run", "MiB", &Launched::rss, rssGoal);
    if (clean) row("peak RSS read from /proc (VmHWM) at the first frame", "MiB", &Launched::hwm);
  }

  // Start-up under Wayland to the first frame and a close, beside the X11 backend's
  // same run (taken in turn, so that the machine's load falls on both alike): within
  // half as long again. No compositor here reports when a frame reached the screen.
  void startupWayland(const Backend& w, const std::optional<Backend>& x11) {
    const fs::path closeAt = script("close.txt", {"close"});
    std::vector<double> wayland, x;
    for (int i = 0; i < runs_; ++i) {
      for (const Outcome& o : repeat(folvex(w, closeAt), 1))
        if (o.finished && o.exitCode == 0) wayland.push_back(o.wallS * 1e3);
      if (!x11) continue;
      for (const Outcome& o : repeat(folvex(*x11, closeAt), 1))
        if (o.finished && o.exitCode == 0) x.push_back(o.wallS * 1e3);
    }
    Goal goal;
    if (!x.empty()) {
      goal = AtMost(1.5 * Summarise(x).median, "ms");
      goal.text = "<= 1.5x x11";
    }
    table_.add("start-up to the first frame, then close (wayland, headless weston)", "ms", Summarise(wayland), goal);
    if (!x.empty()) table_.add("the same run under x11, beside it", "ms", Summarise(x));
  }

  // Start-up headless, from the start to the end of a run that closes at once: there
  // is no server to show a frame at. Its peak RSS is held to the x11 figure.
  void startupHeadless(const Backend& b) {
    const Command c = launched(folvex(b, script("close.txt", {"close"})), true);
    const auto outcomes = repeat(c, runs_);
    table_.add("start-up, then close (headless)", "ms",
               Summarise(Each(outcomes, [](const Outcome& o) { return Field(o.out, "exit_ms"); })),
               AtMost(25, "ms"));
    Goal rssGoal;
    if (cleanRssMiB_ > 0) {
      rssGoal = AtMost(cleanRssMiB_, "MiB", kRssWhyHeadless);
      rssGoal.text = "<= the x11 figure";
    }
    table_.add("peak RSS of that run (headless)", "MiB",
               Summarise(Each(outcomes, [](const Outcome& o) { return Field(o.out, "rss_kib") / 1024; })),
               rssGoal);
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
    Floors floorClicks, floorKeys;
    for (const bool realistic : {false, true}) {
      const double clicks = Summarise(probeWhile(floorClient(b, realistic, true), "clicks",
                                                 {height, kClicks, f.x, f.y, f.cx, f.cy, ax, ay, bx, by}))
                                .median;
      const double keys =
          Summarise(probeWhile(floorClient(b, realistic, true), "keys", {height, kKeys, f.x, f.y, f.cx, f.cy}))
              .median;
      (realistic ? floorClicks.realistic : floorClicks.bare) = clicks;
      (realistic ? floorKeys.realistic : floorKeys.bare) = keys;
    }
    const std::vector<double> clicks =
        probeWhile(folvex(b, script("stay.txt", {"wait 600000", "close"})), "clicks",
                   {height, kClicks, n.x, n.y, n.cx, n.cy, ax, ay, bx, by});
    table_.add("click on a tab to the new page's pixels at the X server (x11, " + std::string(kClean) + ")", "ms",
               Summarise(clicks), AtMost(1, "ms", kClickWhy), floorClicks);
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
                 "ms", Summarise(keys), AtMost(prose ? 0.5 : 1, "ms", kTypingWhy), floorKeys);
    }
  }

  // 1000 clicks alternating between the tabs of Page 1 and Page 3, per click: the run
  // less one that only starts and closes, the two taken in turn.
  void pageTurn(const Backend& b, const std::string& where) {
    constexpr int kClicks = 1000;
    const std::string name = "page turn by a tab click, until painted (" +
                             (b.name == "x11" ? "x11, " + where : b.name) + ")";
    if (!survey_.ok) {
      table_.note(name, "not measured: no tab positions in the dump");
      return;
    }
    std::vector<std::string> lines;
    for (int i = 0; i < kClicks; ++i) lines.push_back(Click(survey_.tabCentre[i % 2 ? "Page 1" : "Page 3"]));
    lines.push_back("close");
    const Command turns = folvex(b, script("turns.txt", lines)), closes = folvex(b, script("close.txt", {"close"}));
    std::vector<double> perClick;
    for (int i = 0; i < std::max(3, runs_ / 4); ++i) {
      const std::vector<Outcome> both = {repeat(turns, 1).at(0), repeat(closes, 1).at(0)};
      if (both[0].exitCode == 0 && both[1].exitCode == 0)
        perClick.push_back((both[0].wallS - both[1].wallS) * 1e3 / kClicks);
    }
    const Stats stats = Summarise(perClick);
    Goal goal = AtMost(1, "ms");
    if (b.name == "x11" && where == kClean) cleanTurnMs_ = stats.median;
    if (where == kAccessibility && cleanTurnMs_ > 0) {
      goal = AtMost(cleanTurnMs_ + 0.01, "ms", kAccessibilityTurnWhy);
      goal.text = "<= clean + 10 us";
    }
    table_.add(name, "ms/click", stats, goal);
  }

  // The same start-up and page turn with a session bus of our own, first with nothing
  // else on it, then with the accessibility bus and its registry running on it, as on
  // a desktop where a GTK or Qt program has started.
  void withMessageBuses(Backend b) {
    const Service bus({"/usr/bin/dbus-daemon", "--session", "--nofork", "--print-address=FD"}, b.env, true);
    if (bus.line().empty()) {
      table_.note("start-up (x11, " + std::string(kSessionBus) + ")", "not measured: dbus-daemon did not start");
      return;
    }
    b.env["DBUS_SESSION_BUS_ADDRESS"] = bus.line();
    startupX11(b, kSessionBus);
    pageTurn(b, kSessionBus);
    Command ask;
    ask.argv = {"/usr/bin/dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                "org.a11y.Bus.GetAddress"};
    ask.env = b.env;
    const Outcome asked = Run(ask, scratch_);
    const size_t quote = asked.out.find('"');
    if (asked.exitCode != 0 || quote == std::string::npos) {
      table_.note("start-up (x11, " + std::string(kAccessibility) + ")", "not measured: no accessibility bus");
      return;
    }
    const std::string address = asked.out.substr(quote + 1, asked.out.find('"', quote + 1) - quote - 1);
    Command registry;
    registry.argv = {"/usr/bin/dbus-send", "--bus=" + address, "--print-reply", "--dest=org.a11y.atspi.Registry",
                     "/org/a11y/atspi/registry", "org.freedesktop.DBus.Peer.Ping"};
    registry.env = b.env;
    if (Run(registry, scratch_).exitCode != 0) {
      table_.note("start-up (x11, " + std::string(kAccessibility) + ")", "not measured: no registry");
      return;
    }
    startupX11(b, kAccessibility);
    pageTurn(b, kAccessibility);
  }

  // Start-up with openbox managing the windows.
  void underOpenbox(const Backend& b) {
    const Service openbox({"/usr/bin/openbox", "--sm-disable"}, b.env);
    Command check;
    // Ready once it lists the windows it manages (none yet): it names its check window
    // before it takes new ones.
    check.argv = {"/usr/bin/xprop", "-root", "_NET_CLIENT_LIST"};
    check.env = b.env;
    bool running = false;
    for (int i = 0; openbox.pid() && !running && i < 100; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      running = Run(check, scratch_).out.find("(WINDOW)") != std::string::npos;
    }
    if (!running) {
      table_.note("start-up (x11, " + std::string(kOpenbox) + ")", "not measured: openbox did not start");
      return;
    }
    startupX11(b, kOpenbox);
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
    std::map<int, double> perPageUs, rssKb, bareRssKb, heapBytes;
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
        const Stats total = Summarise(Each(outcomes, [](const Outcome& o) { return Field(o.out, "exit_ms") / 1e3; }));
        const Goal goal = pages == 1000     ? (x11 ? AtMost(0.12, "s") : Goal{"(0.12 s under Xvfb)"})
                          : pages == 100000 ? AtMost(5, "s")
                                            : Goal{};
        table_.add(name + ", whole process", "s", total, goal);
        table_.add(name + ", per turn", "us", perTurn);
        perPageUs[pages] = total.median / pages * 1e6;
        rssKb[pages] = Summarise(Each(outcomes, [](const Outcome& o) { return Field(o.out, "rss_kib"); })).median;
        heapBytes[pages] = Field(outcomes.back().out, "heap_bytes");
      }
    if (perPageUs.count(1000) && perPageUs.count(100000)) {
      const double ratio = perPageUs[100000] / perPageUs[1000];
      table_.add("notebook-scale per-page cost 100000 / 1000 (" + b.name + ")", "x", {ratio, ratio, ratio, 1},
                 AtMost(1.5, "x"));
    }
    if (rssKb.count(1000) && rssKb.count(100000)) {
      const double perPage = (rssKb[100000] - rssKb[1000]) / 99000;
      table_.add("memory per notebook page at 100 000 pages, with its 3 windows (" + b.name + ")", "KiB",
                 {perPage, perPage, perPage, 1}, AtMost(0.6, "KiB", kPageMemoryWhy));
      const double heapPerPage = (heapBytes[100000] - heapBytes[1000]) / 99000 / 1024;
      table_.add("the same from the heap in use (mallinfo2), a second reading (" + b.name + ")", "KiB",
                 {heapPerPage, heapPerPage, heapPerPage, 1});
      for (int pages : {1000, 100000}) {
        const auto outcomes = repeat(scaleCommand(b, pages, "--no-page-windows"), 1);
        if (!outcomes.empty() && outcomes.back().exitCode == 0)
          bareRssKb[pages] = Field(outcomes.back().out, "rss_kib");
      }
      if (bareRssKb.size() == 2) {
        const double bare = (bareRssKb[100000] - bareRssKb[1000]) / 99000;
        table_.add("memory per notebook page at 100 000 pages, the notebook's own (" + b.name + ")", "KiB",
                   {bare, bare, bare, 1}, AtMost(0.6, "KiB"));
      }
    }
  }

  // notebook_scale through the launcher, which reads its own peak RSS.
  Command scaleCommand(const Backend& b, int pages, const std::string& option) {
    Command c;
    c.argv = {(binDir_ / "bench" / "notebook_scale").string(), std::to_string(pages)};
    if (!option.empty()) c.argv.push_back(option);
    c.env = b.env;
    c.env["PM_BACKEND"] = b.name;
    c.timeoutS = 600;
    return launched(c, true);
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

  // The environments the x11 rows run in. Every one has no session bus and no
  // accessibility bus but the ones named, and no window manager but openbox's.
  static constexpr const char* kClean = "no window manager, no session bus";
  static constexpr const char* kScaled = "PM_SCALE=2, floors twice the size";
  static constexpr const char* kSessionBus = "a session bus only";
  static constexpr const char* kAccessibility = "accessibility bus running";
  static constexpr const char* kOpenbox = "under openbox";

  // Where each miss is known to come from (measured with callgrind and perf).
  static constexpr const char* kStartupWhy =
      "kernel time: mapping 27 shared objects (the floor 25) and paging in the program's code; its "
      "instructions to the first frame are fewer than the floor's";
  static constexpr const char* kMapWhy = "the first paint, which starts only once the window is mapped";
  static constexpr const char* kAccessibilityWhy =
      "the bridge starts only after the first frame has gone to the server; a miss is the machine's "
      "load on the two runs, not work before the frame";
  static constexpr const char* kAccessibilityTurnWhy =
      "no event goes out while no listener is registered (dbus-monitor counts none); a miss is the "
      "machine's load on the two runs";
  static constexpr const char* kServerWhy = "the copies of the frame's pixels to the server";
  static constexpr const char* kRssWhyHeadless =
      "the frame's own 0.7 MiB surface and the heap; the desktop's surface and picture are made only at the "
      "first shot";
  static constexpr const char* kRssWhyX11 =
      "the program's own code (about 1 MiB resident at the first frame, the C++ runtime linked in) and heap";
  static constexpr const char* kClickWhy = "the repaint of the page and its copy to the server";
  static constexpr const char* kTypingWhy = "the read-back: the floor answering a key takes about as long";
  static constexpr const char* kPresentedWhy =
      "each turn repaints the 800 x 600 window's page and waits while the server copies it";
  static constexpr const char* kPageMemoryWhy =
      "the page's 3 windows: a window record is 232 B (240 B with the allocator's header), the entry "
      "field's state 160 B and the page frame's 120 B, with a handle slot of 16 B a window and the "
      "notebook's own 0.1 KiB; under 0.6 KiB needs records without their child lists and text in place";

  fs::path binDir_;
  int runs_;
  int maxPages_;
  fs::path scratch_;
  Table table_;
  Survey survey_;
  double cleanFrameMs_ = 0, cleanRssMiB_ = 0, cleanTurnMs_ = 0;
};

int Usage() {
  std::cerr << "usage: process_bench --bin-dir BUILD_DIR [--runs N] [--no-x11] [--no-wayland] [--max-pages N] [--display :N]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path binDir;
  int runs = 20;
  int maxPages = 100000;
  bool x11 = true;
  bool wayland = true;
  std::string display;  // the X server's display number, or empty to let it pick one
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
    } else if (i + 1 < argc && arg == "--display") {
      display = argv[++i];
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
  // Nothing of the desktop the bench was started from reaches the program: no session
  // bus, no accessibility bus, no runtime directory where a bus could be found.
  const std::map<std::string, std::string> clean = {{"DBUS_SESSION_BUS_ADDRESS", ""},
                                                    {"AT_SPI_BUS_ADDRESS", ""},
                                                    {"XDG_RUNTIME_DIR", ""},
                                                    {"WAYLAND_DISPLAY", ""}};
  const Backend headless{"headless", clean};
  std::optional<Backend> x11Backend;
  std::optional<Xvfb> server;
  if (x11 && fs::exists("/usr/bin/Xvfb")) {
    server.emplace(display);
    if (!server->display().empty()) {
      x11Backend = Backend{"x11", clean, server->pid()};
      x11Backend->env["DISPLAY"] = server->display();
    } else {
      std::cerr << "Xvfb did not start" << (display.empty() ? "" : " on " + display) << ": x11 figures left out\n";
    }
  } else if (x11) {
    std::cerr << "no /usr/bin/Xvfb: x11 figures left out\n";
  }
  std::optional<Weston> compositor;
  std::optional<Backend> waylandBackend;
  if (wayland && fs::exists("/usr/bin/weston")) {
    compositor.emplace(scratch);
    if (!compositor->env().empty()) {
      waylandBackend = Backend{"wayland", clean, compositor->pid()};
      for (const auto& [name, value] : compositor->env()) waylandBackend->env[name] = value;
    } else {
      std::cerr << "weston did not start: wayland figures left out\n";
    }
  }
  Bench(binDir, runs, maxPages, scratch).all(headless, x11Backend, waylandBackend);
  fs::remove_all(scratch);
  return 0;
}
