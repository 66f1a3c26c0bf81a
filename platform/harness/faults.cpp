/*
 * Turns the plan text into entries and then decides, call by call, which of them fail. Parse cuts
 * the text at each ';' and takes every entry apart from its tail to its head, stopping at the
 * first error. The check method is stateful: it advances a counter in each entry that matches, so
 * asking twice about one call would shift every later @N.
 */
#include "harness/faults.h"

#include <cstdio>

#include "harness/number.h"
#include "base/quote.h"

namespace pm {

namespace {

constexpr std::string_view kBlanks = " \t";
// PM error numbers are the low word of an ERRORID; Dos* return codes are full ULONGs.
constexpr uint32_t kMaxErrorNumber = 0xFFFF;
// The whole 32-bit range, so for Dos targets only the parser's overflow result can reject a value
// as too large.
constexpr uint32_t kMaxReturnCode = 0xFFFFFFFF;

// Compares character ranges directly, so the answer does not depend on the locale; an empty string
// is refused.
bool IsIdentifier(std::string_view s) {
  const auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  if (s.empty() || !isLetter(s.front())) return false;
  for (char c : s) {
    if (!isLetter(c) && !isDigit(c)) return false;
  }
  return true;
}

std::string_view Trim(std::string_view s) {
  const std::size_t start = s.find_first_not_of(kBlanks);
  if (start == std::string_view::npos) return {};
  return s.substr(start, s.find_last_not_of(kBlanks) - start + 1);
}

// Cuts `s` at the first `separator`: returns what follows it (nullopt when absent) and
// leaves what precedes it in `s`.
std::optional<std::string_view> SplitOff(std::string_view& s, char separator) {
  const std::size_t at = s.find(separator);
  if (at == std::string_view::npos) return std::nullopt;
  const std::string_view after = s.substr(at + 1);
  s = s.substr(0, at);
  return after;
}

// A number as C writes it: 0x2A, 052 or 42.
std::errc ParseCNumber(std::string_view text, uint32_t& value) {
  // At least one character must follow the prefix; a bare "0x" falls to the octal branch.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    return ParseInteger(text.substr(2), value, 16);
  }
  // "052" is read as "52" in base 8, giving 42; a lone "0" goes on to the decimal case.
  if (text.size() > 1 && text[0] == '0') return ParseInteger(text.substr(1), value, 8);
  return ParseInteger(text, value);
}

std::string FormatHex(uint32_t value) {
  // Room for "0x", eight digits and the terminating null.
  char hex[11];
  std::snprintf(hex, sizeof hex, "0x%X", value);
  return hex;
}

}  // namespace

std::variant<FaultPlan, std::string> FaultPlan::Parse(std::string_view text) {
  FaultPlan plan;
  int number = 0;
  while (true) {
    // Empty entries are counted too, so in "A;;B" a message about B says entry 3.
    ++number;
    std::string_view rest = text;
    const std::optional<std::string_view> next = SplitOff(rest, ';');
    const std::string_view item = Trim(rest);
    text = next.value_or(std::string_view{});

    if (!item.empty()) {
      const auto fail = [&](std::string_view problem) {
        return "PM_FAULTS: entry " + std::to_string(number) + " " + QuoteInput(item) + ": " +
               std::string(problem);
      };
      std::string_view head = item;
      // The order of the cuts matters: "WinSendMsg:WM_CLOSE@2=0x10" gives up "0x10", then "2",
      // then "WM_CLOSE", leaving "WinSendMsg". Blanks around the separators are not trimmed.
      const std::optional<std::string_view> value = SplitOff(head, '=');
      const std::optional<std::string_view> count = SplitOff(head, '@');
      const std::optional<std::string_view> qualifier = SplitOff(head, ':');

      Entry entry;
      if (!IsIdentifier(head)) return fail("the target must be a function or message name");
      entry.target = head;
      if (qualifier) {
        if (!IsIdentifier(*qualifier) && !IsDecimalDigits(*qualifier)) {
          return fail("':' needs a name or a decimal number after it");
        }
        // Qualifiers are compared as text in check, so "07" and "7" would be different.
        if (IsDecimalDigits(*qualifier) && qualifier->size() > 1 && qualifier->front() == '0') {
          return fail("the number after ':' has a leading zero");
        }
        entry.qualifier = *qualifier;
      }
      // An nth of 0 means every call, so a written @0 is refused.
      if (count && (ParseInteger(*count, entry.nth) != std::errc{} || entry.nth == 0)) {
        return fail("@ needs a count from 1");
      }
      if (value && *value == "invalid") {
        entry.hit.invalid = true;
      } else if (value) {
        // 0x10000 is accepted for a Dos target and refused for others.
        const uint32_t max = entry.target.starts_with("Dos") ? kMaxReturnCode : kMaxErrorNumber;
        const std::errc parsed = ParseCNumber(*value, entry.hit.value);
        if (parsed == std::errc::result_out_of_range || (parsed == std::errc{} && entry.hit.value > max)) {
          return fail("= needs a value from 0 to " + FormatHex(max));
        }
        if (parsed != std::errc{}) return fail("= needs a number (42 or 0x2A) or 'invalid'");
      }
      plan.entries_.push_back(std::move(entry));
    }
    if (!next) break;
  }
  return plan;
}

std::optional<FaultPlan::Hit> FaultPlan::check(std::string_view target, std::string_view qualifier) {
  std::optional<Hit> result;
  // The loop does not stop at the first hit, because later entries must count the call too: with
  // "WinAlarm@2=5;WinAlarm@3=6" the second call gets 5 and the third 6.
  for (Entry& entry : entries_) {
    if (entry.target != target || (!entry.qualifier.empty() && entry.qualifier != qualifier)) continue;
    ++entry.calls;
    const bool fails = entry.nth == 0 || entry.calls == entry.nth;
    if (fails && !result) result = entry.hit;
  }
  return result;
}

}  // namespace pm
