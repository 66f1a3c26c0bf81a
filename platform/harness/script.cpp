/*
 * Turns script text into a list of commands, or into the first error found. LoadScript reads a
 * regular file of bounded size and hands the text to ParseScript, which cuts it into lines and
 * gives those that are neither blank nor comments to ParseCommand. That looks up the command word
 * and lets a Read helper fill in the arguments; a helper returns nullopt on success and a message
 * on failure. KeyComboName goes the other way, from a combo to script text, through the same key
 * table the parser uses.
 */
#include "harness/script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include <os2.h>

#include "harness/number.h"
#include "base/quote.h"
#include "base/utf8.h"

namespace pm {

namespace {

using Kind = ScriptCommand::Kind;
using Error = std::string;

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// Far above any real script; past them the script is not one.
constexpr std::size_t kMaxScriptBytes = std::size_t{16} << 20;
constexpr std::size_t kMaxLineBytes = std::size_t{1} << 20;
// The platform's messages carry a point as two 16-bit coordinates.
constexpr int kMinCoordinate = -32768;
constexpr int kMaxCoordinate = 32767;

struct CommandName {
  std::string_view name;
  Kind kind;
};

// These names are matched exactly, so "Click" is an unknown command, while key and modifier names
// may be in any case.
constexpr std::array kCommands = {
    CommandName{"click", Kind::Click}, CommandName{"dblclick", Kind::DblClick},
    CommandName{"drag", Kind::Drag},   CommandName{"key", Kind::Key},
    CommandName{"type", Kind::Type},   CommandName{"shot", Kind::Shot},
    CommandName{"dump", Kind::Dump},   CommandName{"close", Kind::Close},
    CommandName{"wait", Kind::Wait},
};

struct KeyName {
  std::string_view name;  // as a recording writes it; a script may use any case
  uint16_t vk;
};

// Searched by name when parsing and by code when naming a key. The first match wins, so a second
// name for a listed code must come after the one a recording should write.
constexpr std::array kKeys = {
    KeyName{"Tab", VK_TAB},
    KeyName{"Enter", VK_NEWLINE},
    KeyName{"Escape", VK_ESC},
    KeyName{"Space", VK_SPACE},
    KeyName{"Up", VK_UP},
    KeyName{"Down", VK_DOWN},
    KeyName{"Left", VK_LEFT},
    KeyName{"Right", VK_RIGHT},
    KeyName{"PageUp", VK_PAGEUP},
    KeyName{"PageDown", VK_PAGEDOWN},
    KeyName{"Home", VK_HOME},
    KeyName{"End", VK_END},
    KeyName{"Backspace", VK_BACKSPACE},
    KeyName{"Delete", VK_DELETE},
    KeyName{"Insert", VK_INSERT},
    KeyName{"F1", VK_F1},
    KeyName{"F2", VK_F2},
    KeyName{"F3", VK_F3},
    KeyName{"F4", VK_F4},
    KeyName{"F5", VK_F5},
    KeyName{"F6", VK_F6},
    KeyName{"F7", VK_F7},
    KeyName{"F8", VK_F8},
    KeyName{"F9", VK_F9},
    KeyName{"F10", VK_F10},
    KeyName{"F11", VK_F11},
    KeyName{"F12", VK_F12},
};

// ASCII only and independent of the locale; the bytes of other UTF-8 characters pass unchanged.
char ToLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ToLower(a[i]) != ToLower(b[i])) return false;
  }
  return true;
}

std::string_view TrimLeft(std::string_view s) {
  const std::size_t start = s.find_first_not_of(kBlanks);
  return start == std::string_view::npos ? std::string_view{} : s.substr(start);
}

// The words are views into the caller's text and must not outlive it. A run of blanks is one
// separator, so no word is ever empty.
std::vector<std::string_view> SplitWords(std::string_view s) {
  std::vector<std::string_view> words;
  for (s = TrimLeft(s); !s.empty(); s = TrimLeft(s)) {
    // The last word has no blank after it; min turns that npos into the length of what is left.
    const std::size_t end = std::min(s.find_first_of(kBlanks), s.size());
    words.push_back(s.substr(0, end));
    s.remove_prefix(end);
  }
  return words;
}

// Keeps the two failures of ParseInteger apart: "12x" is not an integer, "99999999999" is out of
// range.
std::optional<Error> ReadInt(std::string_view command, std::string_view word, int& out) {
  const std::errc result = ParseInteger(word, out);
  if (result == std::errc{}) return std::nullopt;
  const char* problem = result == std::errc::result_out_of_range ? " is out of range" : " is not an integer";
  return Error(command) + ": " + QuoteInput(word) + problem;
}

// `out` lists the targets in argument order, and its size is the number of arguments required.
// Values ahead of a bad one are already stored on failure; ParseCommand then drops the whole
// command.
std::optional<Error> ReadCoordinates(std::string_view command, const std::vector<std::string_view>& args,
                                     std::initializer_list<int*> out) {
  if (args.size() != out.size()) {
    return Error(command) + (out.size() == 2 ? " needs two coordinates" : " needs four coordinates");
  }
  auto arg = args.begin();
  for (int* coordinate : out) {
    const std::string_view word = *arg++;
    if (auto error = ReadInt(command, word, *coordinate)) return error;
    if (*coordinate < kMinCoordinate || *coordinate > kMaxCoordinate) {
      return Error(command) + ": " + QuoteInput(word) + " is outside " + std::to_string(kMinCoordinate) +
             ".." + std::to_string(kMaxCoordinate);
    }
  }
  return std::nullopt;
}

// Splits at every '+': the last part is the key, those before it are modifiers, so "Ctrl+Shift+a"
// sets two flags and leaves "a". A trailing '+' leaves an empty key, which is refused. `key` must
// come in with its flags clear, since a flag already set is reported as given twice.
std::optional<Error> ReadKeyCombo(std::string_view combo, KeyCombo& key) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t plus = combo.find('+', start);
    parts.push_back(combo.substr(start, plus == std::string_view::npos ? plus : plus - start));
    if (plus == std::string_view::npos) break;
    start = plus + 1;
  }
  const std::string_view name = parts.back();
  parts.pop_back();
  for (std::string_view modifier : parts) {
    bool* flag = EqualsIgnoringCase(modifier, "shift")  ? &key.shift
                 : EqualsIgnoringCase(modifier, "ctrl") ? &key.ctrl
                 : EqualsIgnoringCase(modifier, "alt")  ? &key.alt
                                                        : nullptr;
    if (!flag) return "key: unknown modifier " + QuoteInput(modifier) + " in " + QuoteInput(combo);
    if (*flag) return "key: " + QuoteInput(modifier) + " given twice in " + QuoteInput(combo);
    *flag = true;
  }
  if (name.empty()) return "key: " + QuoteInput(combo) + " names no key";
  for (const KeyName& known : kKeys) {
    if (EqualsIgnoringCase(name, known.name)) {
      key.vk = known.vk;
      key.chr = known.vk == VK_SPACE ? ' ' : 0;
      return std::nullopt;
    }
  }
  // Digits and letters are given as a character alone, and `vk` keeps the value it came in with.
  if (name.size() == 1) {
    const char c = name[0];
    if (c >= '0' && c <= '9') {
      key.chr = static_cast<uint32_t>(c);
      return std::nullopt;
    }
    const char lower = ToLower(c);
    if (lower >= 'a' && lower <= 'z') {
      // Shift decides the case, not the letter as written: "Alt+P" gives 'p' and "Shift+p" gives
      // 'P'.
      key.chr = static_cast<uint32_t>(key.shift ? lower - 'a' + 'A' : lower);
      return std::nullopt;
    }
  }
  return "key: unknown key " + QuoteInput(name);
}

std::optional<Error> ReadDuration(std::string_view word, int& ms) {
  if (auto error = ReadInt("wait", word, ms)) return error;
  if (ms < 0) return "wait: " + QuoteInput(word) + " is negative";
  return std::nullopt;
}

std::optional<Error> ReadTypedText(std::string_view rest, std::string& text) {
  // The text is everything after the one blank that ends the word "type".
  if (rest.size() < 2) return Error("type needs text after one space");
  // Only one blank is dropped and further ones belong to the text, so two blanks before "a" type "
  // a".
  rest.remove_prefix(1);
  if (!IsValidUtf8(rest)) return Error("type: the text is not valid UTF-8");
  // Unsigned, because the bytes of a multi-byte character are 0x80 or more and as negative chars
  // would pass for control characters.
  for (unsigned char c : rest) {
    if (c < 0x20 || c == 0x7F)
      return Error("type: the text holds a control character (use key for those keys)");
  }
  text = rest;
  return std::nullopt;
}

// `line` must hold at least one word, or front() has nothing to return; ParseScript skips blank
// lines before calling.
std::variant<ScriptCommand, Error> ParseCommand(std::string_view line, int lineNumber) {
  const std::vector<std::string_view> words = SplitWords(line);
  const std::string_view name = words.front();
  const std::vector<std::string_view> args(words.begin() + 1, words.end());

  const auto known =
      std::find_if(kCommands.begin(), kCommands.end(), [&](const CommandName& c) { return c.name == name; });
  if (known == kCommands.end()) return "unknown command " + QuoteInput(name);

  ScriptCommand command;
  command.kind = known->kind;
  command.line = lineNumber;
  std::optional<Error> error;
  switch (command.kind) {
    case Kind::Click:
    case Kind::DblClick: error = ReadCoordinates(name, args, {&command.x1, &command.y1}); break;
    case Kind::Drag:
      error = ReadCoordinates(name, args, {&command.x1, &command.y1, &command.x2, &command.y2});
      break;
    case Kind::Key:
      error = args.size() == 1 ? ReadKeyCombo(args[0], command.key) : "key needs one key, e.g. Shift+Tab";
      break;
    case Kind::Type: {
      // Cut from the line itself, because the split words have lost the blanks between them.
      const std::string_view trimmed = TrimLeft(line);
      error = ReadTypedText(trimmed.substr(name.size()), command.text);
      break;
    }
    case Kind::Shot:
    case Kind::Dump:
      // A path with a blank in it arrives as two words and is refused.
      if (args.size() == 1) {
        command.text = args[0];
      } else {
        error = Error(name) + " needs one file name";
      }
      break;
    case Kind::Close:
      if (!args.empty()) error = "close takes no arguments";
      break;
    case Kind::Wait:
      error =
          args.size() == 1 ? ReadDuration(args[0], command.ms) : "wait needs one duration in milliseconds";
      break;
  }
  if (error) return *std::move(error);
  return command;
}

}  // namespace

// All or nothing: the first bad line drops the commands collected so far. Text with no commands
// gives an empty list, not an error.
ScriptParse ParseScript(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  std::vector<ScriptCommand> commands;
  int lineNumber = 0;
  while (!text.empty()) {
    // Counted before blank and comment lines are skipped, so that the number matches the file.
    ++lineNumber;
    const std::size_t newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    // A CRLF ending would otherwise leave '\r' in the last argument, since it is not among the
    // blanks.
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.size() > kMaxLineBytes) return ScriptError{lineNumber, "the line is longer than 1 MiB"};

    const std::string_view content = TrimLeft(line);
    if (content.empty() || content.front() == '#') continue;
    auto parsed = ParseCommand(line, lineNumber);
    if (auto* error = std::get_if<Error>(&parsed)) return ScriptError{lineNumber, std::move(*error)};
    commands.push_back(std::get<ScriptCommand>(std::move(parsed)));
  }
  return commands;
}

ScriptParse LoadScript(const std::string& path) {
  const auto cannotRead = [](int error) {
    return ScriptError{0, std::string("cannot read the script: ") + std::strerror(error)};
  };
  // Non-blocking, so that opening a FIFO with no writer returns at once to be refused.
  struct OpenFile {
    int fd;
    // Closes the file on every return below. The error message is built from errno before this
    // runs, so close() cannot change it.
    ~OpenFile() {
      if (fd >= 0) ::close(fd);
    }
  } file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
  const int fd = file.fd;
  if (fd < 0) return cannotRead(errno);
  struct stat info {};
  if (::fstat(fd, &info) != 0) return cannotRead(errno);
  // Opening a directory for reading succeeds, so the type is checked here, before the first read.
  if (!S_ISREG(info.st_mode)) return ScriptError{0, "the script is not a regular file"};
  if (static_cast<std::uintmax_t>(info.st_size) > kMaxScriptBytes)
    return ScriptError{0, "the script is larger than 16 MiB"};
  std::string text;
  char buffer[65536];
  while (true) {
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return cannotRead(errno);
    if (count == 0) break;
    // The file may have grown since fstat.
    if (text.size() + static_cast<std::size_t>(count) > kMaxScriptBytes)
      return ScriptError{0, "the script is larger than 16 MiB"};
    text.append(buffer, static_cast<std::size_t>(count));
  }
  return ParseScript(text);
}

// Letters are written in lower case because the parser takes their case from Shift: 'P' with shift
// set becomes "Shift+p", which reads back as 'P'.
std::optional<std::string> KeyComboName(const KeyCombo& key) {
  std::string name;
  if (key.ctrl) name += "Ctrl+";
  if (key.alt) name += "Alt+";
  if (key.shift) name += "Shift+";
  if (key.vk) {
    const auto known =
        std::find_if(kKeys.begin(), kKeys.end(), [&](const KeyName& k) { return k.vk == key.vk; });
    // A nonzero `vk` settles the matter: when the table lacks it, `chr` is not tried.
    if (known == kKeys.end()) return std::nullopt;
    return name + std::string(known->name);
  }
  const uint32_t c = key.chr;
  if (c >= '0' && c <= '9') return name + static_cast<char>(c);
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return name + ToLower(static_cast<char>(c));
  return std::nullopt;
}

std::string FormatScriptError(std::string_view path, const ScriptError& error) {
  std::string out = "PM_SCRIPT ";
  out += QuoteValue(path);
  if (error.line > 0) out += ":" + std::to_string(error.line);
  out += ": ";
  out += error.message;
  return out;
}

}  // namespace pm
