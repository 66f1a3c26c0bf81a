/*
 * Checks the exact JSON text that JsonWriter builds. Calls are made in document order, each begin
 * matched by its end, and str returns the result; the writer itself puts in the commas and colons.
 * The tests go from nesting through single values to string escaping, where broken UTF-8 is
 * replaced so that the output stays parsable.
 */
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/json.h"

namespace pm {
namespace {

std::string StringValue(std::string_view s) {
  JsonWriter json;
  json.value(s);
  return json.str();
}

TEST(JsonWriter, PlacesCommasAndColonsInNestedContainers) {
  JsonWriter json;
  json.beginObject();
  json.field("desktop", 1);
  json.key("windows");
  json.beginArray();
  json.beginObject();
  json.field("hwnd", 5u);
  json.key("children");
  json.beginArray();
  json.endArray();
  json.endObject();
  json.beginObject();
  json.endObject();
  json.endArray();
  json.fieldRect("tabrect", 980, 600, 60, 28);
  json.fieldNull("selected");
  json.endObject();
  EXPECT_EQ(
      json.str(),
      R"({"desktop":1,"windows":[{"hwnd":5,"children":[]},{}],"tabrect":[980,600,60,28],"selected":null})");
}

TEST(JsonWriter, WritesEachKindOfValue) {
  JsonWriter json;
  json.beginArray();
  json.value(std::numeric_limits<int64_t>::min());
  json.value(std::numeric_limits<uint64_t>::max());
  json.value(-3);
  json.value(0.5);
  // JSON has no notation for NaN, so null is written in its place.
  json.value(std::nan(""));
  json.value(true);
  json.value(false);
  json.null();
  json.rectArray(-1, 2, 3, 4);
  json.endArray();
  EXPECT_EQ(json.str(), "[-9223372036854775808,18446744073709551615,-3,0.5,null,true,false,null,[-1,2,3,4]]");
}

// A string literal must not turn into a bool through the pointer conversion.
TEST(JsonWriter, FieldWithStringLiteralWritesAString) {
  JsonWriter json;
  json.beginObject();
  // Converting const char* to bool is a standard conversion, which overload resolution prefers to
  // the user-defined one to a string class.
  json.field("class", "WC_FRAME");
  json.field("checked", 1);
  json.field("visible", true);
  json.field("text", std::string("abc"));
  json.endObject();
  EXPECT_EQ(json.str(), R"({"class":"WC_FRAME","checked":1,"visible":true,"text":"abc"})");
}

TEST(JsonWriter, EscapesStrings) {
  struct Case {
    std::string input;
    std::string expected;
  };
  const Case cases[] = {
      {"plain", R"("plain")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"back\\slash", R"("back\\slash")"},
      {"line\nbreak\ttab", R"("line\u000Abreak\u0009tab")"},
      {std::string("nul\0x", 5), R"("nul\u0000x")"},
      {"\x1F\x7F", "\"\\u001F\x7F\""},
      {"Page ~1 \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\"Page ~1 \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\""},
      // Ill-formed UTF-8: each maximal broken sequence becomes one U+FFFD.
      {"a\xFF"
       "b",
       "\"a\xEF\xBF\xBD"
       "b\""},
      {"\xE2\x82", "\"\xEF\xBF\xBD\""},
      {"\xE2\x82x", "\"\xEF\xBF\xBDx\""},
      {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},                                  // overlong
      {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},                  // surrogate
      {"\xF4\x90\x80\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // above U+10FFFF
      {"\x80", "\"\xEF\xBF\xBD\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StringValue(c.input), c.expected) << "input: " << testing::PrintToString(c.input);
  }
}

// Whatever bytes a window text holds, the dump stays valid JSON and keeps what was valid.
TEST(JsonWriter, AnyBytesGiveParsableJson) {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  // The euro sign comes right after byte 0xFF, so it survives only if replacing that byte doesn't
  // swallow what follows.
  bytes += "\xE2\x82\xAC";
  // parse throws on invalid JSON or UTF-8, which fails the test.
  const auto parsed = nlohmann::json::parse(StringValue(bytes));
  const std::string back = parsed.get<std::string>();
  EXPECT_EQ(back.substr(0, 128), bytes.substr(0, 128));
  EXPECT_TRUE(back.ends_with("\xE2\x82\xAC"));
}

}  // namespace
}  // namespace pm
