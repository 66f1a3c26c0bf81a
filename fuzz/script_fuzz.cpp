// Any bytes as an input script: parsing either gives commands or a one-line error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "harness/script.h"

// A run passes when it ends without abort(), so a rejected script is as good an outcome as a
// parsed one.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto result = pm::ParseScript(text);
  if (const auto* error = std::get_if<pm::ScriptError>(&result)) {
    const std::string line = pm::FormatScriptError("fuzz.txt", *error);
    // The message may quote input bytes, so both CR and LF are looked for; line numbers in errors
    // start at 1.
    if (error->line < 1 || line.find('\n') != std::string::npos || line.find('\r') != std::string::npos) {
      std::abort();
    }
    return 0;
  }
  int previousLine = 0;
  for (const pm::ScriptCommand& command : std::get<std::vector<pm::ScriptCommand>>(result)) {
    // Starting from 0, this demands lines of at least 1 that strictly rise, so two commands with
    // the same line abort too.
    if (command.line <= previousLine) std::abort();
    if (command.kind == pm::ScriptCommand::Kind::Wait && command.ms < 0) std::abort();
    previousLine = command.line;
  }
  return 0;
}
