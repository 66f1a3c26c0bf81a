// The harness: the platform's own settings for tests and tools (backend, desktop
// size, input script, trace and fault plan), read once when the system starts.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "harness/desktop_size.h"
#include "harness/faults.h"
#include "harness/recorder.h"
#include "harness/scale_setting.h"
#include "harness/script.h"
#include "harness/trace.h"
#include "win/session_hooks.h"

namespace pm {

enum class Backend { X11, Wayland, Headless, Browser };

// The window manager hears from it and asks it through SessionHooks.
class Harness final : public SessionHooks {
 public:
  // Reads PM_BACKEND, PM_DESKTOP, PM_SCALE, PM_SCRIPT, PM_TRACE, PM_FAULTS and PM_RECORD; nullptr
  // with the reason in `problem` when one of them is malformed.
  static std::unique_ptr<Harness> FromEnvironment(std::string& problem);

  Backend backend() const { return backend_; }
  // Whether the backend was chosen from the session (PM_BACKEND unset), not named.
  bool backendChosen() const { return backendChosen_; }
  Size desktopSize() const { return size_; }
  // PM_SCALE in quarters, when it is set.
  std::optional<int> scaleQuarters() const override { return scaleQuarters_; }
  // Whether PM_DESKTOP named the size (else it is the headless default).
  bool desktopSizeGiven() const { return sizeGiven_; }
  Trace& trace() { return trace_; }
  Recorder& recorder() { return recorder_; }
  // Whether this call of the program's must fail; counts the call.
  std::optional<FaultPlan::Hit> fault(std::string_view target, std::string_view qualifier = {});
  bool hasFaults() const { return !faults_.empty(); }

  // Records real input when a recording is on.
  void input(const InputEvent& ev) override;
  // Traces the box; headless it is answered at once.
  bool messageBox(std::string_view caption, std::string_view text, ULONG style) override;
  void alarm(ULONG style) override { trace_.alarm(style); }
  void beep(ULONG hz, ULONG ms) override { trace_.beep(hz, ms); }
  // Called when the program waits for input with everything painted: runs the next
  // script command. Answers true when it did something, so the queue has work again.
  bool idle() override;
  // How long the harness waits before it wants idle() again; -1 when it does not.
  int waitMs() const override;
  // The system is going down.
  void finish() { recorder_.finish(); }

 private:
  bool runCommand(const ScriptCommand& cmd);
  void endOfScript();

  Backend backend_ = Backend::X11;
  bool backendChosen_ = false;
  Size size_{1024, 768};
  std::optional<int> scaleQuarters_;
  bool sizeGiven_ = false;
  Trace trace_;
  Recorder recorder_;
  FaultPlan faults_;
  std::string scriptPath_;
  std::vector<ScriptCommand> script_;
  size_t next_ = 0;
  uint32_t waitUntil_ = 0;
  bool waiting_ = false;
  int endStage_ = 0;  // headless: 1 frames closed, 2 WM_QUIT posted
};

// The harness of the session that is up, or whose start failed after its settings were
// read; null before the first WinInitialize, after WinTerminate, or when they were malformed.
Harness* SessionHarness();

// The desktop and its window tree as JSON.
std::string DumpWindows();
// Writes the desktop surface as a PNG in place of `path`; 0, or the errno of the failure.
int WriteScreenshot(const std::string& path);

}  // namespace pm
