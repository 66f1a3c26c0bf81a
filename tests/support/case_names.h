// Readable names for the cases of a parameterised test, made from a text that tells
// each case apart (a script line, an expected message), instead of gtest's raw bytes.
#pragma once

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace test {

// A gtest name from a text: its letters and digits, every other run of characters as
// one underscore, at most `longest` characters; "case" when nothing is left.
inline std::string Identifier(std::string_view text, size_t longest = 60) {
  std::string name;
  for (const char c : text) {
    if (name.size() >= longest) break;
    if (std::isalnum(static_cast<unsigned char>(c)))
      name += c;
    else if (!name.empty() && name.back() != '_')
      name += '_';
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name.empty() ? "case" : name;
}

// A name generator for INSTANTIATE_TEST_SUITE_P over `cases`: each case named by
// Identifier(text(case)), with its number added where two names would be the same.
template <class Cases, class Text>
auto NamedBy(const Cases& cases, Text text) {
  std::vector<std::string> names;
  for (const auto& c : cases) names.push_back(Identifier(text(c)));
  std::vector<std::string> unique = names;
  for (size_t i = 0; i < names.size(); ++i)
    for (size_t j = 0; j < names.size(); ++j)
      if (i != j && names[i] == names[j]) unique[i] = names[i] + "_" + std::to_string(i);
  return [unique](const auto& info) { return unique.at(info.index); };
}

}  // namespace test
