// Where something in a script is, and what is wrong there.
#pragma once

#include <exception>
#include <string>

namespace rc {

struct Location {
  std::string file;
  int line = 0;  // 0: the file as a whole
};

struct Diagnostic {
  Location where;
  std::string message;

  // "file:line: error: message", the form compilers and editors understand.
  std::string Text() const;
};

// Thrown inside the compiler's stages; the public entry points turn it into a Diagnostic.
class ScriptError : public std::exception {
 public:
  ScriptError(Location where, std::string message);
  const Diagnostic& diagnostic() const { return diagnostic_; }
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  Diagnostic diagnostic_;
  std::string text_;
};

}  // namespace rc
