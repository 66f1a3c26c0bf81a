// What the window manager tells the session's harness (trace, recording) and asks of it
// (the script's next step), without knowing the harness: the harness lies above and
// implements this, and the system installs it when the session starts.
#pragma once

#include <optional>
#include <string_view>

#include <os2.h>

#include "display/display.h"

namespace pm {

class SessionHooks {
 public:
  virtual ~SessionHooks() = default;
  // Real input arrived, before it is routed (a recording keeps it).
  virtual void input(const InputEvent& ev) = 0;
  // A message box is asked for. True when the session answers it itself with OK
  // (headless, where no one could press its buttons).
  virtual bool messageBox(std::string_view caption, std::string_view text, ULONG style) = 0;
  virtual void alarm(ULONG style) = 0;
  virtual void beep(ULONG hz, ULONG ms) = 0;
  // The program waits for input with everything painted: true when the session gave
  // the queue work (a script command).
  virtual bool idle() = 0;
  // How long the session waits before it wants idle() again; -1 when it does not.
  virtual int waitMs() const = 0;
  // The scale the session was told to draw at (PM_SCALE), in quarters, which holds
  // whatever the host says; none when the host's scale is followed.
  virtual std::optional<int> scaleQuarters() const = 0;
};

}  // namespace pm
