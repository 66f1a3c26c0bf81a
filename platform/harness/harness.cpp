/*
 * Sets up a session's harness from environment variables and then drives the program with its
 * script. FromEnvironment() checks the settings one by one and gives up at the first bad one.
 * Afterwards idle() is the engine: each call runs at most one script command, holds back while a
 * wait is pending, and on the headless backend winds the session down once the script is used up.
 * The wait state is shared by runCommand(), which sets the deadline, idle(), which clears it, and
 * waitMs(), which reports what is left.
 */
#include "harness/harness.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/quote.h"
#include "harness/api_names.h"
#include "harness/file_output.h"
#include "harness/stop.h"
#include "win/input_synth.h"
#include "win/message_names.h"
#include "win/system.h"

namespace pm {

namespace {

// An unset variable and an empty one both come back as an empty string, so setting a variable to
// nothing is the same as leaving it out.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

}  // namespace

// The system installs the session's Harness as the window manager's hooks, and nothing else.
Harness* SessionHarness() {
  const System* sys = SessionSystem();
  return sys ? static_cast<Harness*>(sys->harness.get()) : nullptr;
}

// On failure returns null with a one-line message in `problem`. The trace and the recording are
// opened last, so a bad setting found earlier returns before either file is opened.
std::unique_ptr<Harness> Harness::FromEnvironment(std::string& problem) {
  auto h = std::make_unique<Harness>();
  const std::string backend = Env("PM_BACKEND");
  if (backend.empty()) {
    // A Wayland session's own client, unless a virtual desktop is asked for: that is
    // one X window. X11 (through XWayland) is still there should the compositor not answer.
    const bool waylandSession = !Env("WAYLAND_DISPLAY").empty() && Env("PM_DESKTOP").empty();
    h->backend_ = waylandSession ? Backend::Wayland : Backend::X11;
    // Set only when the backend was picked here by default, not when PM_BACKEND names one.
    h->backendChosen_ = true;
  } else if (backend == "x11") {
    h->backend_ = Backend::X11;
  } else if (backend == "wayland") {
    h->backend_ = Backend::Wayland;
  } else if (backend == "headless") {
    h->backend_ = Backend::Headless;
  } else if (backend == "browser") {
    h->backend_ = Backend::Browser;
  } else {
    problem = "PM_BACKEND " + QuoteValue(backend) + ": use x11, wayland, headless or browser";
    return nullptr;
  }
  if (const std::string desktop = Env("PM_DESKTOP"); !desktop.empty()) {
    auto parsed = ParseDesktopSize(desktop);
    if (auto* err = std::get_if<std::string>(&parsed)) {
      problem = *err;
      return nullptr;
    }
    h->size_ = std::get<Size>(parsed);
    h->sizeGiven_ = true;
  }
  if (const std::string scale = Env("PM_SCALE"); !scale.empty()) {
    auto parsed = ParseScaleSetting(scale);
    if (auto* err = std::get_if<std::string>(&parsed)) {
      problem = *err;
      return nullptr;
    }
    h->scaleQuarters_ = std::get<int>(parsed);
  }
  if (const std::string plan = Env("PM_FAULTS"); !plan.empty()) {
    auto parsed = FaultPlan::Parse(plan);
    if (auto* err = std::get_if<std::string>(&parsed)) {
      problem = *err;
      return nullptr;
    }
    h->faults_ = std::move(std::get<FaultPlan>(parsed));
    // Checked after the plan has moved into the harness, because the name returned is a view into
    // the plan's own entries. The message copies it before the harness is destroyed on return.
    if (auto unknown = h->faults_.unknownTarget([](std::string_view target) {
          return IsApiFunctionName(target) || IsKnownMessageName(target);
        })) {
      problem =
          "PM_FAULTS: unknown target " + QuoteInput(*unknown) + ": neither an os2.h function nor a message";
      return nullptr;
    }
  }
  if (const std::string script = Env("PM_SCRIPT"); !script.empty()) {
    auto parsed = LoadScript(script);
    if (auto* err = std::get_if<ScriptError>(&parsed)) {
      problem = FormatScriptError(script, *err);
      return nullptr;
    }
    h->script_ = std::move(std::get<std::vector<ScriptCommand>>(parsed));
    h->scriptPath_ = script;
  }
  if (const std::string trace = Env("PM_TRACE"); !trace.empty() && !h->trace_.open(trace)) {
    problem = "PM_TRACE " + QuoteValue(trace) + ": cannot be opened for writing: " + std::strerror(errno);
    return nullptr;
  }
  if (const std::string record = Env("PM_RECORD"); !record.empty() && !h->recorder_.open(record)) {
    problem = "PM_RECORD " + QuoteValue(record) + ": cannot be opened for writing: " + std::strerror(errno);
    return nullptr;
  }
  return h;
}

std::optional<FaultPlan::Hit> Harness::fault(std::string_view target, std::string_view qualifier) {
  if (faults_.empty()) return std::nullopt;
  return faults_.check(target, qualifier);
}

void Harness::input(const InputEvent& ev) {
  if (recorder_.active()) recorder_.input(ev, NowMs());
}

bool Harness::messageBox(std::string_view caption, std::string_view text, ULONG style) {
  trace_.msgbox(caption, text, style);
  return backend_ == Backend::Headless;
}

// Gives -1 when no wait is pending, 0 when the deadline has passed, and otherwise the milliseconds
// left. The signed 32-bit difference stays right when a 32-bit clock wraps: a deadline of 50 seen
// at 4294967246 leaves 100.
int Harness::waitMs() const {
  if (!waiting_) return -1;
  const int32_t left = static_cast<int32_t>(waitUntil_ - NowMs());
  return left > 0 ? left : 0;
}

// Returns true when it ran a command or a closing step, and false while waiting or when there is
// nothing left to do.
bool Harness::idle() {
  if (waiting_) {
    if (static_cast<int32_t>(waitUntil_ - NowMs()) > 0) return false;
    waiting_ = false;
  }
  // The index moves on before the command runs, so an idle() reached from within that command
  // would not run it a second time.
  if (next_ < script_.size()) return runCommand(script_[next_++]);
  if (backend_ == Backend::Headless) {
    endOfScript();
    return true;
  }
  return false;
}

void Harness::endOfScript() {
  // The user closes what is left; a program that still waits then gets WM_QUIT.
  if (endStage_ == 0) {
    // The stage is kept between calls. With frames open, the first call posts WM_CLOSE to each and
    // returns, leaving the program a turn to handle them; the next idle() posts WM_QUIT. With no
    // frames, both stages pass in one call.
    endStage_ = 1;
    for (HWND frame : DesktopFrames()) PostMsg(frame, WM_CLOSE);
    if (!DesktopFrames().empty()) return;
  }
  endStage_ = 2;
  PostMsg(0, WM_QUIT);
}

bool Harness::runCommand(const ScriptCommand& cmd) {
  using Kind = ScriptCommand::Kind;
  // A shot or dump that cannot be written stops the run, with a message that names the script and
  // the line of the command.
  const auto stopIfFailed = [&](int error) {
    if (error == 0) return;
    StopRun(FormatScriptError(
        scriptPath_, {cmd.line, "cannot write " + QuoteValue(cmd.text) + ": " + std::strerror(error)}));
  };
  switch (cmd.kind) {
    case Kind::Click: InputSynth().click({cmd.x1, cmd.y1}); break;
    case Kind::DblClick: InputSynth().doubleClick({cmd.x1, cmd.y1}); break;
    case Kind::Drag: InputSynth().drag({cmd.x1, cmd.y1}, {cmd.x2, cmd.y2}); break;
    case Kind::Key: InputSynth().key(cmd.key); break;
    case Kind::Type: InputSynth().type(cmd.text); break;
    case Kind::Shot: stopIfFailed(WriteScreenshot(cmd.text)); return true;
    case Kind::Dump: stopIfFailed(ReplaceFile(cmd.text, DumpWindows() + '\n')); return true;
    case Kind::Close: {
      // Without an active frame the last one in DesktopFrames() is closed instead; with no frames
      // at all the command does nothing.
      HWND target = ActiveFrame();
      if (!target) {
        const auto frames = DesktopFrames();
        if (!frames.empty()) target = frames.back();
      }
      if (target) PostMsg(target, WM_CLOSE);
      break;
    }
    case Kind::Wait:
      // Nothing sleeps here: only the deadline is noted, and idle() withholds the next command
      // until it has passed.
      waiting_ = true;
      waitUntil_ = NowMs() + static_cast<uint32_t>(cmd.ms);
      break;
  }
  return true;
}

}  // namespace pm
