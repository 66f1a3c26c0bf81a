#include "generator.h"

#include <array>
#include <cstdio>
#include <initializer_list>
#include <string_view>

namespace randinput {

namespace {

// splitmix64: small, fast and the same everywhere.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int below(size_t n) { return static_cast<int>(next() % n); }
  bool percent(int p) { return below(100) < p; }
  template <typename T, size_t N>
  const T& pick(const std::array<T, N>& from) {
    return from[static_cast<size_t>(below(N))];
  }

 private:
  uint64_t state_;
};

// Keys a user presses, with any modifiers.
constexpr std::array<std::string_view, 29> kKeys = {
    "Tab",    "Tab",      "Tab",  "Enter", "Escape",    "Space",  "Up",     "Down", "Left", "Right",
    "PageUp", "PageDown", "Home", "End",   "Backspace", "Delete", "Insert", "F1",   "F2",   "F3",
    "F4",     "F5",       "F6",   "F7",    "F8",        "F9",     "F10",    "F11",  "F12"};
constexpr std::string_view kLettersAndDigits = "abcdefghijklmnopqrstuvwxyz0123456789";
// Typed text: ASCII, and characters of two, three and four bytes in UTF-8 (e with an
// acute accent, sharp s, the euro sign, a CJK ideograph, an emoji).
constexpr std::string_view kAsciiText = "aZ7 .-~";
constexpr std::array<std::string_view, 5> kWideText = {"\xC3\xA9", "\xC3\x9F", "\xE2\x82\xAC", "\xE6\x97\xA5",
                                                       "\xF0\x9F\x93\x96"};

// The last twentieth of the events may close the program.
constexpr int kClosingShareInverse = 20;

struct Point {
  int x, y;
};

class Writer {
 public:
  Writer(const Options& options, Random& random) : options_(options), random_(random) {}

  // Past this point close-like input is fair game: Alt+F4, and a Window List left
  // open to whatever comes next (its Delete and C close the program).
  void allowClosing() { closing_ = true; }

  void event(std::vector<std::string>& out) {
    const int roll = random_.below(100);
    if (roll < 30) {
      const Point p = pointerTarget();
      out.push_back(Command("click", {p.x, p.y}));
    } else if (roll < 35) {
      const Point p = pointerTarget();
      out.push_back(Command("dblclick", {p.x, p.y}));
    } else if (roll < 45) {
      const Point from = pointerTarget();
      const Point to = random_.percent(70) ? near(from) : anywhere();
      out.push_back(Command("drag", {from.x, from.y, to.x, to.y}));
    } else if (roll < 85) {
      out.push_back("key " + keyCombo());
    } else if (roll < 97) {
      out.push_back("type " + text());
    } else if (roll < 99) {
      windowList(out);
    } else {
      out.push_back(Command("wait", {1 + random_.below(5)}));
    }
  }

 private:
  static std::string Command(std::string_view name, std::initializer_list<int> numbers) {
    std::string line(name);
    for (int n : numbers) line += ' ' + std::to_string(n);
    return line;
  }

  Point anywhere() {
    if (random_.percent(options_.extremePercent))
      return {extreme(options_.desktopCx), extreme(options_.desktopCy)};
    return {random_.below(options_.desktopCx), random_.below(options_.desktopCy)};
  }
  // One coordinate at or near an end of the script's range, or of the desktop's side.
  int extreme(int side) {
    const std::array<int, 8> ends = {-32768, -32767, -1, 0, side - 1, side, 32766, 32767};
    return random_.percent(20) ? random_.below(65536) - 32768 : random_.pick(ends);
  }
  Point pointerTarget() {
    const Area& a = options_.focus;
    if (a.cx <= 0 || a.cy <= 0 || random_.percent(25)) return anywhere();
    return {a.x + random_.below(a.cx), a.y + random_.below(a.cy)};
  }
  Point near(Point p) {
    const auto clamp = [](int v, int size) { return v < 0 ? 0 : v >= size ? size - 1 : v; };
    return {clamp(p.x + random_.below(121) - 60, options_.desktopCx),
            clamp(p.y + random_.below(121) - 60, options_.desktopCy)};
  }

  void windowList(std::vector<std::string>& out) {
    out.push_back("key Ctrl+Escape");
    if (closing_) return;
    for (int moves = random_.below(3); moves > 0; --moves)
      out.push_back(random_.percent(50) ? "key Up" : "key Down");
    out.push_back(random_.percent(50) ? "key Enter" : "key Escape");
  }

  std::string keyCombo() {
    const bool ctrl = random_.percent(15), alt = random_.percent(20), shift = random_.percent(20);
    const std::string key =
        random_.percent(30)
            ? std::string(1, kLettersAndDigits[static_cast<size_t>(random_.below(kLettersAndDigits.size()))])
            : std::string(random_.pick(kKeys));
    // Before the end, Alt+F4 (close) and Ctrl+Escape (the Window List, whose keys close
    // programs) come only through windowList() or not at all.
    const bool early = !closing_ && ((alt && key == "F4") || (ctrl && key == "Escape"));
    std::string combo;
    if (ctrl && !early) combo += "Ctrl+";
    if (alt && !early) combo += "Alt+";
    if (shift) combo += "Shift+";
    return combo + key;
  }

  std::string text() {
    // Now and then one long word, which a text control must wrap and take without freezing.
    if (random_.percent(1))
      return std::string(static_cast<size_t>(2000 + random_.below(3000)),
                         kLettersAndDigits[static_cast<size_t>(random_.below(kLettersAndDigits.size()))]);
    std::string out;
    const int pieces = 1 + random_.below(12);
    for (int i = 0; i < pieces; ++i) {
      if (random_.percent(80))
        out += kAsciiText[static_cast<size_t>(random_.below(kAsciiText.size()))];
      else
        out += random_.pick(kWideText);
    }
    return out;
  }

  const Options& options_;
  Random& random_;
  bool closing_ = false;
};

}  // namespace

std::string DumpName(const Options& options, int events) {
  char number[16];
  std::snprintf(number, sizeof number, "%07d", events);
  return options.dumpPrefix + number + ".json";
}

std::vector<std::string> Generate(const Options& options) {
  Random random(options.seed);
  Writer writer(options, random);
  std::vector<std::string> lines;
  lines.reserve(static_cast<size_t>(options.events) + 16);
  lines.push_back("# randinput: seed " + std::to_string(options.seed) + ", " +
                  std::to_string(options.events) + " events");
  const int closingFrom = options.events - options.events / kClosingShareInverse;
  for (int i = 1; i <= options.events; ++i) {
    if (i == closingFrom) writer.allowClosing();
    writer.event(lines);
    if (options.dumpEvery > 0 && i % options.dumpEvery == 0) lines.push_back("dump " + DumpName(options, i));
  }
  lines.push_back("dump " + options.dumpPrefix + "end.json");
  lines.push_back("close");
  return lines;
}

}  // namespace randinput
