// One call of an os2.h function by the program: asks the fault plan whether it must
// fail, and traces it as a relay does: a call event when it starts and a ret event with
// its result when it returns, so that the calls it causes stand between the two.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>

#include "base/json.h"
#include "harness/harness.h"
#include "win/system.h"

namespace pm {

class ApiCall {
 public:
  explicit ApiCall(std::string_view api, std::string_view qualifier = {}) : ApiCall(api, qualifier, nullptr) {}
  // As above with the arguments `extra` writes into the call event (e.g. "msg", "hwnd").
  template <typename Extra>
  ApiCall(std::string_view api, std::string_view qualifier, Extra&& extra) : api_(api) {
    Harness* harness = SessionHarness();
    if (!harness) return;
    if (harness->hasFaults()) take(harness->fault(api, qualifier));
    if (!harness->trace().active()) return;
    if constexpr (std::is_null_pointer_v<std::remove_cvref_t<Extra>>)
      id_ = harness->trace().call(api);
    else
      id_ = harness->trace().call(api, std::forward<Extra>(extra));
  }
  ApiCall(const ApiCall&) = delete;
  ApiCall& operator=(const ApiCall&) = delete;

  // Whether the fault plan makes this call fail; its error is already left.
  bool failed() const { return failed_; }
  const FaultPlan::Hit& hit() const { return hit_; }
  // Whether a fault plan or a trace looks at this call: what only they need (a message
  // name, say) is worth working out only then.
  static bool Watched() {
    Harness* harness = SessionHarness();
    return harness && (harness->hasFaults() || harness->trace().active());
  }
  // A second target that this call also answers to (a message name for WinSendMsg).
  void alsoMatch(std::string_view target) {
    Harness* harness = SessionHarness();
    if (failed_ || !harness || !harness->hasFaults()) return;
    take(harness->fault(target));
  }

  // The call returns `result`: traced as its ret event.
  template <typename R>
  R done(R result) {
    if (id_ != 0)
      if (Harness* harness = SessionHarness()) harness->trace().ret(id_, api_, AsInt(result));
    return result;
  }

 private:
  template <typename R>
  static int64_t AsInt(R r) {
    if constexpr (std::is_pointer_v<R>)
      return static_cast<int64_t>(reinterpret_cast<intptr_t>(r));
    else
      return static_cast<int64_t>(r);
  }

  void take(const std::optional<FaultPlan::Hit>& hit) {
    if (!hit) return;
    failed_ = true;
    hit_ = *hit;
    if (!hit_.invalid) SetError(static_cast<USHORT>(hit_.value));
  }

  std::string_view api_;
  uint64_t id_ = 0;  // the trace's ID for this call; 0 while untraced
  bool failed_ = false;
  FaultPlan::Hit hit_;
};

}  // namespace pm
