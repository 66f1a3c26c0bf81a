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

  // {"event":"call","id":ID,"api":API} when a call starts, with the fields `extra` writes
  // (e.g. "msg", "hwnd") after api; answers the ID, which the call's ret repeats.
  uint64_t call(std::string_view api, const std::function<void(JsonWriter&)>& extra = {});
  // {"event":"ret","id":ID,"api":API,"result":RESULT} when the call returns.
  void ret(uint64_t id, std::string_view api, int64_t result);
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
  uint64_t lastId_ = 0;
};

}  // namespace pm
