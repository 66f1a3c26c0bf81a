// One call of an os2.h function by the program: asks the fault plan whether it must
// fail, and traces it with its result when it returns.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>

#include "harness/harness.h"
#include "base/json.h"
#include "win/system.h"

namespace pm {

class ApiCall {
 public:
  explicit ApiCall(std::string_view api, std::string_view qualifier = {}) : api_(api) {
    if (!Initialized() || !Sys().harness->hasFaults()) return;
    take(Sys().harness->fault(api, qualifier));
  }
  ApiCall(const ApiCall&) = delete;
  ApiCall& operator=(const ApiCall&) = delete;

  // Whether the fault plan makes this call fail; its error is already left.
  bool failed() const { return failed_; }
  const FaultPlan::Hit& hit() const { return hit_; }
  // Whether a fault plan or a trace looks at this call: what only they need (a message
  // name, say) is worth working out only then.
  static bool Watched() {
    return Initialized() && (Sys().harness->hasFaults() || Sys().harness->trace().active());
  }
  // A second target that this call also answers to (a message name for WinSendMsg).
  void alsoMatch(std::string_view target) {
    if (failed_ || !Initialized() || !Sys().harness->hasFaults()) return;
    take(Sys().harness->fault(target));
  }

  template <typename R>
  R done(R result) {
    if (Initialized() && Sys().harness->trace().active()) Sys().harness->trace().call(api_, AsInt(result));
    return result;
  }
  template <typename R, typename Extra>
  R done(R result, Extra&& extra) {
    if (Initialized() && Sys().harness->trace().active())
      Sys().harness->trace().call(api_, AsInt(result), std::forward<Extra>(extra));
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
  bool failed_ = false;
  FaultPlan::Hit hit_;
};

}  // namespace pm
