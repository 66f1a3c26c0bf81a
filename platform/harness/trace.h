// The event trace named by PM_TRACE: one JSON object per line, appended and flushed as
// each event happens, so that a run that crashes still leaves every event before it, and
// a trace that cannot be written stops the run rather than lose events.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace pm {

class JsonWriter;

class Trace {
 public:
  Trace() = default;
  Trace(Trace&& other) noexcept;
  Trace& operator=(Trace&& other) noexcept;
  ~Trace();

  // Opens `path` for appending, creating it if need be; a FIFO only when something
  // already reads it. On failure returns false with errno set and the trace stays inactive.
  bool open(const std::string& path);
  bool active() const { return fd_ >= 0; }

  // {"event":"call","api":API,"result":RESULT}
  void call(std::string_view api, int64_t result);
  // As above with the fields `extra` writes (e.g. "msg", "hwnd") between api and result.
  void call(std::string_view api, int64_t result, const std::function<void(JsonWriter&)>& extra);
  // {"event":"msgbox","title":TITLE,"text":TEXT,"style":STYLE}
  void msgbox(std::string_view title, std::string_view text, uint32_t style);
  // {"event":"alarm","style":STYLE}
  void alarm(uint32_t style);
  // {"event":"beep","hz":HZ,"ms":MS}
  void beep(uint32_t hz, uint32_t ms);

 private:
  // Appends the event as one whole line; a failed write ends the run naming the file.
  void write(const JsonWriter& event);

  int fd_ = -1;
  std::string path_;
};

}  // namespace pm
