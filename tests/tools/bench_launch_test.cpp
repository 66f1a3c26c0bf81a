// The benchmarks' launcher: its figures are the program's own. The peak RSS it reads
// is not the parent's carried over, and it finds the first frame at the X server, and
// says so when there is none.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/run.h"
#include "support/xvfb.h"

extern char** environ;

namespace {

struct Launched {
  int status = -1;
  std::string out;
};

// Runs the launcher with `args` (and DISPLAY, when given), spawned from this process
// as the bench driver spawns it, and reads what it prints.
Launched Launch(const std::vector<std::string>& args, const std::string& display = "") {
  std::vector<std::string> argv = {LAUNCH_EXE};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> argp;
  for (std::string& a : argv) argp.push_back(a.data());
  argp.push_back(nullptr);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "DISPLAY=", 8) != 0) env.push_back(*e);
  if (!display.empty()) env.push_back("DISPLAY=" + display);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  int fds[2];
  if (pipe(fds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  Launched result;
  char buffer[256];
  for (ssize_t n; spawned == 0 && (n = read(fds[0], buffer, sizeof buffer)) > 0;) result.out.append(buffer, n);
  close(fds[0]);
  if (spawned == 0) waitpid(pid, &result.status, 0);
  return result;
}

double Field(const std::string& out, const std::string& name) {
  const size_t at = out.find(name + "=");
  return at == std::string::npos ? -1 : std::atof(out.c_str() + at + name.size() + 1);
}

TEST(BenchLaunch, ThePeakMemoryIsTheChildsEvenFromALargeParent) {
  // 64 MiB resident here: a child spawned straight from this process would report at
  // least that much as its own peak.
  std::vector<char> ballast(64 << 20, 1);
  const Launched run = Launch({"--until-exit", "/bin/true"});
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_GT(Field(run.out, "rss_kib"), 0) << run.out;
  EXPECT_LT(Field(run.out, "rss_kib"), 8 * 1024) << run.out;
  EXPECT_EQ(ballast[12345], 1);
}

TEST(BenchLaunch, TimesTheFirstFrameAndTheTeardown) {
  if (!test::HaveProgram("Xvfb")) GTEST_SKIP() << "no Xvfb";
  test::Xvfb server;
  ASSERT_FALSE(server.display().empty());
  const Launched run = Launch({FLOOR_EXE, "200", "100", "10", "10"}, server.display());
  ASSERT_EQ(run.status, 0) << run.out;
  const double frame = Field(run.out, "frame_ms"), map = Field(run.out, "map_ms");
  EXPECT_GT(frame, 0) << run.out;
  EXPECT_GE(map, 0) << run.out;
  EXPECT_LE(map, frame) << run.out;
  EXPECT_GE(Field(run.out, "teardown_ms"), 0) << run.out;
  EXPECT_GT(Field(run.out, "rss_kib"), 0) << run.out;
}

TEST(BenchLaunch, AProgramThatShowsNothingIsAFailure) {
  if (!test::HaveProgram("Xvfb")) GTEST_SKIP() << "no Xvfb";
  test::Xvfb server;
  ASSERT_FALSE(server.display().empty());
  const Launched run = Launch({"/bin/true"}, server.display());
  EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 1) << run.status;
  EXPECT_EQ(run.out, "launch: the program showed no frame\n");
}

}  // namespace
