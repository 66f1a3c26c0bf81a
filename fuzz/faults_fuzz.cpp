// Any bytes as a fault plan: it parses or gives a one-line error, and a parsed plan
// answers calls whatever their target.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "harness/faults.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto result = pm::FaultPlan::Parse(text);
  if (const auto* error = std::get_if<std::string>(&result)) {
    if (error->find('\n') != std::string::npos || error->find('\r') != std::string::npos) std::abort();
    return 0;
  }
  auto& plan = std::get<pm::FaultPlan>(result);
  // Ask about the names the plan itself mentions, with and without a qualifier.
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find(';', start), text.size());
    const std::string_view item = text.substr(start, end - start);
    const std::string_view target = item.substr(0, item.find_first_of(":@="));
    const std::size_t colon = item.find(':');
    const std::string_view qualifier = colon == std::string_view::npos
                                           ? std::string_view{}
                                           : item.substr(colon + 1, item.find_first_of("@=") - colon - 1);
    for (int i = 0; i < 3; ++i) {
      plan.check(target);
      plan.check(target, qualifier);
    }
    start = end + 1;
  }
  return 0;
}
