// The resource compiler: its statements, expressions and errors, on scripts held in
// memory, on files run through the real preprocessor, and through the executable.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compiler.h"
#include "output.h"
#include "support/case_names.h"
#include "support/run.h"

// Checks the resource compiler at three depths. Most tests hand script text with in-memory files
// to the compiler library and compare its dump, raw bytes or error text. The RcFiles fixture
// writes scripts to disk and lets the library run the preprocessor on them, and RunRc starts the
// built executable to check exit codes, messages and what happens to the output path. The expected
// texts are exact, so a change in dump format, message wording or a default style shows up here.
// Tests share no state but the constants; those that need disk take a folder by name and pass it
// to the helpers.
extern char** environ;

namespace {

namespace fs = std::filesystem;

const std::string kPlatformInclude = std::string(SOURCE_DIR) + "/platform/include";
// The real script of the program, so the resource list and lengths expected from its dump have to
// follow when that script changes.
const std::string kScript = std::string(SOURCE_DIR) + "/resources/folvex.rc";

// A small valid picture: transparent but for a black top-left pixel.
std::string Picture() {
  // The 'K' and 31 dots make the first row 32 pixels wide, and the loop from 1 adds the other 31
  // rows. The colour line is exactly 16 characters with its newline; the picture error cases cut
  // it off with substr(16).
  std::string text = "colour K 000000\nK" + std::string(31, '.') + "\n";
  for (int row = 1; row < 32; ++row) text += std::string(32, '.') + "\n";
  return text;
}

// In-memory files that scripts may name.
rc::FileFinder MemoryFiles(std::map<std::string, std::string> files) {
  // The lambda owns the map, so the finder stays valid after the caller's map is gone. The second
  // argument is ignored: names here are plain keys with no folder to resolve against.
  return [files = std::move(files)](std::string_view name, std::string_view) -> std::optional<rc::FoundFile> {
    auto it = files.find(std::string(name));
    // An absent name is an ordinary outcome, which the compiler turns into its "cannot find icon
    // file" error at the line of the statement.
    if (it == files.end()) return std::nullopt;
    // The key doubles as the file's reported name, which is why mistakes in a picture read
    // "bad.txt:1". Copying by iterators keeps zero bytes in binary files.
    return rc::FoundFile{it->first, {it->second.begin(), it->second.end()}};
  };
}

// No preprocessor runs on this route, so scripts must use numbers where a header would give names:
// WC_FOO or ID_TEXT stay undefined here. Errors carry the name "test.rc" unless a line marker in
// the text changes it.
rc::Compiled Compile(const std::string& text, std::map<std::string, std::string> files = {}) {
  return rc::CompilePreprocessed(text, "test.rc", MemoryFiles(std::move(files)));
}

// Returning the error text in place of a dump lets a failed comparison print why the script did
// not compile.
std::string DumpOrError(const rc::Compiled& compiled) {
  return compiled.error ? compiled.error->Text() : rc::Dump(compiled.resources);
}

// A dialog template holding `items` in its DIALOG.
std::string InDialog(const std::string& items) {
  return "DLGTEMPLATE 1\nBEGIN\n DIALOG \"\", 1, 0, 0, 10, 10\n BEGIN\n  " + items + "\n END\nEND\n";
}

// A file that is missing or cannot be opened gives an empty string, not an error. ProcessEnded and
// the wait for cpp.pid rely on that.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteFile(const fs::path& path, const std::string& text) {
  // The stream is a temporary, so it is flushed and closed at the end of this statement. A program
  // started on the next line sees the whole text, and a script written here can be executed at
  // once.
  std::ofstream(path, std::ios::binary) << text;
}

struct RcRun {
  // Stays -1 when the program could not be started or was ended by a signal, so neither can pass
  // for an exit code of 0, 1 or 2.
  int exitCode = -1;
  std::string out, err;
};

// The environment with PATH replaced, when `path` is given.
std::vector<std::string> Environment(const std::string& path) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    // The old PATH is dropped before the new one is added, since with two entries the program
    // might look up the first. Matching with the "=" keeps variables whose names merely begin with
    // PATH.
    if (path.empty() || !std::string_view(*e).starts_with("PATH=")) env.emplace_back(*e);
  }
  if (!path.empty()) env.push_back("PATH=" + path);
  return env;
}

// Builds the null-terminated array that posix_spawn takes. The pointers lead into the strings
// themselves, so the vector must outlive the result and must not be changed after this call.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Runs the rc executable with `args`; its output streams pass through files in `dir`.
// With `path`, that is its PATH (where it finds `cpp`).
RcRun RunRc(const fs::path& dir, std::vector<std::string> args, const std::string& path = {}) {
  // By convention the first argument is the program itself; callers pass only what follows it.
  args.insert(args.begin(), RC_EXE);
  std::vector<char*> argv = Pointers(args);
  // Kept in a named variable because the pointers in env lead into these strings until the spawn
  // is done.
  std::vector<std::string> envStrings = Environment(path);
  std::vector<char*> env = Pointers(envStrings);
  const fs::path outPath = dir / "rc.stdout", errPath = dir / "rc.stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Files take the output instead of pipes, so the child cannot block on a full pipe while waitpid
  // below waits for it to end.
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  RcRun run;
  pid_t pid = 0;
  // posix_spawn takes the executable's path as given and does not search PATH, so a replaced PATH
  // affects only what rc itself looks up.
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data()) == 0) {
    int status = 0;
    // The output files are complete only once the child has ended, so the wait has to come before
    // they are read. It has no time limit: a child that hangs holds the test until the test's own
    // timeout.
    waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  run.out = ReadFile(outPath);
  run.err = ReadFile(errPath);
  // Both files are removed again because RcOutputTargets compares the folder before and after the
  // run; left behind, they would look like files rc had made.
  fs::remove(outPath);
  fs::remove(errPath);
  return run;
}

// ------------------------------------------------------------------ the program's script

TEST(RcExecutable, DumpsTheProgramsResources) {
  const fs::path dir = test::FreshDir("RcDump");
  const RcRun run = RunRc(dir, {"--dump", kScript});
  ASSERT_EQ(run.exitCode, 0) << run.err;

  std::vector<std::string> resources, headers;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    // Resource lines start at the margin and template headers are indented by two spaces, so the
    // prefixes alone separate them from the item lines.
    if (line.starts_with("RT_")) resources.push_back(line);
    // Cutting at " type" leaves only the size. The sizes expected below equal the lengths of the
    // four RT_DIALOG resources in the same order, as a template's first field holds its own
    // length.
    if (line.starts_with("  cbTemplate")) headers.push_back(line.substr(0, line.find(" type")));
  }
  EXPECT_EQ(resources, (std::vector<std::string>{
                           "RT_POINTER 1 length 888",
                           "RT_DLGINCLUDE 1 length 9 \"FOLVEX.H\"",
                           "RT_DIALOG 1000 length 262",
                           "RT_DIALOG 2100 length 412",
                           "RT_DIALOG 2200 length 692",
                           "RT_DIALOG 3000 length 346",
                       }));
  EXPECT_EQ(headers, (std::vector<std::string>{"  cbTemplate 262", "  cbTemplate 412", "  cbTemplate 692",
                                               "  cbTemplate 346"}));
  // One item of the last dialog is checked in full. Its control data is three 32-bit values, low
  // byte first: 12, 100 and 100.
  EXPECT_NE(run.out.find("    item class WC_SLIDER text \"\" id 3004 x 13 y 54 cx 175 cy 16 style 0x80030008 "
                         "children 0 ctldata 0c 00 00 00 64 00 00 00 64 00 00 00\n"),
            std::string::npos)
      << run.out;
}

// Covers three states of the output in turn: written by a good script, kept when a later script
// fails, and not created when the first script fails.
TEST(RcExecutable, WritesTheSourceOnlyWhenTheScriptIsRight) {
  const fs::path dir = test::FreshDir("RcOutput");
  const fs::path output = dir / "resources.cpp";
  ASSERT_EQ(RunRc(dir, {kScript, "-o", output.string()}).exitCode, 0);
  const std::string good = ReadFile(output);
  EXPECT_NE(good.find("std::span<const pm::ResourceEntry> pm::ExecutableResources()"), std::string::npos);
  // The start of a table entry: type number 4 for a dialog, then its ID 3000, the last dialog of
  // the program's script.
  EXPECT_NE(good.find("{4, 3000, "), std::string::npos);

  WriteFile(dir / "broken.rc", "#include <os2.h>\nDLGTEMPLATE 1\nBEGIN\n  DIALOG \"x\", 1, 0, 0, 1, 1\n");
  const RcRun broken = RunRc(dir, {(dir / "broken.rc").string(), "-o", output.string()});
  EXPECT_EQ(broken.exitCode, 1);
  EXPECT_EQ(broken.err, (dir / "broken.rc").string() + ":3: error: missing END for this BEGIN\n");
  EXPECT_EQ(ReadFile(output), good) << "an earlier output stays as it was";
  // The same script with no earlier output: a failed run must not leave an empty or partial file,
  // which a build could take for a finished one.
  const RcRun fresh = RunRc(dir, {(dir / "broken.rc").string(), "-o", (dir / "fresh.cpp").string()});
  EXPECT_EQ(fresh.exitCode, 1);
  EXPECT_FALSE(fs::exists(dir / "fresh.cpp"));
  // Looks for leftovers named after the output with a further suffix, from the successful run as
  // well as from the failed one.
  for (const auto& entry : fs::directory_iterator(dir)) {
    EXPECT_FALSE(entry.path().filename().string().starts_with("resources.cpp."))
        << "temporary file left: " << entry.path();
  }
}

// Usage mistakes exit with 2, apart from the 1 of a script or output error. The cases are no
// arguments, a script with no destination, --dump without a script, --dump together with -o, -o
// without a path, and an unknown option.
TEST(RcExecutable, RejectsABadCommandLine) {
  const fs::path dir = test::FreshDir("RcUsage");
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {}, {kScript}, {"--dump"}, {"--dump", kScript, "-o", "x.cpp"}, {kScript, "-o"}, {"-x", kScript}}) {
    const RcRun run = RunRc(dir, args);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("usage: rc"), std::string::npos);
  }
}

// ------------------------------------------------------------------ where the output goes

// What a folder holds: each entry's kind, mode and content or link target.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::directory_iterator(dir)) {
    // The status of the entry itself, not of what it points to: following links would fail to
    // describe a dangling one and would hide a link that had been replaced by a file.
    const fs::file_status status = fs::symlink_status(entry.path());
    std::string description = std::to_string(static_cast<int>(status.type())) + " " +
                              std::to_string(static_cast<int>(status.permissions()));
    if (fs::is_symlink(status)) description += " -> " + fs::read_symlink(entry.path()).string();
    // Only regular files are read, since opening a FIFO that has no writer would block the test.
    if (fs::is_regular_file(status)) description += " " + ReadFile(entry.path());
    entries[entry.path().filename().string()] = description;
  }
  return entries;
}

struct OutputTargetCase {
  // Becomes part of the test's name and of its folder's name, so it has to be unique and made of
  // letters and digits.
  const char* name;
  // Makes the -o target (and what it points to) in the test's folder; returns its path.
  fs::path (*make)(const fs::path& dir);
  const char* failure;  // the reason rc gives; null when it writes the output
};

// GoogleTest finds this overload through the argument's type and prints the case by name; without
// it, the report would show the struct's raw bytes.
void PrintTo(const OutputTargetCase& c, std::ostream* os) { *os << c.name; }

// Each entry is a target that plain replacement would damage or that cannot be replaced. For
// example, a new file put in place of out.cpp would turn a link into a file, or split two hard
// links so that other.cpp kept the old text. The devices are the exception: rc writes into them,
// so /dev/full, where each write fails for lack of space, gives the system's message, and
// /dev/null takes the text and the run succeeds.
const OutputTargetCase kOutputTargets[] = {
    {"SymbolicLink",
     [](const fs::path& dir) {
       WriteFile(dir / "real.cpp", "old");
       // The link's target is relative to the folder that holds the link, so it reaches real.cpp
       // beside it.
       fs::create_symlink("real.cpp", dir / "out.cpp");
       return dir / "out.cpp";
     },
     "is a symbolic link; not replaced"},
    {"DanglingSymbolicLink",
     [](const fs::path& dir) {
       fs::create_symlink("absent.cpp", dir / "out.cpp");
       return dir / "out.cpp";
     },
     "is a symbolic link; not replaced"},
    {"HardLink",
     [](const fs::path& dir) {
       WriteFile(dir / "other.cpp", "old");
       fs::create_hard_link(dir / "other.cpp", dir / "out.cpp");
       return dir / "out.cpp";
     },
     "has other hard links; not replaced"},
    {"ReadOnlyFile",
     [](const fs::path& dir) {
       WriteFile(dir / "out.cpp", "old");
       // Replacing a file by rename needs write permission on the folder only, so the file's own
       // mode would not stop it; rc has to look at the mode and refuse.
       fs::permissions(dir / "out.cpp", fs::perms::owner_read | fs::perms::group_read);
       return dir / "out.cpp";
     },
     "is read-only; not replaced"},
    {"Directory",
     [](const fs::path& dir) {
       fs::create_directory(dir / "out.cpp");
       return dir / "out.cpp";
     },
     "is not a regular file; not replaced"},
    {"Fifo",
     [](const fs::path& dir) {
       EXPECT_EQ(mkfifo((dir / "out.cpp").c_str(), 0644), 0);
       return dir / "out.cpp";
     },
     "is not a regular file; not replaced"},
    {"FullDevice", [](const fs::path&) { return fs::path("/dev/full"); }, "No space left on device"},
    {"NullDevice", [](const fs::path&) { return fs::path("/dev/null"); }, nullptr},
};

class RcOutputTargets : public ::testing::TestWithParam<OutputTargetCase> {};

TEST_P(RcOutputTargets, AreRefusedUntouchedUnlessTheyCanTakeTheText) {
  const OutputTargetCase& target = GetParam();
  const fs::path dir = test::FreshDir(std::string("RcTarget") + target.name);
  const fs::path output = target.make(dir);
  // Taken after make has set up the target, so the comparison covers only what rc does. It
  // includes the neighbours, such as real.cpp and other.cpp, whose content must also survive.
  const auto before = Snapshot(dir);
  // The device cases leave the folder empty, so the snapshot says nothing about them. The type
  // shows that the device is still a device and was not replaced by a regular file.
  const fs::file_type typeBefore = fs::symlink_status(output).type();

  const RcRun run = RunRc(dir, {kScript, "-o", output.string()});
  if (target.failure) {
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, output.string() + ": error: cannot write the output: " + target.failure + "\n");
  } else {
    EXPECT_EQ(run.exitCode, 0) << run.err;
  }
  EXPECT_EQ(Snapshot(dir), before) << "nothing in the folder changes, and no temporary file stays";
  EXPECT_EQ(fs::symlink_status(output).type(), typeBefore);
}

INSTANTIATE_TEST_SUITE_P(Kinds, RcOutputTargets, ::testing::ValuesIn(kOutputTargets),
                         [](const auto& info) { return std::string(info.param.name); });

// The mode set here is 0640. A newly created file would get its mode from the umask, for instance
// 0644 with a umask of 022, so the old mode has to be carried over to the new content.
TEST(RcExecutable, ReplacesARegularFileKeepingItsMode) {
  const fs::path dir = test::FreshDir("RcMode");
  WriteFile(dir / "out.cpp", "old");
  fs::permissions(dir / "out.cpp", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_EQ(RunRc(dir, {kScript, "-o", (dir / "out.cpp").string()}).exitCode, 0);
  EXPECT_EQ(fs::status(dir / "out.cpp").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_NE(ReadFile(dir / "out.cpp").find("ExecutableResources"), std::string::npos);
}

// ------------------------------------------------------------------ statements

struct ItemCase {
  const char* item;
  const char* dumpLine;  // the item's line in the dump, without its indentation
};

void PrintTo(const ItemCase& c, std::ostream* os) { *os << c.item; }

class RcItems : public ::testing::TestWithParam<ItemCase> {};

TEST_P(RcItems, CompileToTheirClassTextPlacementAndStyle) {
  // A statement that does not compile puts its error text into dump, which the failure message
  // then prints.
  const std::string dump = DumpOrError(Compile(InDialog(GetParam().item)));
  // The newline pins the end of the line, so control data or presentation parameters that should
  // not follow "children 0" fail the case. The four spaces are a direct control's indentation; a
  // nested item has two more, given in its dumpLine.
  EXPECT_NE(dump.find(std::string("    ") + GetParam().dumpLine + "\n"), std::string::npos) << dump;
}

// Some values traced: LTEXT's default 0x80010001 with 0x0200 added is 0x80010201, and NOT
// 0x00010000 leaves 0x80000201. The ID -1 is stored in 16 bits as 65535, and (0x0F & ~0x3) + 1 is
// 12 + 1 = 13. The presentation parameters start with their total size, 0x1b or 27: 4 for the ID,
// 4 for the length and 7 for "8.Helv" with its zero, then 4 + 4 + 4 for the number.
constexpr ItemCase kItemCases[] = {
    // Each shorthand with its default style.
    {R"(LTEXT "a", 5, 1, 2, 3, 4)",
     R"(item class WC_STATIC text "a" id 5 x 1 y 2 cx 3 cy 4 style 0x80010001 children 0)"},
    {R"(RTEXT "a", 5, 1, 2, 3, 4)",
     R"(item class WC_STATIC text "a" id 5 x 1 y 2 cx 3 cy 4 style 0x80010201 children 0)"},
    {R"(CTEXT "a", 5, 1, 2, 3, 4)",
     R"(item class WC_STATIC text "a" id 5 x 1 y 2 cx 3 cy 4 style 0x80010101 children 0)"},
    {R"(GROUPBOX "g", 5, 1, 2, 3, 4)",
     R"(item class WC_STATIC text "g" id 5 x 1 y 2 cx 3 cy 4 style 0x80010002 children 0)"},
    {R"(PUSHBUTTON "p", 5, 1, 2, 3, 4)",
     R"(item class WC_BUTTON text "p" id 5 x 1 y 2 cx 3 cy 4 style 0x80020000 children 0)"},
    {R"(DEFPUSHBUTTON "p", 5, 1, 2, 3, 4)",
     R"(item class WC_BUTTON text "p" id 5 x 1 y 2 cx 3 cy 4 style 0x80020400 children 0)"},
    {R"(CHECKBOX "c", 5, 1, 2, 3, 4)",
     R"(item class WC_BUTTON text "c" id 5 x 1 y 2 cx 3 cy 4 style 0x80020001 children 0)"},
    {R"(AUTOCHECKBOX "c", 5, 1, 2, 3, 4)",
     R"(item class WC_BUTTON text "c" id 5 x 1 y 2 cx 3 cy 4 style 0x80020002 children 0)"},
    {R"(RADIOBUTTON "r", 5, 1, 2, 3, 4)",
     R"(item class WC_BUTTON text "r" id 5 x 1 y 2 cx 3 cy 4 style 0x80020003 children 0)"},
    {R"(AUTORADIOBUTTON "r", 5, 1, 2, 3, 4)",
     R"(item class WC_BUTTON text "r" id 5 x 1 y 2 cx 3 cy 4 style 0x80020004 children 0)"},
    {R"(ENTRYFIELD "e", 5, 1, 2, 3, 4)",
     R"(item class WC_ENTRYFIELD text "e" id 5 x 1 y 2 cx 3 cy 4 style 0x80020000 children 0)"},
    {R"(MLE "m", 5, 1, 2, 3, 4)",
     R"(item class WC_MLE text "m" id 5 x 1 y 2 cx 3 cy 4 style 0x80020002 children 0)"},
    {R"(COMBOBOX "c", 5, 1, 2, 3, 4)",
     R"(item class WC_COMBOBOX text "c" id 5 x 1 y 2 cx 3 cy 4 style 0x80020001 children 0)"},
    {R"(LISTBOX 5, 1, 2, 3, 4)",
     R"(item class WC_LISTBOX text "" id 5 x 1 y 2 cx 3 cy 4 style 0x80020000 children 0)"},
    {R"(SPINBUTTON 5, 1, 2, 3, 4)",
     R"(item class WC_SPINBUTTON text "" id 5 x 1 y 2 cx 3 cy 4 style 0x80020000 children 0)"},
    {R"(CONTAINER 5, 1, 2, 3, 4)",
     R"(item class WC_CONTAINER text "" id 5 x 1 y 2 cx 3 cy 4 style 0x80020000 children 0)"},
    {R"(SLIDER 5, 1, 2, 3, 4)",
     R"(item class WC_SLIDER text "" id 5 x 1 y 2 cx 3 cy 4 style 0x80020000 children 0)"},
    {R"(VALUESET 5, 1, 2, 3, 4)",
     R"(item class WC_VALUESET text "" id 5 x 1 y 2 cx 3 cy 4 style 0x80020000 children 0)"},
    {R"(NOTEBOOK 5, 1, 2, 3, 4)",
     R"(item class WC_NOTEBOOK text "" id 5 x 1 y 2 cx 3 cy 4 style 0x80020000 children 0)"},
    // CONTROL starts from no style; its class is a predefined number or a registered name.
    {R"(CONTROL "c", 5, 1, 2, 3, 4, 0xffff0003L)",
     R"(item class WC_BUTTON text "c" id 5 x 1 y 2 cx 3 cy 4 style 0x00000000 children 0)"},
    {R"(CONTROL "c", 5, 1, 2, 3, 4, (PSZ)0xffff0028L, 0x80000000L)",
     R"(item class WC_NOTEBOOK text "c" id 5 x 1 y 2 cx 3 cy 4 style 0x80000000 children 0)"},
    {R"(CONTROL "c", 5, 1, 2, 3, 4, "MyClass", 1)",
     R"(item class "MyClass" text "c" id 5 x 1 y 2 cx 3 cy 4 style 0x00000001 children 0)"},
    // Styles: terms OR in, NOT clears, from left to right over the default.
    {R"(LTEXT "a", 5, 1, 2, 3, 4, 0x0200 | NOT 0x00010000)",
     R"(item class WC_STATIC text "a" id 5 x 1 y 2 cx 3 cy 4 style 0x80000201 children 0)"},
    {R"(PUSHBUTTON "p", 5, 1, 2, 3, 4, NOT 0x00020000L | 0x00010000L)",
     R"(item class WC_BUTTON text "p" id 5 x 1 y 2 cx 3 cy 4 style 0x80010000 children 0)"},
    {R"(PUSHBUTTON "p", 5, 1, 2, 3, 4, NOT (0x80000000 | 0x00020000))",
     R"(item class WC_BUTTON text "p" id 5 x 1 y 2 cx 3 cy 4 style 0x00000000 children 0)"},
    // Expressions: unary minus, ~, &, +, -, parentheses, casts, suffixes.
    {R"(LTEXT "a", -1, -5, (2 + 3) - 1, (0x0F & ~0x3) + 1, (SHORT)7UL)",
     R"(item class WC_STATIC text "a" id 65535 x -5 y 4 cx 13 cy 7 style 0x80010001 children 0)"},
    // Strings: doubled and escaped quotes, backslashes.
    {R"(LTEXT "say ""hi"" \"x\" a\\b", 5, 1, 2, 3, 4)",
     R"(item class WC_STATIC text "say \"hi\" \"x\" a\\b" id 5 x 1 y 2 cx 3 cy 4 style 0x80010001 children 0)"},
    // Control data: words unless written with L, strings zero-terminated; presentation parameters.
    {R"(SLIDER 5, 1, 2, 3, 4 CTLDATA 12L, 100, -1, "ab")",
     R"(item class WC_SLIDER text "" id 5 x 1 y 2 cx 3 cy 4 style 0x80020000 children 0 ctldata 0c 00 00 00 64 00 ff ff 61 62 00)"},
    {R"(LTEXT "a", 5, 1, 2, 3, 4 PRESPARAMS 15L, "8.Helv" PRESPARAMS 2, 0x112233)",
     R"(item class WC_STATIC text "a" id 5 x 1 y 2 cx 3 cy 4 style 0x80010001 children 0 presparams 1b 00 00 00 0f 00 00 00 07 00 00 00 38 2e 48 65 6c 76 00 02 00 00 00 04 00 00 00 33 22 11 00)"},
    // Children of a control, { } standing for BEGIN and END.
    {R"(CONTROL "f", 5, 1, 2, 3, 4, 0xffff0001L { PUSHBUTTON "in", 6, 0, 0, 1, 1 })",
     R"(item class WC_FRAME text "f" id 5 x 1 y 2 cx 3 cy 4 style 0x00000000 children 1)"},
    {R"(CONTROL "f", 5, 1, 2, 3, 4, 0xffff0001L { PUSHBUTTON "in", 6, 0, 0, 1, 1 })",
     R"(  item class WC_BUTTON text "in" id 6 x 0 y 0 cx 1 cy 1 style 0x80020000 children 0)"},
};

// GoogleTest refuses duplicate names within a suite, and the two cases with a child control have
// the same item text, so the text alone would not give each case its own name.
INSTANTIATE_TEST_SUITE_P(Statements, RcItems, ::testing::ValuesIn(kItemCases),
                         test::NamedBy(kItemCases, [](const ItemCase& c) { return c.item; }));

TEST(RcStatements, DialogTakesStyleAndFrameFlags) {
  // NOT 0x80 works on the dialog's default style: 0x14000090 becomes 0x14000010. The load and
  // memory options after the ID are accepted and leave no trace in the dump.
  const std::string dump = DumpOrError(Compile(
      "DLGTEMPLATE 7 PRELOAD MOVEABLE DISCARDABLE\n{\n DIALOG \"t\", 9, 1, 2, 3, 4, NOT 0x80, 0x4001L\n}\n"));
  // The length 50 is the header's 14 bytes, one item of 30, "t" with its zero, and 4 bytes of
  // control data. That data is the frame flags 0x4001, low byte first.
  EXPECT_EQ(dump,
            "RT_DIALOG 7 length 50\n"
            "  cbTemplate 50 type 0 codepage 437 offadlgti 14 fsTemplateStatus 1 iItemFocus 0xffff "
            "coffPresParams 0\n"
            "  item class WC_FRAME text \"t\" id 9 x 1 y 2 cx 3 cy 4 style 0x14000010 children 0 ctldata 01 "
            "40 00 00\n");
  // With neither style nor flags given, the full default style stands and the frame flags are
  // still stored, as four zero bytes.
  EXPECT_NE(DumpOrError(Compile(InDialog(""))).find("style 0x14000090 children 0 ctldata 00 00 00 00"),
            std::string::npos)
      << "without a style a dialog has a border";
}

TEST(RcStatements, PointerAndDialogInclude) {
  // Does not have the form of a picture text, so it must be stored byte for byte, unlike
  // book.icon.txt, which is compiled to 888 bytes.
  const std::string binary("BA\x01\x02", 4);
  const rc::Compiled compiled = Compile(
      "POINTER 1 book.icon.txt\nICON 2 LOADONCALL \"raw.ptr\"\nDLGINCLUDE 1 \"FOLVEX.H\"\nDLGINCLUDE 2 "
      "other.h\n",
      {{"book.icon.txt", Picture()}, {"raw.ptr", binary}});
  ASSERT_FALSE(compiled.error) << compiled.error->Text();
  // Resources keep the order of the script, which the indexes below depend on. Neither header
  // named by DLGINCLUDE is among the files given: the statement stores the name and does not open
  // the file.
  ASSERT_EQ(compiled.resources.size(), 4u);
  EXPECT_EQ(compiled.resources[0].type, 1u);
  EXPECT_EQ(compiled.resources[0].data.size(), 888u);
  EXPECT_EQ(std::string(compiled.resources[1].data.begin(), compiled.resources[1].data.end()), binary);
  EXPECT_EQ(compiled.resources[2].type, 16u);
  // The explicit length of 9 keeps the closing zero in the expected string; building it from the
  // literal alone would stop before that zero and compare 8 characters.
  EXPECT_EQ(std::string(compiled.resources[2].data.begin(), compiled.resources[2].data.end()),
            std::string("FOLVEX.H\0", 9));
  EXPECT_EQ(std::string(compiled.resources[3].data.begin(), compiled.resources[3].data.end()),
            std::string("other.h\0", 8));
}

TEST(RcStatements, RegisteredClassNameIsStoredBeforeTheText) {
  const rc::Compiled compiled = Compile(InDialog(R"(CONTROL "txt", 5, 1, 2, 3, 4, "Cls")"));
  ASSERT_FALSE(compiled.error) << compiled.error->Text();
  const std::vector<unsigned char>& t = compiled.resources[0].data;
  // Reads a 16-bit field stored low byte first; the shift binds tighter than the OR.
  auto u16 = [&t](size_t at) { return t[at] | t[at + 1] << 8; };
  // Header 14, two items of 30 (74), the dialog's text "" (1 byte at 74), then "Cls" at 75, "txt" at 79.
  const size_t control = 14 + 30;
  EXPECT_EQ(u16(control + 4), 3);   // cchClassName
  EXPECT_EQ(u16(control + 6), 75);  // offClassName
  EXPECT_EQ(u16(control + 8), 3);   // cchText
  EXPECT_EQ(u16(control + 10), 79);
  EXPECT_EQ(std::string(t.begin() + 75, t.begin() + 83), std::string("Cls\0txt\0", 8));
  // The first field is the template's whole size. The strings end at 79 + 4 = 83, and the 4 bytes
  // of flags bring it to 87.
  EXPECT_EQ(u16(0), 87);  // and the dialog's 4 bytes of frame flags close it
}

// ------------------------------------------------------------------ errors

struct ErrorCase {
  const char* script;
  const char* error;  // the whole message, file and line included
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.error; }

class RcErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(RcErrors, NameTheFileAndLine) {
  // Each script may name a good and a bad picture, so an error inside the picture file can be told
  // from one in the script that names it.
  const rc::Compiled compiled =
      Compile(GetParam().script, {{"book.icon.txt", Picture()}, {"bad.txt", "colour K 00"}});
  ASSERT_TRUE(compiled.error) << "compiled without error";
  EXPECT_EQ(compiled.error->Text(), GetParam().error);
  // A failed compile hands back no resources, not even those completed before the error.
  EXPECT_TRUE(compiled.resources.empty());
}

constexpr ErrorCase kErrorCases[] = {
    {"DLGTEMPLATE 1\nBEGIN\n DIALOG \"\", 1, 0, 0, 1, 1\n BEGIN\n  CONTROL \"\", 2, 0, 0, 1, 1, WC_FOO\n "
     "END\nEND\n",
     "test.rc:5: error: unknown class 'WC_FOO'"},
    {"DLGTEMPLATE 1\nBEGIN\n DIALOG \"\", 1, 0, 0, 1, 1\n BEGIN\n  CONTROL \"\", 2, 0, 0, 1, 1, 0xffff0099\n "
     "END\nEND\n",
     "test.rc:5: error: unknown class 0xffff0099"},
    {"DLGTEMPLATE 1\nBEGIN\n DIALOG \"\", 1, 0, 0, 1, 1\n BEGIN\n  PUSHBUTTON \"\", 2, 0, 0, 1, 1\n END\n",
     "test.rc:2: error: missing END for this BEGIN"},
    {"DLGTEMPLATE 1\nBEGIN\n DIALOG \"\", 1, 0, 0, 1, 1\n BEGIN\n END\n\nDLGTEMPLATE 2\n",
     "test.rc:7: error: missing END before DLGTEMPLATE"},
    {"DLGTEMPLATE 1\nBEGIN\n DIALOG \"\", 1, 0, 0, 1, 1\n BEGIN\n  LTEXT \"\", 2, 12x, 0, 1, 1\n END\nEND\n",
     "test.rc:5: error: bad number '12x'"},
    {"POINTER 0x1FFFFFFFF book.icon.txt\n", "test.rc:1: error: number '0x1FFFFFFFF' does not fit in 32 bits"},
    {"DLGTEMPLATE 1\nBEGIN\n DIALOG \"Page 1, 1, 0, 0, 1, 1\nEND\n", "test.rc:3: error: unterminated string"},
    {"\n\nPOINTER 1 missing.ico\n", "test.rc:3: error: cannot find icon file 'missing.ico'"},
    {"POINTER 1 bad.txt\n", "bad.txt:1: error: expected 'colour C rrggbb'"},
    {"STRINGTABLE\nBEGIN\nEND\n", "test.rc:1: error: unknown keyword 'STRINGTABLE'"},
    {"DLGTEMPLATE 1\nBEGIN\n DIALOG \"\", 1, 0, 0, 1, 1\n BEGIN\n  BUTTON \"\", 2, 0, 0, 1, 1\n END\nEND\n",
     "test.rc:5: error: unknown keyword 'BUTTON'"},
    {"DLGTEMPLATE 1\nBEGIN\n DIALOG \"\", 1, 0, 0, 1, 1\n BEGIN\n  LTEXT \"\", ID_TEXT, 0, 0, 1, 1\n "
     "END\nEND\n",
     "test.rc:5: error: undefined name 'ID_TEXT'"},
    {"DLGTEMPLATE NOT 1\n", "test.rc:1: error: NOT belongs in a style"},
    {"DLGTEMPLATE 1\nBEGIN\n DIALOG \"\", 1, 0, 0, 40000, 1\nEND\n",
     "test.rc:3: error: 40000 is out of range for a position or size"},
    {"DLGTEMPLATE 1\nBEGIN\n DIALOG \"\", 1, 0, 0, 1, 1 CTLDATA 1, 70000\nEND\n",
     "test.rc:3: error: 70000 does not fit in a word; write it with L for a long"},
    {"DLGINCLUDE 1 a.h\nDLGINCLUDE 1 b.h\n", "test.rc:2: error: RT_DLGINCLUDE 1 is defined twice"},
    {"DLGINCLUDE 0 a.h\n", "test.rc:1: error: resource ID 0 is not 1 to 65535"},
    {"DLGTEMPLATE 1\nBEGIN\n DIALOG \"\", 1, 0, 0, 1, 1\n DIALOG \"\", 2, 0, 0, 1, 1\nEND\n",
     "test.rc:4: error: a dialog template holds one DIALOG; its controls go in the DIALOG's block"},
    {"DLGTEMPLATE 1\nBEGIN\nEND\n", "test.rc:3: error: a dialog template needs a DIALOG"},
    {"DLGTEMPLATE 1\nBEGIN\n DIALOG \"\" 1\nEND\n", "test.rc:3: error: expected ',' but found '1'"},
    {"DLGTEMPLATE 1\nBEGIN\n DIALOG 5, 1\nEND\n", "test.rc:3: error: expected a string but found '5'"},
    {"DLGINCLUDE 1 @\n", "test.rc:1: error: unexpected character '@'"},
    {"DLGINCLUDE 1\n", "test.rc:1: error: expected a file name but found end of file"},
    {"DLGINCLUDE (1\n", "test.rc:1: error: expected ')' but found end of file"},
    // Line markers carry the original file and line.
    {"# 1 \"folvex.rc\"\n\n# 1 \"ids.h\" 1\n\n\n# 3 \"folvex.rc\" 2\nDLGINCLUDE 1 a.h\nFOO\n",
     "folvex.rc:4: error: unknown keyword 'FOO'"},
    {"#pragma once\n#line 20 \"other.rc\"\n\nBAR\n", "other.rc:21: error: unknown keyword 'BAR'"},
    {"#define X 1\n", "test.rc:1: error: unexpected preprocessor line"},
};

// Each case is named by its message without the file and line.
INSTANTIATE_TEST_SUITE_P(Scripts, RcErrors, ::testing::ValuesIn(kErrorCases),
                         test::NamedBy(kErrorCases, [](const ErrorCase& c) {
                           // The view leads into a string literal of the table, so the part
                           // returned stays valid after the lambda ends.
                           const std::string_view error = c.error;
                           const size_t at = error.find("error: ");
                           // Skips the 7 characters of "error: " and drops the file and line
                           // before them.
                           return at == std::string_view::npos ? error : error.substr(at + 7);
                         }));

TEST(RcErrors, PictureMistakesNameThePictureLine) {
  const std::string row(32, '.');
  struct Case {
    std::string picture;
    std::string error;
  };
  const std::vector<Case> cases{
      {"colour K 000000\n" + row + "\nK\n", "pic.txt:3: error: a row has 32 pixels, this one 1"},
      {"colour K 00000g\n", "pic.txt:1: error: bad colour '00000g'"},
      {"colour . 000000\n", "pic.txt:1: error: '.' and ' ' cannot be colours"},
      {"colour K 000000\ncolour K 111111\n", "pic.txt:2: error: colour 'K' defined twice"},
      {"# one row only\n" + row + "\n", "pic.txt: error: the picture has 1 rows, not 32"},
      {"\n" + Picture().substr(16) + row + "\n", "pic.txt:34: error: more than 32 rows"},
      {Picture().substr(16), "pic.txt:1: error: no colour for 'K'"},
  };
  std::string sixteen;
  for (char c : std::string("ABCDEFGHIJKLMNOPQ")) sixteen += std::string("colour ") + c + " 000000\n";
  for (const Case& c : cases) {
    const rc::Compiled compiled = Compile("POINTER 1 pic.txt\n", {{"pic.txt", c.picture}});
    ASSERT_TRUE(compiled.error) << c.picture;
    EXPECT_EQ(compiled.error->Text(), c.error);
  }
  const rc::Compiled tooMany = Compile("POINTER 1 pic.txt\n", {{"pic.txt", sixteen}});
  ASSERT_TRUE(tooMany.error);
  EXPECT_EQ(tooMany.error->Text(), "pic.txt:17: error: more than 16 colours");
}

TEST(RcErrors, DeepNestingIsAnErrorNotACrash) {
  // A parser that calls itself for each parenthesis or sign would run out of stack at this depth.
  // No parenthesis is closed, so the depth limit must stop it before it can miss a ')'.
  const rc::Compiled parens = Compile("DLGINCLUDE " + std::string(100000, '(') + "1\n");
  ASSERT_TRUE(parens.error);
  EXPECT_EQ(parens.error->message, "expression is nested too deeply");
  // A unary minus nests without any bracket, so it has to count towards the same limit.
  const rc::Compiled minus = Compile("DLGINCLUDE " + std::string(100000, '-') + "1 a.h\n");
  ASSERT_TRUE(minus.error);
  EXPECT_EQ(minus.error->message, "expression is nested too deeply");

  std::string items;
  // Each item is a frame control that opens a block for the next, a thousand deep. None is closed,
  // so the limit on items must be met before the missing END is noticed.
  for (int i = 0; i < 1000; ++i) items += "CONTROL \"\", 1, 0, 0, 1, 1, 0xffff0001L BEGIN\n";
  const rc::Compiled nested = Compile(InDialog(items));
  ASSERT_TRUE(nested.error);
  EXPECT_EQ(nested.error->message, "dialog items are nested too deeply");
}

TEST(RcErrors, TemplateTooLargeForItsOffsets) {
  const rc::Compiled compiled = Compile(InDialog("LTEXT \"" + std::string(70000, 'x') + "\", 1, 0, 0, 1, 1"));
  ASSERT_TRUE(compiled.error);
  EXPECT_EQ(compiled.error->Text(), "test.rc:1: error: dialog template is larger than 64 KiB");
}

// ------------------------------------------------------------------ through the preprocessor

class RcFiles : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = test::FreshDir("RcFiles"); }
  // Writes the script and compiles it in this process, with the real preprocessor. Files that the
  // script includes or names have to be in dir_ before the call; a second call replaces the
  // script.
  rc::Compiled CompileFile(const std::string& script) {
    WriteFile(dir_ / "test.rc", script);
    return rc::CompileFile(dir_ / "test.rc", {kPlatformInclude});
  }
  fs::path dir_;
};

TEST_F(RcFiles, NamesFromHeadersAndOs2Constants) {
  // MY_STYLE has no parentheses, so its terms join the style list of the statement that uses it.
  // ID_TEXT becomes (100 + 1), which leaves an expression for the compiler to work out.
  WriteFile(dir_ / "ids.h",
            "#define DLG_MAIN 100\n#define ID_TEXT (DLG_MAIN + 1)\n#define MY_STYLE SS_TEXT | DT_CENTER\n");
  WriteFile(dir_ / "face.icon.txt", Picture());
  const rc::Compiled compiled = CompileFile(
      "#include <os2.h>\n#include \"ids.h\"\nPOINTER 1 face.icon.txt\n"
      "DLGTEMPLATE DLG_MAIN\nBEGIN\n DIALOG \"Main\", DLG_MAIN, 0, 0, 100, 50, NOT FS_DLGBORDER | "
      "WS_VISIBLE\n"
      " BEGIN\n  CONTROL \"Hi\", ID_TEXT, 5, 5, 40, 8, WC_STATIC, MY_STYLE | WS_VISIBLE | NOT DT_CENTER\n"
      " END\nEND\n");
  ASSERT_FALSE(compiled.error) << compiled.error->Text();
  const std::string dump = rc::Dump(compiled.resources);
  EXPECT_NE(dump.find("RT_POINTER 1 length 888\n"), std::string::npos) << dump;
  // The default 0x14000090 without the 0x80 of FS_DLGBORDER is 0x14000010, and WS_VISIBLE adds
  // 0x80000000.
  EXPECT_NE(
      dump.find(
          "  item class WC_FRAME text \"Main\" id 100 x 0 y 0 cx 100 cy 50 style 0x94000010 children 1"),
      std::string::npos)
      << dump;
  // SS_TEXT, DT_CENTER and WS_VISIBLE are set first and NOT then clears DT_CENTER, which leaves
  // 0x80000001. Taken in another order, the centring bit would remain.
  EXPECT_NE(
      dump.find("    item class WC_STATIC text \"Hi\" id 101 x 5 y 5 cx 40 cy 8 style 0x80000001 children 0"),
      std::string::npos)
      << dump;
}

TEST_F(RcFiles, ErrorsInIncludedFilesNameThatFile) {
  WriteFile(dir_ / "controls.rc",
            "  PUSHBUTTON \"ok\", 2, 0, 0, 1, 1\n  PUSHBUTTON \"ok\", 3, 0, 0, 1, 1x\n");
  // The include stands in the middle of an open block, so the compiler has to change file and line
  // while parsing and still close the block in the script.
  const rc::Compiled compiled = CompileFile(
      "DLGTEMPLATE 1\nBEGIN\n DIALOG \"\", 1, 0, 0, 1, 1\n BEGIN\n#include \"controls.rc\"\n END\nEND\n");
  ASSERT_TRUE(compiled.error);
  EXPECT_EQ(compiled.error->Text(), (dir_ / "controls.rc").string() + ":2: error: bad number '1x'");
}

TEST_F(RcFiles, PreprocessorFailureAndMissingScript) {
  // The preprocessor finds this mistake, not the compiler, so the error names the script without a
  // line.
  const rc::Compiled failed = CompileFile("#include \"nowhere.h\"\n");
  ASSERT_TRUE(failed.error);
  EXPECT_EQ(failed.error->Text(), (dir_ / "test.rc").string() + ": error: the preprocessor failed");
  const rc::Compiled missing = rc::CompileFile(dir_ / "absent.rc", {});
  ASSERT_TRUE(missing.error);
  EXPECT_EQ(missing.error->Text(), (dir_ / "absent.rc").string() + ": error: cannot open the script");
}

// An include that names a device or a FIFO would feed the preprocessor without end.
TEST_F(RcFiles, IncludesOfAnythingButRegularFilesAreRefused) {
  // Nothing ever writes to this FIFO, so opening it to read would block; the check has to judge it
  // by its kind first.
  ASSERT_EQ(mkfifo((dir_ / "pipe.h").c_str(), 0644), 0);
  // The directive has spaces before and after its '#', and sits one include down, so the check
  // must accept that spacing and look into included files too.
  WriteFile(dir_ / "inner.h", "#define A 1\n  #  include \"/dev/zero\"\n");
  const std::pair<std::string, std::string> cases[] = {
      {"#include \"/dev/zero\"\n", "test.rc:1: error: '/dev/zero' is not a regular file"},
      {"\n#include \"pipe.h\"\n", "test.rc:2: error: 'pipe.h' is not a regular file"},
      {"#include <pipe.h>\n", "test.rc:1: error: 'pipe.h' is not a regular file"},
      {"#include \"inner.h\"\n", "inner.h:2: error: '/dev/zero' is not a regular file"},
  };
  for (const auto& [script, message] : cases) {
    WriteFile(dir_ / "test.rc", script);
    // The folder is also on the include path, so that the form with angle brackets finds pipe.h as
    // well.
    const rc::Compiled refused = rc::CompileFile(dir_ / "test.rc", {kPlatformInclude, dir_});
    ASSERT_TRUE(refused.error) << script;
    // The messages begin with a file name, so joining them to the folder gives the full path that
    // rc reports; the rest of the text passes through unchanged.
    EXPECT_EQ(refused.error->Text(), (dir_ / message).string()) << script;
  }
}

// The script itself as a FIFO nobody writes to: refused before rc opens it, which would
// wait for a writer (a regression shows as this test's timeout).
TEST_F(RcFiles, AFifoAsTheScriptIsRefusedAtOnce) {
  ASSERT_EQ(mkfifo((dir_ / "pipe.rc").c_str(), 0644), 0);
  const RcRun run = RunRc(dir_, {(dir_ / "pipe.rc").string(), "-o", (dir_ / "out.cpp").string()});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, (dir_ / "pipe.rc").string() + ": error: the script is not a regular file\n");
  EXPECT_FALSE(fs::exists(dir_ / "out.cpp"));
}

// An include that a macro names gets past that check; the preprocessor then reads the
// device until its memory limit stops it, and the script fails instead of the machine.
TEST_F(RcFiles, AnEndlessIncludeNamedByAMacroStopsAtThePreprocessorsMemoryLimit) {
  // Stopping at the limit is seen only as a preprocessor that failed, so the message is the same
  // as for a header that does not exist.
  const rc::Compiled compiled = CompileFile("#define ENDLESS \"/dev/zero\"\n#include ENDLESS\n");
  ASSERT_TRUE(compiled.error);
  EXPECT_EQ(compiled.error->Text(), (dir_ / "test.rc").string() + ": error: the preprocessor failed");
}

// A stand-in `cpp` in the test's folder, found through PATH.
void WriteFakePreprocessor(const fs::path& dir, const std::string& body) {
  WriteFile(dir / "cpp", "#!/bin/sh\n" + body + "\n");
  // Without execute permission the lookup through PATH could not run this file and would not use
  // it in place of the real one.
  fs::permissions(dir / "cpp", fs::perms::owner_all);
}

TEST_F(RcFiles, EndlessPreprocessorOutputStopsAtTheCap) {
  // exec makes the shell become cat, so a single process writes the endless output and no shell
  // waits behind it.
  WriteFakePreprocessor(dir_, "exec cat /dev/zero");
  WriteFile(dir_ / "test.rc", "\n");
  // The folder comes first in PATH so that its cpp is found before the system's; the system
  // folders stay because the script needs them to find cat.
  const RcRun run = RunRc(dir_, {(dir_ / "test.rc").string(), "-o", (dir_ / "out.cpp").string()},
                          dir_.string() + ":/usr/bin:/bin");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err,
            (dir_ / "test.rc").string() + ": error: the preprocessed script is larger than 64 MiB\n");
  EXPECT_FALSE(fs::exists(dir_ / "out.cpp"));
}

// True once the process is gone or a zombie waiting for its new parent.
bool ProcessEnded(const std::string& pid) {
  const std::string stat = ReadFile("/proc/" + pid + "/stat");
  // The second field is the program's name in parentheses and may itself contain one, so the last
  // ')' is the reliable end. The state letter follows after one space. A process that is gone has
  // no such file, and the empty text counts as ended.
  const size_t close = stat.rfind(')');
  return close == std::string::npos || stat.substr(close + 2, 1) == "Z";
}

TEST_F(RcFiles, ThePreprocessorEndsWhenRcIsKilled) {
  // The shell writes its own process number and then becomes sleep under that same number, so the
  // file names the process that must end.
  WriteFakePreprocessor(dir_, "echo $$ > " + (dir_ / "cpp.pid").string() + "\nexec sleep 600");
  WriteFile(dir_ / "test.rc", "\n");
  std::vector<std::string> args{RC_EXE, (dir_ / "test.rc").string(), "-o", (dir_ / "out.cpp").string()};
  std::vector<char*> argv = Pointers(args);
  std::vector<std::string> envStrings = Environment(dir_.string() + ":/usr/bin:/bin");
  std::vector<char*> env = Pointers(envStrings);
  pid_t rc = 0;
  // Started directly and not through RunRc, which would wait for the end of the run and does not
  // give out the process ID needed to kill it.
  ASSERT_EQ(posix_spawn(&rc, argv[0], nullptr, nullptr, argv.data(), env.data()), 0);
  std::string cppPid;
  // Waits up to 5 seconds, 500 times 10 ms. A complete file has at least one digit and the newline
  // of echo, so a size below 2 means that it is absent or not yet written.
  for (int i = 0; i < 500 && cppPid.size() < 2; ++i) {
    usleep(10000);
    cppPid = ReadFile(dir_ / "cpp.pid");
  }
  ASSERT_GE(cppPid.size(), 2u) << "the stand-in preprocessor never started";
  cppPid.pop_back();
  kill(rc, SIGKILL);
  // Collects the killed rc, so the checks below start only after it has really ended.
  waitpid(rc, nullptr, 0);
  bool ended = false;
  // The preprocessor ends a moment after rc, not together with it, so this polls for up to 5
  // seconds as well.
  for (int i = 0; i < 500 && !ended; ++i) {
    usleep(10000);
    ended = ProcessEnded(cppPid);
  }
  EXPECT_TRUE(ended) << "the preprocessor " << cppPid << " outlived rc";
  // A failed test must not leave the sleeping process behind for the rest of its ten minutes.
  if (!ended) kill(std::stoi(cppPid), SIGKILL);
}

}  // namespace
