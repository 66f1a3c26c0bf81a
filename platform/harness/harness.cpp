#include "harness/harness.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/utf8.h"
#include "harness/api_names.h"
#include "harness/file_output.h"
#include "harness/quote.h"
#include "harness/stop.h"
#include "win/input.h"
#include "win/message_names.h"
#include "win/system.h"

namespace pm {

namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

InputEvent Mouse(InputEvent::Kind kind, int x, int y) {
  InputEvent ev;
  ev.kind = kind;
  ev.pos = {x, y};
  ev.button = 1;
  return ev;
}

void Click(int x, int y) {
  QueueInput(Mouse(InputEvent::Kind::Motion, x, y));
  QueueInput(Mouse(InputEvent::Kind::ButtonDown, x, y));
  QueueInput(Mouse(InputEvent::Kind::ButtonUp, x, y));
}

void Key(const KeyCombo& key) {
  InputEvent ev;
  ev.kind = InputEvent::Kind::Key;
  ev.vk = key.vk;
  ev.chr = key.chr;
  ev.shift = key.shift;
  ev.ctrl = key.ctrl;
  ev.alt = key.alt;
  if (key.vk == VK_TAB && key.shift) ev.vk = VK_BACKTAB;
  QueueInput(ev);
  ev.up = true;
  QueueInput(ev);
}

void Type(const std::string& utf8) {
  for (size_t i = 0; i < utf8.size();) {
    const Utf8Step step = DecodeUtf8(utf8, i);
    i += step.length;
    KeyCombo key;
    key.chr = static_cast<uint32_t>(step.code);
    if (key.chr == ' ') key.vk = VK_SPACE;
    Key(key);
  }
}

// A point on the way from a to b, computed wide so that no coordinate overflows.
int Between(int a, int b, int step, int steps) {
  return static_cast<int>(a + (static_cast<int64_t>(b) - a) * step / steps);
}

std::vector<HWND> TopFrames() {
  std::vector<HWND> frames;
  if (Window* d = Find(HWND_DESKTOP))
    for (HWND h : d->children)
      if (IsClass(h, 0xFFFF0001u)) frames.push_back(h);
  return frames;
}

}  // namespace

std::unique_ptr<Harness> Harness::FromEnvironment(std::string& problem) {
  auto h = std::make_unique<Harness>();
  const std::string backend = Env("PM_BACKEND");
  if (backend.empty() || backend == "x11") {
    h->backend_ = Backend::X11;
  } else if (backend == "headless") {
    h->backend_ = Backend::Headless;
  } else {
    problem = "PM_BACKEND " + QuoteValue(backend) + ": use x11 or headless";
    return nullptr;
  }
  if (const std::string desktop = Env("PM_DESKTOP"); !desktop.empty()) {
    auto parsed = ParseDesktopSize(desktop);
    if (auto* err = std::get_if<std::string>(&parsed)) {
      problem = *err;
      return nullptr;
    }
    h->size_ = std::get<Size>(parsed);
  }
  if (const std::string plan = Env("PM_FAULTS"); !plan.empty()) {
    auto parsed = FaultPlan::Parse(plan);
    if (auto* err = std::get_if<std::string>(&parsed)) {
      problem = *err;
      return nullptr;
    }
    h->faults_ = std::move(std::get<FaultPlan>(parsed));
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
  return h;
}

std::optional<FaultPlan::Hit> Harness::fault(std::string_view target, std::string_view qualifier) {
  if (faults_.empty()) return std::nullopt;
  return faults_.check(target, qualifier);
}

int Harness::waitMs() const {
  if (!waiting_) return -1;
  const int32_t left = static_cast<int32_t>(waitUntil_ - NowMs());
  return left > 0 ? left : 0;
}

bool Harness::idle() {
  if (waiting_) {
    if (static_cast<int32_t>(waitUntil_ - NowMs()) > 0) return false;
    waiting_ = false;
  }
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
    endStage_ = 1;
    for (HWND frame : TopFrames()) PostMsg(frame, WM_CLOSE);
    if (!TopFrames().empty()) return;
  }
  endStage_ = 2;
  PostMsg(0, WM_QUIT);
}

bool Harness::runCommand(const ScriptCommand& cmd) {
  using Kind = ScriptCommand::Kind;
  const auto stopIfFailed = [&](int error) {
    if (error == 0) return;
    StopRun(FormatScriptError(
        scriptPath_, {cmd.line, "cannot write " + QuoteValue(cmd.text) + ": " + std::strerror(error)}));
  };
  switch (cmd.kind) {
    case Kind::Click: Click(cmd.x1, cmd.y1); break;
    case Kind::DblClick:
      Click(cmd.x1, cmd.y1);
      Click(cmd.x1, cmd.y1);
      break;
    case Kind::Drag: {
      QueueInput(Mouse(InputEvent::Kind::Motion, cmd.x1, cmd.y1));
      QueueInput(Mouse(InputEvent::Kind::ButtonDown, cmd.x1, cmd.y1));
      constexpr int kSteps = 8;
      for (int i = 1; i <= kSteps; ++i)
        QueueInput(Mouse(InputEvent::Kind::Motion, Between(cmd.x1, cmd.x2, i, kSteps),
                         Between(cmd.y1, cmd.y2, i, kSteps)));
      QueueInput(Mouse(InputEvent::Kind::ButtonUp, cmd.x2, cmd.y2));
      break;
    }
    case Kind::Key: Key(cmd.key); break;
    case Kind::Type: Type(cmd.text); break;
    case Kind::Shot: stopIfFailed(WriteScreenshot(cmd.text)); return true;
    case Kind::Dump: stopIfFailed(ReplaceFile(cmd.text, DumpWindows() + '\n')); return true;
    case Kind::Close: {
      HWND target = ActiveFrame();
      if (!target) {
        const auto frames = TopFrames();
        if (!frames.empty()) target = frames.back();
      }
      if (target) PostMsg(target, WM_CLOSE);
      break;
    }
    case Kind::Wait:
      waiting_ = true;
      waitUntil_ = NowMs() + static_cast<uint32_t>(cmd.ms);
      break;
  }
  return true;
}

}  // namespace pm
