/*
 * Runs a weston compositor as a child process in a temporary runtime folder and gives tests a way
 * to act as its clients. The constructor writes the configuration, forks the compositor and probes
 * it with a client until one gets an answer; only then does ok_ turn true. run and output wrap a
 * shell command in the variables from clientEnv, and screenshot is built on run. The
 * configuration, log, socket and pictures share the runtime folder, which the destructor removes
 * once the process has gone.
 */
#include "support/weston.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace test {

namespace {
constexpr const char* kSocket = "wayland-test";
constexpr int kStartTimeoutMs = 30000;  // a loaded two-core machine takes seconds
}  // namespace

Weston::Weston(const Options& options) {
  std::string dir = (std::filesystem::temp_directory_path() / "folvex-weston-XXXXXX").string();
  // mkdtemp fills in the X's in place, so it needs a writable string. When it fails, pid_ and
  // runtimeDir_ keep their defaults and the destructor has nothing to stop or remove.
  if (!mkdtemp(dir.data())) return;
  runtimeDir_ = dir;
  // Windows appear at once, without the shell's fade and zoom, so that a screenshot shows them as drawn.
  const std::string config = runtimeDir_ + "/weston.ini";
  if (FILE* ini = std::fopen(config.c_str(), "w")) {
    std::fputs("[shell]\nanimation=none\nclose-animation=none\nstartup-animation=none\nfocus-animation=none\n", ini);
    std::fclose(ini);
  }
  std::vector<std::string> args{"weston",
                                "--socket=" + std::string(kSocket),
                                "--use-pixman",
                                "--idle-time=0",
                                "--debug",
                                "--config=" + config,
                                "--width=" + std::to_string(options.width),
                                "--height=" + std::to_string(options.height),
                                "--scale=" + std::to_string(options.scale),
                                "--log=" + runtimeDir_ + "/weston.log"};
  args.push_back(options.xDisplay.empty() ? "--backend=headless-backend.so" : "--backend=x11-backend.so");
  pid_ = fork();
  // The child either turns into weston or leaves through _exit; it never returns into the test's
  // code.
  if (pid_ == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    setenv("XDG_RUNTIME_DIR", runtimeDir_.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("WAYLAND_SOCKET");
    if (options.xDisplay.empty())
      unsetenv("DISPLAY");
    else
      setenv("DISPLAY", options.xDisplay.c_str(), 1);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp("weston", argv.data());
    _exit(127);
  }
  const auto socket = std::filesystem::path(runtimeDir_) / kSocket;
  // A failed fork leaves pid_ at -1, so the loop body is then never entered and ok_ stays false.
  for (const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
       pid_ > 0 && std::chrono::steady_clock::now() < until;) {
    // The socket may be there before weston answers on it: a client's roundtrip tells.
    if (std::filesystem::exists(socket) && run("weston-info") == 0) {
      ok_ = true;
      break;
    }
    // With WNOHANG this answers 0 while weston runs and its pid once it has exited. That also
    // reaps it, so pid_ is reset to keep the destructor from signalling a number that may since
    // belong to another process.
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The desktop shell paints its background and panel a moment after the socket opens.
  if (ok_) std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

Weston::~Weston() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    // Waiting here means weston has stopped writing to the folder before it is removed.
    waitpid(pid_, nullptr, 0);
  }
  if (!runtimeDir_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(runtimeDir_, ignored);
  }
}

std::string Weston::clientEnv() const {
  return "XDG_RUNTIME_DIR=" + runtimeDir_ + " WAYLAND_DISPLAY=" + kSocket + " ";
}

std::vector<std::string> Weston::env() const {
  return {"XDG_RUNTIME_DIR=" + runtimeDir_, std::string("WAYLAND_DISPLAY=") + kSocket};
}

int Weston::run(const std::string& command) const {
  // The inner sh puts a compound command such as "cd x && y" under the variables as a whole. The
  // command stands between single quotes, so it must not contain one.
  const int status = std::system(("env " + clientEnv() + "sh -c '" + command + "' >/dev/null 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Weston::output(const std::string& command) const {
  FILE* pipe = popen(("env " + clientEnv() + "sh -c '" + command + "' 2>/dev/null").c_str(), "r");
  if (!pipe) return "";
  std::string text;
  std::array<char, 4096> chunk;
  while (const size_t n = fread(chunk.data(), 1, chunk.size(), pipe)) text.append(chunk.data(), n);
  // The pipe has been read to its end by now, so the command cannot be stuck writing to it while
  // pclose waits.
  const int status = pclose(pipe);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text : "";
}

bool Weston::screenshot(const std::string& path) const {
  // The screenshooter writes wayland-screenshot-<time>.png where it runs.
  const auto dir = std::filesystem::path(runtimeDir_) / "shots";
  std::error_code ignored;
  // Emptying the folder leaves the new picture as the only .png the search below can find.
  std::filesystem::remove_all(dir, ignored);
  std::filesystem::create_directory(dir);
  if (run("cd " + dir.string() + " && weston-screenshooter") != 0) return false;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".png") continue;
    // The runtime folder may be on another file system than `path` (a tmpfs /tmp), where
    // a rename cannot go: then the picture is copied.
    std::filesystem::rename(entry.path(), path, ignored);
    if (ignored) {
      ignored.clear();
      std::filesystem::copy_file(entry.path(), path, std::filesystem::copy_options::overwrite_existing, ignored);
    }
    return !ignored;
  }
  // The screenshooter reported success but left no .png.
  return false;
}

}  // namespace test
