// The input script named by PM_SCRIPT: parsed whole before the first command runs, so
// that a malformed line stops the run before any input is given.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "win/input_synth.h"

namespace pm {

// The script's name of a key press ("Shift+Tab", "Alt+p", "F5"), which reads back as
// the same combo; nothing for a key the script has no name for.
std::optional<std::string> KeyComboName(const KeyCombo& key);

struct ScriptCommand {
  enum class Kind { Click, DblClick, Drag, Key, Type, Shot, Dump, Close, Wait };
  Kind kind = Kind::Close;
  int line = 0;                        // 1-based line in the script
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // click/dblclick: (x1, y1); drag: from (x1, y1) to (x2, y2)
  KeyCombo key;
  std::string text;  // type: the UTF-8 text; shot and dump: the file path
  int ms = 0;        // wait

  friend bool operator==(const ScriptCommand&, const ScriptCommand&) = default;
};

struct ScriptError {
  int line = 0;  // 0 when the error is not about one line (the file could not be read)
  std::string message;
};

using ScriptParse = std::variant<std::vector<ScriptCommand>, ScriptError>;

ScriptParse ParseScript(std::string_view text);
ScriptParse LoadScript(const std::string& path);

// One line for standard error: "PM_SCRIPT demo.txt:3: click needs two coordinates".
std::string FormatScriptError(std::string_view path, const ScriptError& error);

}  // namespace pm
