/*
 * Appends JSON text to a single string as the calls come in, with no tree built in between. Keys,
 * values and container openings go through beforeValue, which settles the comma from the innermost
 * open level and from whether a key was just written. The field helpers are a key followed by its
 * value. Callers must pair each begin with its end and follow each key with one value.
 */
#include "base/json.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/utf8.h"

namespace pm {

namespace {

// The fewest digits that read back as the same double.
std::string ShortestDecimal(double v) {
  char buffer[32];
#if defined(__cpp_lib_to_chars)
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, result.ptr);
#else
  // A C++ library without floating-point to_chars (libc++ 14, as emscripten has it).
  for (int digits = 1;; ++digits) {
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, v);
    // Seventeen significant digits tell any two doubles apart, so the loop ends there at the
    // latest; 0.1 already stops at one digit.
    if (digits >= 17 || std::strtod(buffer, nullptr) == v) return buffer;
  }
#endif
}

}  // namespace

// A value after its key takes no comma, because key() has already been through here: in
// {"a":1,"b":2} the comma is written for key b.
void JsonWriter::beforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (levels_.empty()) return;
  if (!levels_.back().empty) out_ += ',';
  levels_.back().empty = false;
}

void JsonWriter::beginObject() {
  beforeValue();
  out_ += '{';
  // Pushed only after beforeValue, which must mark the parent level as non-empty, not the new one.
  levels_.push_back({});
}

void JsonWriter::endObject() {
  out_ += '}';
  levels_.pop_back();
}

void JsonWriter::beginArray() {
  beforeValue();
  out_ += '[';
  levels_.push_back({});
}

void JsonWriter::endArray() {
  out_ += ']';
  levels_.pop_back();
}

void JsonWriter::key(std::string_view name) {
  beforeValue();
  writeString(name);
  out_ += ':';
  afterKey_ = true;
}

void JsonWriter::value(int64_t v) {
  beforeValue();
  out_ += std::to_string(v);
}

void JsonWriter::value(uint64_t v) {
  beforeValue();
  out_ += std::to_string(v);
}

void JsonWriter::value(double v) {
  // Tested before beforeValue, since null() calls it too and a second call would put an extra
  // comma into an array.
  if (!std::isfinite(v)) return null();
  beforeValue();
  out_ += ShortestDecimal(v);
}

void JsonWriter::value(bool v) {
  beforeValue();
  out_ += v ? "true" : "false";
}

void JsonWriter::value(std::string_view v) {
  beforeValue();
  writeString(v);
}

void JsonWriter::null() {
  beforeValue();
  out_ += "null";
}

void JsonWriter::rectArray(int64_t x, int64_t y, int64_t cx, int64_t cy) {
  beginArray();
  value(x);
  value(y);
  value(cx);
  value(cy);
  endArray();
}

void JsonWriter::field(std::string_view name, int v) {
  key(name);
  value(v);
}

void JsonWriter::field(std::string_view name, unsigned v) {
  key(name);
  value(v);
}

void JsonWriter::field(std::string_view name, int64_t v) {
  key(name);
  value(v);
}

void JsonWriter::field(std::string_view name, uint64_t v) {
  key(name);
  value(v);
}

void JsonWriter::field(std::string_view name, double v) {
  key(name);
  value(v);
}

void JsonWriter::field(std::string_view name, bool v) {
  key(name);
  value(v);
}

void JsonWriter::field(std::string_view name, std::string_view v) {
  key(name);
  value(v);
}

void JsonWriter::field(std::string_view name, const char* v) {
  key(name);
  value(v);
}

void JsonWriter::fieldNull(std::string_view name) {
  key(name);
  null();
}

void JsonWriter::fieldRect(std::string_view name, int64_t x, int64_t y, int64_t cx, int64_t cy) {
  key(name);
  rectArray(x, y, cx, cy);
}

void JsonWriter::writeString(std::string_view s) {
  static constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";
  out_ += '"';
  for (std::size_t pos = 0; pos < s.size();) {
    const Utf8Step step = DecodeUtf8(s, pos);
    if (!step.valid) {
      out_ += kReplacementUtf8;
    } else if (step.code == '"') {
      out_ += "\\\"";
    } else if (step.code == '\\') {
      out_ += "\\\\";
    } else if (step.code < 0x20) {
      char escape[7];
      std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(step.code));
      out_ += escape;
    } else {
      out_.append(s.substr(pos, step.length));
    }
    pos += step.length;
  }
  out_ += '"';
}

}  // namespace pm
