// What the program does when its harness settings point at things that are not what
// they should be: devices, FIFOs, endless or enormous files, full disks, misspellings.
// Each case must end in bounded time with one line naming the setting and the reason,
// a non-zero status, and nothing damaged.
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/run.h"

namespace {

namespace fs = std::filesystem;

// Substitutes every occurrence, searching from the start each time, so a folder path that itself
// contained the placeholder would never let the loop end. For dir "/t/a", "dump {dir}" becomes
// "dump /t/a"; text without the placeholder comes back unchanged.
std::string Replaced(std::string text, const std::string& dir) {
  for (size_t at; (at = text.find("{dir}")) != std::string::npos;) text.replace(at, 5, dir);
  return text;
}

// One row of the table: the test substitutes the folder into env, script and firstLine just before
// use, because the folder does not exist when the table is built.
struct HostileCase {
  const char* name;
  std::vector<std::string> env;     // {dir} stands for the run's folder
  std::vector<std::string> script;  // the lines of {dir}/script.txt
  // Called once the folder exists and before the program starts; null where the case needs no file
  // made beforehand.
  std::function<void(const std::string& dir)> prepare;
  const char* firstLine;  // what standard error starts with, {dir} as above
};

// The numbers in the expected lines follow from the rows: the 3 MiB line is the second of its
// script, hence ":2:", and 70000 exceeds the upper bound 32767 while the other coordinates of that
// drag are in range.
const HostileCase kCases[] = {
    {"ScriptIsAFifo",
     {"PM_SCRIPT={dir}/fifo"},
     {},
     [](const std::string& dir) { mkfifo((dir + "/fifo").c_str(), 0644); },
     "PM_SCRIPT '{dir}/fifo': the script is not a regular file\n"},
    {"ScriptIsADevice",
     {"PM_SCRIPT=/dev/zero"},
     {},
     nullptr,
     "PM_SCRIPT '/dev/zero': the script is not a regular file\n"},
    {"ScriptIsTooLarge",
     {"PM_SCRIPT={dir}/big.txt"},
     {},
     [](const std::string& dir) {
       // The comma expression first creates the file, since resize_file needs an existing one,
       // then yields its path. 17 << 20 is 17825792 bytes, just over the limit of 16777216, and
       // nothing has to be written to reach that size.
       fs::resize_file((std::ofstream(dir + "/big.txt"), dir + "/big.txt"), 17 << 20);
     },
     "PM_SCRIPT '{dir}/big.txt': the script is larger than 16 MiB\n"},
    {"LineIsTooLong",
     {},
     {"click 1 1", "type " + std::string(3 << 20, 'x')},
     nullptr,
     "PM_SCRIPT '{dir}/script.txt':2: the line is longer than 1 MiB\n"},
    {"CoordinateOutOfRange",
     {},
     {"click 10 10", "drag 0 0 70000 5"},
     nullptr,
     "PM_SCRIPT '{dir}/script.txt':2: drag: '70000' is outside -32768..32767\n"},
    {"DumpOnAFullDevice",
     {},
     {"dump /dev/full"},
     nullptr,
     "PM_SCRIPT '{dir}/script.txt':1: cannot write '/dev/full': No space left on device\n"},
    {"ShotOnAFullDevice",
     {},
     {"shot /dev/full"},
     nullptr,
     "PM_SCRIPT '{dir}/script.txt':1: cannot write '/dev/full': No space left on device\n"},
    {"DumpIntoAFolder",
     {},
     {"dump {dir}"},
     nullptr,
     "PM_SCRIPT '{dir}/script.txt':1: cannot write '{dir}': Is a directory\n"},
    {"TraceOnAFullDevice",
     {"PM_TRACE=/dev/full"},
     {},
     nullptr,
     "PM_TRACE '/dev/full': cannot write the trace: No space left on device\n"},
    {"TraceIsAFifoNobodyReads",
     {"PM_TRACE={dir}/fifo"},
     {},
     [](const std::string& dir) { mkfifo((dir + "/fifo").c_str(), 0644); },
     "PM_TRACE '{dir}/fifo': cannot be opened for writing: No such device or address\n"},
    {"RecordingIsAFifoNobodyReads",
     {"PM_RECORD={dir}/fifo"},
     {},
     [](const std::string& dir) { mkfifo((dir + "/fifo").c_str(), 0644); },
     "PM_RECORD '{dir}/fifo': cannot be opened for writing: No such device or address\n"},
    {"UnknownFaultTarget",
     {"PM_FAULTS=WinGetPS@2;WinCreatWindow"},
     {},
     nullptr,
     "PM_FAULTS: unknown target 'WinCreatWindow': neither an os2.h function nor a message\n"},
    {"ControlCharactersInTheBackend",
     {"PM_BACKEND=x\x1b[2J\n"},
     {},
     nullptr,
     "PM_BACKEND 'x\\x1B[2J\\x0A': use x11, wayland or headless\n"},
};

// GoogleTest finds this by its name and the argument's type; without it a failing case would be
// shown as raw bytes of the struct.
void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }

class HostileSettings : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileSettings, EndWithOneLineAndAFailingStatus) {
  const HostileCase& c = GetParam();
  const std::string dir = test::FreshDir(std::string("Hostile") + c.name);
  // A row with nullptr gives an empty std::function, and calling that would throw
  // std::bad_function_call.
  if (c.prepare) c.prepare(dir);
  test::RunOptions options;
  options.dir = dir;
  // This bound turns a program that blocks on a FIFO or reads /dev/zero endlessly into a failure
  // instead of a hung suite.
  options.timeoutSeconds = 20;
  for (const std::string& line : c.script) options.script.push_back(Replaced(line, dir));
  for (const std::string& e : c.env) options.env.push_back(Replaced(e, dir));
  const test::RunResult run = test::Run(options);
  EXPECT_GT(run.exitCode, 0) << "killed after the time limit, or ended as a success";
  const std::string expected = Replaced(c.firstLine, dir);
  // Only the beginning is compared, so further output may follow; if standard error is shorter
  // than expected, substr returns all of it and the comparison fails.
  EXPECT_EQ(run.stderrText.substr(0, expected.size()), expected) << run.stderrText;
  // Looks for ".json." with the second dot, so a name with something appended after the extension
  // fails while a finished "x.json" passes.
  for (const auto& entry : fs::directory_iterator(dir))
    EXPECT_EQ(entry.path().filename().string().find(".json."), std::string::npos)
        << "left behind: " << entry.path();
}

// The row's name becomes the end of the test's name, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Settings, HostileSettings, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A small file system that fills up during the run: the trace keeps whole lines, and a
// dump that does not fit leaves the earlier file as it was and no temporary file.
class FullDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::FreshDir("FullDisk");
    disk_ = dir_ + "/disk";
    fs::create_directory(disk_);
    // Mounting needs privileges. A skip here keeps the test body from running, but TearDown still
    // runs, which is why mounted_ is set only after success.
    if (mount("tmpfs", disk_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=16k") != 0)
      GTEST_SKIP() << "cannot mount a small tmpfs here";
    mounted_ = true;
  }
  void TearDown() override {
    if (mounted_) umount(disk_.c_str());
  }
  std::string dir_, disk_;
  bool mounted_ = false;
};

TEST_F(FullDisk, TraceStopsTheRunWithWholeLinesOnly) {
  // With 4 KiB pages the 16 KiB disk has four; the filler takes three and leaves one for the
  // trace. The temporary stream closes at the end of the statement, so the space is taken before
  // the run starts.
  std::ofstream(disk_ + "/filler", std::ios::binary) << std::string(12 << 10, 'f');
  test::RunOptions options;
  // The run's folder lies outside the small disk, so the script file takes none of its space.
  options.dir = dir_;
  options.timeoutSeconds = 20;
  options.env = {"PM_TRACE=" + disk_ + "/trace.jsonl"};
  options.script = {"click 200 200", "click 100 100", "key Tab", "key Tab", "type hello", "click 300 300"};
  const test::RunResult run = test::Run(options);
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.stderrText,
            "PM_TRACE '" + disk_ + "/trace.jsonl': cannot write the trace: No space left on device\n");
  std::ifstream trace(disk_ + "/trace.jsonl", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(trace)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  std::istringstream lines(text);
  // With exceptions turned off, parse returns a discarded value for a broken line, so a line cut
  // short is reported with its text.
  for (std::string line; std::getline(lines, line);)
    EXPECT_FALSE(nlohmann::json::parse(line, nullptr, false).is_discarded()) << line;
}

TEST_F(FullDisk, ADumpThatDoesNotFitLeavesTheOldFile) {
  std::ofstream(disk_ + "/shot.png") << "old";
  // The old file's three bytes occupy one 4 KiB page and the 10 KiB filler three, so no page is
  // left for new data.
  std::ofstream(disk_ + "/filler", std::ios::binary) << std::string(10 << 10, 'f');
  test::RunOptions options;
  options.dir = dir_;
  options.timeoutSeconds = 20;
  options.script = {"shot " + disk_ + "/shot.png"};
  const test::RunResult run = test::Run(options);
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.stderrText, "PM_SCRIPT '" + dir_ + "/script.txt':1: cannot write '" + disk_ +
                                "/shot.png': No space left on device\n");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(disk_)) names.push_back(entry.path().filename().string());
  // Directory iteration has no defined order, so the names are sorted before comparing.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"filler", "shot.png"}));
  std::ifstream old(disk_ + "/shot.png");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "old");
}

// With no font anywhere every text would be invisible: the program must not start.
// The fonts are hidden by a private mount namespace over the font folder, which leaves
// the real one alone, and fontconfig is given a configuration without fonts.
TEST(NoFonts, StartUpFailsNamingWhatWasSearched) {
  if (std::system("unshare --mount true 2>/dev/null") != 0) GTEST_SKIP() << "no private mount namespace here";
  const std::string dir = test::FreshDir("NoFonts");
  std::ofstream(dir + "/fonts.conf") << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
  // The wrapper hides the fonts, then replaces itself with the program, which the inner shell
  // receives as $0. Each exec keeps the same process, so the exit status seen is the program's
  // own, and && keeps it from starting if the mount failed.
  std::ofstream(dir + "/without-fonts") << "#!/bin/sh\nexec unshare --mount sh -c "
                                           "'mount -t tmpfs none /usr/share/fonts && exec \"$0\"' '"
                                        << FOLVEX_EXE << "'\n";
  // The file was created without execute permission, and the run starts it directly.
  fs::permissions(dir + "/without-fonts", fs::perms::owner_all);
  test::RunOptions options;
  options.dir = dir;
  options.exe = dir + "/without-fonts";
  options.env = {"FONTCONFIG_FILE=" + dir + "/fonts.conf"};
  options.timeoutSeconds = 20;
  const test::RunResult run = test::Run(options);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(
      run.stderrText,
      "No usable font: looked for Liberation Sans "
      "(/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf, then fontconfig), DejaVu Sans "
      "(/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf, then fontconfig), then any sans-serif font "
      "fontconfig knows\nWinInitialize failed!");
  // The start-up has to stop before a message queue is requested, not merely report the error and
  // carry on.
  EXPECT_TRUE(run.calls("WinCreateMsgQueue").empty());
}

}  // namespace
