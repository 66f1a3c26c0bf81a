// A writer of compact JSON text, for dumps and trace lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pm {

// Builds JSON text in order: open containers, keys and values; commas come by
// themselves. Strings are written as valid JSON whatever bytes they hold: ill-formed
// UTF-8 becomes U+FFFD. Doubles that JSON cannot hold (NaN, infinities) become null.
class JsonWriter {
 public:
  void beginObject();
  void endObject();
  void beginArray();
  void endArray();
  void key(std::string_view name);

  void value(int v) { value(static_cast<int64_t>(v)); }
  void value(unsigned v) { value(static_cast<uint64_t>(v)); }
  void value(int64_t v);
  void value(uint64_t v);
  void value(double v);
  void value(bool v);
  void value(std::string_view v);
  void value(const char* v) { value(std::string_view(v)); }
  void null();
  // [x,y,cx,cy]
  void rectArray(int64_t x, int64_t y, int64_t cx, int64_t cy);

  void field(std::string_view name, int v);
  void field(std::string_view name, unsigned v);
  void field(std::string_view name, int64_t v);
  void field(std::string_view name, uint64_t v);
  void field(std::string_view name, double v);
  void field(std::string_view name, bool v);
  void field(std::string_view name, std::string_view v);
  void field(std::string_view name, const char* v);
  void fieldNull(std::string_view name);
  void fieldRect(std::string_view name, int64_t x, int64_t y, int64_t cx, int64_t cy);

  const std::string& str() const { return out_; }

 private:
  struct Level {
    bool empty = true;
  };
  void beforeValue();
  void writeString(std::string_view s);

  std::string out_;
  std::vector<Level> levels_;
  bool afterKey_ = false;
};

}  // namespace pm
