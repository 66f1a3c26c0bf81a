// A private weston 10 for end-to-end tests of the Wayland backend: its socket in a
// runtime folder of the test's own, the pixman renderer, never locking itself, and its
// screenshooter open (--debug). Headless, or nested in an X server (whose input,
// driven with xdotool, becomes the seat's).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace test {

class Weston {
 public:
  struct Options {
    int width = 1024, height = 768;
    int scale = 1;
    std::string xDisplay;  // nested in this X server (":N"); headless when empty
  };
  explicit Weston(const Options& options);
  ~Weston();
  Weston(const Weston&) = delete;
  Weston& operator=(const Weston&) = delete;

  // Whether it came up and made its socket.
  bool ok() const { return ok_; }
  const std::string& runtimeDir() const { return runtimeDir_; }
  // What a client needs to reach it, for test::RunOptions::env.
  std::vector<std::string> env() const;
  // Runs a shell command as its client, its output discarded; answers its exit status.
  int run(const std::string& command) const;
  // The same, answering what the command printed (empty when it failed).
  std::string output(const std::string& command) const;
  // The whole output as weston-screenshooter takes it, written to `path`; false when it fails.
  bool screenshot(const std::string& path) const;

 private:
  std::string clientEnv() const;
  pid_t pid_ = -1;
  std::string runtimeDir_;
  bool ok_ = false;
};

}  // namespace test
