/*
 * Builds an error's text once, at construction, so what() can return a pointer into a string the
 * exception owns.
 */
#include "diagnostic.h"

#include <utility>

namespace rc {

std::string Diagnostic::Text() const {
  std::string text = where.file;
  if (where.line > 0) text += ":" + std::to_string(where.line);
  return text + ": error: " + message;
}

ScriptError::ScriptError(Location where, std::string message)
    : diagnostic_{std::move(where), std::move(message)}, text_(diagnostic_.Text()) {}

}  // namespace rc
