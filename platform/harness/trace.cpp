#include "harness/trace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "base/json.h"
#include "base/quote.h"
#include "harness/file_output.h"
#include "harness/stop.h"

namespace pm {

namespace {

JsonWriter BeginEvent(std::string_view event) {
  JsonWriter json;
  json.beginObject();
  json.field("event", event);
  return json;
}

// A line cut short (by a full disk) is taken back, so that the file holds whole lines
// only. A FIFO or a device cannot take it back; lseek fails there and nothing is done.
void TakeBackPartialLine(int fd, std::size_t written) {
  if (written == 0) return;
  const off_t end = ::lseek(fd, 0, SEEK_END);
  if (end >= static_cast<off_t>(written) && ::ftruncate(fd, end - static_cast<off_t>(written)) != 0) {
    // Nothing more to do: the run stops with the write's own reason.
  }
}

}  // namespace

Trace::Trace(Trace&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      path_(std::move(other.path_)),
      lastId_(std::exchange(other.lastId_, 0)) {}

Trace& Trace::operator=(Trace&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    lastId_ = std::exchange(other.lastId_, 0);
  }
  return *this;
}

Trace::~Trace() {
  if (fd_ >= 0) ::close(fd_);
}

bool Trace::open(const std::string& path) {
  const int fd = OpenForWriting(path, O_CREAT | O_APPEND);
  if (fd < 0) return false;
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
  path_ = path;
  return true;
}

uint64_t Trace::call(std::string_view api, const std::function<void(JsonWriter&)>& extra) {
  if (!active()) return 0;
  const uint64_t id = ++lastId_;
  JsonWriter json = BeginEvent("call");
  json.field("id", id);
  json.field("api", api);
  if (extra) extra(json);
  json.endObject();
  write(json);
  return id;
}

void Trace::ret(uint64_t id, std::string_view api, int64_t result) {
  if (!active()) return;
  JsonWriter json = BeginEvent("ret");
  json.field("id", id);
  json.field("api", api);
  json.field("result", result);
  json.endObject();
  write(json);
}

void Trace::msgbox(std::string_view title, std::string_view text, uint32_t style) {
  if (!active()) return;
  JsonWriter json = BeginEvent("msgbox");
  json.field("title", title);
  json.field("text", text);
  json.field("style", style);
  json.endObject();
  write(json);
}

void Trace::alarm(uint32_t style) {
  if (!active()) return;
  JsonWriter json = BeginEvent("alarm");
  json.field("style", style);
  json.endObject();
  write(json);
}

void Trace::beep(uint32_t hz, uint32_t ms) {
  if (!active()) return;
  JsonWriter json = BeginEvent("beep");
  json.field("hz", hz);
  json.field("ms", ms);
  json.endObject();
  write(json);
}

void Trace::write(const JsonWriter& event) {
  // One write() per line: with O_APPEND the line lands whole even if another process
  // appends to the same file.
  const std::string line = event.str() + '\n';
  std::string_view rest = line;
  while (!rest.empty()) {
    const ssize_t written = ::write(fd_, rest.data(), rest.size());
    if (written < 0 && errno == EINTR) continue;
    if (written > 0) {
      rest.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    const int error = written < 0 ? errno : EIO;
    TakeBackPartialLine(fd_, line.size() - rest.size());
    StopRun("PM_TRACE " + QuoteValue(path_) + ": cannot write the trace: " + std::strerror(error));
  }
}

}  // namespace pm
