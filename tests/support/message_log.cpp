/*
 * Records the messages that reach window procedures and checks them against a table of expected
 * rows. A log puts its own hook in place of the current one, calls the older hook first, then
 * filters each message and appends what passes to its list. The check walks that list and the
 * table together and, where they part, builds a printout of two columns. Nested logs have to be
 * destroyed in the reverse order of their making, since each destructor puts back the hook its
 * constructor found.
 */
#include "support/message_log.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "win/system.h"

namespace test {

namespace {

std::string Hex(uintptr_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%lx", static_cast<unsigned long>(value));
  return text;
}

std::string Param(MPARAM mp) { return Hex(reinterpret_cast<uintptr_t>(mp)); }

std::string WindowName(HWND hwnd, const WindowNames& names) {
  const auto it = names.find(hwnd);
  return it == names.end() ? Hex(hwnd) : it->second;
}

const char* ViaName(Via via) { return via == Via::Sent ? "sent" : "posted"; }

bool RowMatches(const Received& r, const Row& row) {
  return r.hwnd == row.hwnd && r.msg == row.msg && r.via == row.via && (!row.mp1 || *row.mp1 == r.mp1) &&
         (!row.mp2 || *row.mp2 == r.mp2);
}

// A row of the printout: the parameters show where the expected row compares them.
std::string Describe(const Row& row, const WindowNames& names) {
  std::string text = WindowName(row.hwnd, names) + " " + pm::MessageName(row.msg) + " " + ViaName(row.via);
  if (row.mp1) text += " mp1=" + Param(*row.mp1);
  if (row.mp2) text += " mp2=" + Param(*row.mp2);
  if (row.optional) text += " (optional)";
  return text;
}

// `beside` is the expected row on the same line, or null when there is none; without it no
// parameters are printed.
std::string Describe(const Received& r, const Row* beside, const WindowNames& names) {
  std::string text = WindowName(r.hwnd, names) + " " + r.name() + " " + ViaName(r.via);
  if (beside && beside->mp1) text += " mp1=" + Param(r.mp1);
  if (beside && beside->mp2) text += " mp2=" + Param(r.mp2);
  return text;
}

struct Line {
  const Row* expected;
  const Received* actual;
};

}  // namespace

std::string Received::name() const { return pm::MessageName(msg); }

Row Row::Optional() const {
  Row r = *this;
  r.optional = true;
  return r;
}

Row Row::Mp1(MPARAM value) const {
  Row r = *this;
  r.mp1 = value;
  return r;
}

Row Row::Mp2(MPARAM value) const {
  Row r = *this;
  r.mp2 = value;
  return r;
}

::testing::AssertionResult SequenceIs(const std::vector<Received>& actual, const std::vector<Row>& expected,
                                      const WindowNames& names) {
  // Walk both in step; an optional row that does not match is skipped.
  std::vector<Line> lines;
  size_t a = 0, e = 0;
  std::optional<size_t> parted;
  while (e < expected.size()) {
    // The match is greedy and does not step back: an optional row that fits takes the message even
    // when the next row wants it too. With A (optional), A expected and a single A received, the
    // second row is left without a message.
    if (a < actual.size() && RowMatches(actual[a], expected[e])) {
      lines.push_back({&expected[e++], &actual[a++]});
    } else if (expected[e].optional) {
      lines.push_back({&expected[e++], nullptr});
    } else {
      // This is an index into `lines`, so skipped optional rows count: after two matches and one
      // skip it is 3, printed as row 4.
      parted = lines.size();
      break;
    }
  }
  if (!parted && a == actual.size()) return ::testing::AssertionSuccess();
  if (!parted) parted = lines.size();
  // The rest is paired by position without comparing, so one missing message shifts the lines
  // below it.
  while (e < expected.size() || a < actual.size()) {
    lines.push_back(
        {e < expected.size() ? &expected[e++] : nullptr, a < actual.size() ? &actual[a++] : nullptr});
  }

  std::vector<std::pair<std::string, std::string>> cells;
  size_t width = std::string("expected").size();
  for (const Line& line : lines) {
    std::string left = line.expected ? Describe(*line.expected, names) : "-";
    std::string right = line.actual ? Describe(*line.actual, line.expected, names) : "-";
    width = std::max(width, left.size());
    cells.emplace_back(std::move(left), std::move(right));
  }
  std::ostringstream out;
  out << "the messages differ from row " << *parted + 1 << " on:\n";
  auto put = [&](const std::string& mark, const std::string& left, const std::string& right) {
    // `width` is at least the length of the heading and of each left cell, so the subtraction
    // cannot wrap and three or more spaces remain.
    out << mark << left << std::string(width + 3 - left.size(), ' ') << right << "\n";
  };
  put("      ", "expected", "received");
  for (size_t i = 0; i < cells.size(); ++i) {
    std::string number = std::to_string(i + 1);
    number = (i == *parted ? "> " : "  ") + std::string(3 - std::min<size_t>(3, number.size()), ' ') +
             number + " ";
    put(number, cells[i].first, cells[i].second);
  }
  return ::testing::AssertionFailure() << out.str();
}

// The old hook is saved before the new one replaces it. The new one holds `this`, so the log must
// stay at its address while hooked.
MessageLog::MessageLog(std::vector<Received>* into) : list_(into ? into : &own_), before_(pm::Sys().hook) {
  pm::SetMessageHook({[this](HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, Via via) {
    if (before_.onEnter) before_.onEnter(hwnd, msg, mp1, mp2, via);
    record({hwnd, msg, mp1, mp2, via});
  }});
}

// The hook is put back only while the window system is up.
MessageLog::~MessageLog() {
  if (pm::Initialized()) pm::SetMessageHook(before_);
}

MessageLog& MessageLog::Watch(HWND hwnd, std::string name) {
  watched_.push_back(hwnd);
  return Name(hwnd, std::move(name));
}

MessageLog& MessageLog::Name(HWND hwnd, std::string name) {
  names_[hwnd] = std::move(name);
  return *this;
}

MessageLog& MessageLog::Ignore(std::initializer_list<ULONG> msgs) {
  ignored_.insert(ignored_.end(), msgs.begin(), msgs.end());
  return *this;
}

MessageLog& MessageLog::Keep(std::function<bool(const Received&)> keep) {
  keep_ = std::move(keep);
  return *this;
}

::testing::AssertionResult MessageLog::Matches(const std::vector<Row>& expected) const {
  return SequenceIs(*list_, expected, names_);
}

// An empty watch list lets every window through. `keep_` is asked last, so it sees only messages
// that the other two filters let pass.
void MessageLog::record(const Received& r) {
  if (!watched_.empty() && std::find(watched_.begin(), watched_.end(), r.hwnd) == watched_.end()) return;
  if (std::find(ignored_.begin(), ignored_.end(), r.msg) != ignored_.end()) return;
  if (keep_ && !keep_(r)) return;
  list_->push_back(r);
}

}  // namespace test
