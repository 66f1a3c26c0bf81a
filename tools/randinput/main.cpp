// randinput: writes a PM_SCRIPT of random user input.
//
//   randinput [--seed N] [--events N] [--desktop WxH] [--area X,Y,CX,CY]
//             [--dump-every N] [--dump-prefix TEXT] [--extreme PERCENT] [-o FILE]
//
// The script writes no file but its dumps (<prefix>NNNNNNN.json every --dump-every
// events, and <prefix>end.json before the closing `close`), relative to the folder the
// program runs in. Without -o it goes to standard output.
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "generator.h"

namespace {

constexpr int kUsageError = 2;

// True only if the whole text is an integer that fits T. from_chars skips no leading space and
// takes no plus sign, and the end check refuses a tail, as in 12x. In that case out already holds
// 12, so a caller must give up on false rather than go on with the value.
template <typename T>
bool ReadNumber(std::string_view text, T& out) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc{} && end == text.data() + text.size();
}

// "A<sep>B<sep>..." into exactly `count` non-negative integers.
std::optional<std::vector<int>> ReadList(std::string_view text, char separator, size_t count) {
  std::vector<int> numbers;
  // For 640x480 with separator x, the first pass reads 640 and moves start to 4; the second finds
  // no separator, reads the rest and ends the loop. A trailing separator leaves an empty last
  // piece, which ReadNumber refuses.
  for (size_t start = 0;;) {
    const size_t end = text.find(separator, start);
    int n = 0;
    if (!ReadNumber(text.substr(start, end == std::string_view::npos ? end : end - start), n) || n < 0)
      return std::nullopt;
    numbers.push_back(n);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  if (numbers.size() != count) return std::nullopt;
  return numbers;
}

int Usage(const std::string& problem) {
  std::cerr << "randinput: " << problem
            << "\nusage: randinput [--seed N] [--events N] [--desktop WxH] [--area X,Y,CX,CY]"
               " [--dump-every N] [--dump-prefix TEXT] [--extreme PERCENT] [-o FILE]\n";
  return kUsageError;
}

}  // namespace

int main(int argc, char** argv) {
  randinput::Options options;
  std::optional<std::string> output;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Every option takes a value, so this is checked before the name is looked at, and it keeps
    // argv[++i] below argc.
    if (i + 1 >= argc) return Usage(std::string(arg) + " needs a value");
    const std::string_view value = argv[++i];
    const auto bad = [&] { return Usage(std::string(arg) + ": bad value \"" + std::string(value) + "\""); };
    if (arg == "--seed") {
      if (!ReadNumber(value, options.seed)) return bad();
    } else if (arg == "--events") {
      if (!ReadNumber(value, options.events) || options.events < 0) return bad();
    } else if (arg == "--extreme") {
      if (!ReadNumber(value, options.extremePercent) || options.extremePercent > 100) return bad();
    } else if (arg == "--dump-every") {
      if (!ReadNumber(value, options.dumpEvery) || options.dumpEvery < 0) return bad();
    } else if (arg == "--desktop") {
      const auto size = ReadList(value, 'x', 2);
      // The generator takes remainders by these sides, so zero must not reach it. A zero width or
      // height in --area is accepted, because it stands for the whole desktop.
      if (!size || (*size)[0] == 0 || (*size)[1] == 0) return bad();
      options.desktopCx = (*size)[0];
      options.desktopCy = (*size)[1];
    } else if (arg == "--area") {
      const auto area = ReadList(value, ',', 4);
      if (!area) return bad();
      options.focus = {(*area)[0], (*area)[1], (*area)[2], (*area)[3]};
    } else if (arg == "--dump-prefix") {
      // The prefix becomes part of a dump line in the script, where a line break would split the
      // command in two.
      if (value.find_first_of(" \t\r\n") != std::string_view::npos) return bad();
      options.dumpPrefix = value;
    } else if (arg == "-o") {
      output = value;
    } else {
      return Usage("unknown option " + std::string(arg));
    }
  }

  std::ofstream file;
  // Opened only once the whole command line has been accepted, so a bad option does not truncate
  // an existing file.
  if (output) {
    file.open(*output);
    if (!file) {
      std::cerr << "randinput: cannot write " << *output << "\n";
      return 1;
    }
  }
  std::ostream& out = output ? file : std::cout;
  for (const std::string& line : randinput::Generate(options)) out << line << '\n';
  // Buffered output can still fail at this point, so the stream is tested after the flush.
  out.flush();
  if (!out) {
    std::cerr << "randinput: writing the script failed\n";
    return 1;
  }
  return 0;
}
