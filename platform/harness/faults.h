// The fault plan named by PM_FAULTS: which of the program's calls fail, and how.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace pm {

// A ';'-separated list of TARGET[:QUALIFIER][@N][=VALUE] entries. Empty entries are
// skipped, so a trailing ';' is fine.
class FaultPlan {
 public:
  // What a failing call leaves: the error number (or a DosGetResource return code),
  // or, for a notebook query that can say so, BOOKERR_INVALID_PARAMETERS instead.
  struct Hit {
    uint32_t value = kDefaultError;
    bool invalid = false;
    friend bool operator==(const Hit&, const Hit&) = default;
  };
  static constexpr uint32_t kDefaultError = 0x1001;

  // The plan, or a one-line message naming the entry that does not parse.
  static std::variant<FaultPlan, std::string> Parse(std::string_view text);

  // Called once for each call of the program that the plan could make fail, in call
  // order. Every entry matching (target, qualifier) counts the call; the call fails if
  // any of them says so, with the value of the first that does.
  std::optional<Hit> check(std::string_view target, std::string_view qualifier = {});

  bool empty() const { return entries_.empty(); }
  // The first target for which `known` answers false, if any.
  template <typename Known>
  std::optional<std::string_view> unknownTarget(Known known) const {
    for (const Entry& entry : entries_)
      if (!known(std::string_view(entry.target))) return std::string_view(entry.target);
    return std::nullopt;
  }

 private:
  struct Entry {
    std::string target;
    std::string qualifier;  // empty: matches every call of the target
    uint32_t nth = 0;       // 0: every matching call fails
    Hit hit;
    uint64_t calls = 0;  // matching calls seen so far
  };

  std::vector<Entry> entries_;
};

}  // namespace pm
