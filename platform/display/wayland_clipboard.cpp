/*
 * Carries UTF-8 text between the program and other Wayland clients over pipes. One template keeps
 * the state of a selection: the source that serves our text, or the peer's offer with its types.
 * Two small structs map that template onto the clipboard protocol and the primary-selection
 * protocol, so the logic exists once. Compositor events reach the template through static listener
 * tables whose data pointer is the object itself. Reading and writing block the calling thread,
 * each under a deadline fixed when it starts.
 */
#include "display/wayland_clipboard.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include <wayland-client.h>
#include <primary-selection-unstable-v1-client-protocol.h>


namespace pm::wl {
namespace {

// Bounds a whole exchange, not each wait in it: ReadFromPeer and WriteToPeer turn it into one
// deadline at their start, so a peer that trickles bytes gains no extra time.
constexpr auto kAnswerTime = std::chrono::seconds(1);
constexpr size_t kMaxTextBytes = size_t{64} << 20;
using Clock = std::chrono::steady_clock;

// Never negative, because poll takes a negative timeout as "wait for ever"; both callers read 0 as
// time up. Part milliseconds are cut off, so 0.9 ms left already counts as 0.
int MsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// The offered type to ask for, or "" when none is text.
std::string BestType(const std::vector<std::string>& offered) {
  // Our order decides, not the peer's: for an offer of "STRING" then "UTF8_STRING" the answer is
  // "UTF8_STRING", which stands earlier in TextTypes().
  for (const std::string& type : TextTypes())
    if (std::find(offered.begin(), offered.end(), type) != offered.end()) return type;
  return "";
}

// What the two protocols share: an offer with its types, a source that sends our text.
// `P` names the protocol's objects and requests.
template <class P>
class DeviceSelection final : public Selection {
 public:
  DeviceSelection(wl_display* display, typename P::Manager* manager, wl_seat* seat)
      : display_(display), manager_(manager), device_(P::GetDevice(manager, seat)) {
    // The listener gets this object's address, so the object must stay where it is for as long as
    // the device lives.
    P::ListenDevice(device_, this);
  }
  ~DeviceSelection() override {
    dropOffer();
    // Offers announced but not yet claimed by a selection event are still ours to destroy.
    for (auto& [offer, types] : pending_) P::DestroyOffer(offer);
    if (source_) P::DestroySource(source_);
    P::DestroyDevice(device_);
  }

  // Replaces any earlier source of ours with a new one. Nothing is sent to a peer here: the text
  // waits in text_ until a peer asks and send() runs.
  void set(const std::string& utf8, uint32_t serial) override {
    if (source_) P::DestroySource(source_);
    text_ = utf8;
    source_ = P::CreateSource(manager_);
    // The types have to be on the source before it becomes the selection, since peers choose from
    // that list.
    for (const std::string& type : TextTypes()) P::AddType(source_, type.c_str());
    P::ListenSource(source_, this);
    P::SetSelection(device_, source_, serial);
    wl_display_flush(display_);
  }

  std::string get() override {
    // Our own text is answered from memory. Asked through the pipe it would stall: the compositor
    // would pass the request back to this client, which cannot dispatch it while it blocks in
    // ReadFromPeer.
    if (source_) return text_;
    if (!offer_) return "";
    const std::string type = BestType(offerTypes_);
    if (type.empty()) return "";
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return "";
    P::Receive(offer_, type.c_str(), fds[1]);
    // The request must leave before the blocking read, or the peer would never hear of it and the
    // read would run into its deadline.
    wl_display_flush(display_);
    // libwayland keeps its own duplicate of the descriptor for sending. Our write end has to go,
    // because the read sees the end of the text only when no writer is left.
    close(fds[1]);
    return ReadFromPeer(fds[0]);
  }

  // A new offer comes with its types before the device says what it is for.
  void offered(typename P::Offer* offer) {
    pending_.push_back({offer, {}});
    P::ListenOffer(offer, this);
  }
  // Types normally arrive while the offer is in pending_; one that comes after the offer was
  // selected is added to offerTypes_ instead.
  void typed(typename P::Offer* offer, const char* type) {
    for (auto& [o, types] : pending_)
      if (o == offer) types.push_back(type);
    if (offer == offer_) offerTypes_.push_back(type);
  }
  // Makes the offer the current one and moves its collected types along. A null offer means that
  // nobody holds the selection: offer_ and offerTypes_ end up empty and get() returns "".
  void selected(typename P::Offer* offer) {
    dropOffer();
    offer_ = offer;
    const auto it = std::find_if(pending_.begin(), pending_.end(), [&](const auto& p) { return p.first == offer; });
    if (it != pending_.end()) {
      offerTypes_ = std::move(it->second);
      pending_.erase(it);
    }
    // Offers for drags and drops are not the selection: they are let go of with it.
    for (auto& [o, types] : pending_) P::DestroyOffer(o);
    pending_.clear();
  }
  void send(const char* type, int fd) {
    (void)type;
    // Each offered type is answered with the same UTF-8 bytes. This runs inside event dispatch, so
    // a slow reader holds up the program until WriteToPeer gives up.
    WriteToPeer(fd, text_);
  }
  void cancelled(typename P::Source* source) {
    // Acts on the current source alone, so a notice about another one cannot drop the text now on
    // offer. Once source_ is null, get() turns to the peer's offer again.
    if (source != source_) return;
    P::DestroySource(source_);
    source_ = nullptr;
    text_.clear();
  }

 private:
  void dropOffer() {
    if (offer_) P::DestroyOffer(offer_);
    offer_ = nullptr;
    offerTypes_.clear();
  }

  wl_display* display_;
  typename P::Manager* manager_;
  typename P::Device* device_;
  typename P::Source* source_ = nullptr;  // ours, while we hold the selection
  std::string text_;
  typename P::Offer* offer_ = nullptr;  // the peer's, while it holds it
  std::vector<std::string> offerTypes_;
  std::vector<std::pair<typename P::Offer*, std::vector<std::string>>> pending_;
};

// The clipboard's side of `P`: plain forwarding to the core protocol, plus the listener tables
// that lead back into DeviceSelection. Drag and drop events have empty handlers, because
// libwayland aborts on an event whose handler is null.
struct DataDevice {
  using Manager = wl_data_device_manager;
  using Device = wl_data_device;
  using Offer = wl_data_offer;
  using Source = wl_data_source;
  using Self = DeviceSelection<DataDevice>;
  static Device* GetDevice(Manager* m, wl_seat* seat) { return wl_data_device_manager_get_data_device(m, seat); }
  static void DestroyDevice(Device* d) { wl_data_device_release(d); }
  static void DestroyOffer(Offer* o) { wl_data_offer_destroy(o); }
  static Source* CreateSource(Manager* m) { return wl_data_device_manager_create_data_source(m); }
  static void DestroySource(Source* s) { wl_data_source_destroy(s); }
  static void AddType(Source* s, const char* type) { wl_data_source_offer(s, type); }
  static void SetSelection(Device* d, Source* s, uint32_t serial) { wl_data_device_set_selection(d, s, serial); }
  static void Receive(Offer* o, const char* type, int fd) { wl_data_offer_receive(o, type, fd); }
  static void ListenDevice(Device* d, Self* self) {
    // Static because libwayland stores the pointer to the table, not a copy; a local one would
    // dangle after the return.
    static const wl_data_device_listener kListener{
        .data_offer = [](void* s, Device*, Offer* o) { static_cast<Self*>(s)->offered(o); },
        .enter = [](void*, Device*, uint32_t, wl_surface*, wl_fixed_t, wl_fixed_t, Offer*) {},
        .leave = [](void*, Device*) {},
        .motion = [](void*, Device*, uint32_t, wl_fixed_t, wl_fixed_t) {},
        .drop = [](void*, Device*) {},
        .selection = [](void* s, Device*, Offer* o) { static_cast<Self*>(s)->selected(o); },
    };
    wl_data_device_add_listener(d, &kListener, self);
  }
  static void ListenOffer(Offer* o, Self* self) {
    static const wl_data_offer_listener kListener{
        .offer = [](void* s, Offer* o, const char* type) { static_cast<Self*>(s)->typed(o, type); },
        .source_actions = [](void*, Offer*, uint32_t) {},
        .action = [](void*, Offer*, uint32_t) {},
    };
    wl_data_offer_add_listener(o, &kListener, self);
  }
  static void ListenSource(Source* src, Self* self) {
    static const wl_data_source_listener kListener{
        .target = [](void*, Source*, const char*) {},
        .send = [](void* s, Source*, const char* type, int fd) { static_cast<Self*>(s)->send(type, fd); },
        .cancelled = [](void* s, Source* src) { static_cast<Self*>(s)->cancelled(src); },
        .dnd_drop_performed = [](void*, Source*) {},
        .dnd_finished = [](void*, Source*) {},
        .action = [](void*, Source*, uint32_t) {},
    };
    wl_data_source_add_listener(src, &kListener, self);
  }
};

// The same set of names for the primary selection, whose protocol has no drag and drop and so
// needs fewer handlers.
struct PrimaryDevice {
  using Manager = zwp_primary_selection_device_manager_v1;
  using Device = zwp_primary_selection_device_v1;
  using Offer = zwp_primary_selection_offer_v1;
  using Source = zwp_primary_selection_source_v1;
  using Self = DeviceSelection<PrimaryDevice>;
  static Device* GetDevice(Manager* m, wl_seat* seat) {
    return zwp_primary_selection_device_manager_v1_get_device(m, seat);
  }
  static void DestroyDevice(Device* d) { zwp_primary_selection_device_v1_destroy(d); }
  static void DestroyOffer(Offer* o) { zwp_primary_selection_offer_v1_destroy(o); }
  static Source* CreateSource(Manager* m) { return zwp_primary_selection_device_manager_v1_create_source(m); }
  static void DestroySource(Source* s) { zwp_primary_selection_source_v1_destroy(s); }
  static void AddType(Source* s, const char* type) { zwp_primary_selection_source_v1_offer(s, type); }
  static void SetSelection(Device* d, Source* s, uint32_t serial) {
    zwp_primary_selection_device_v1_set_selection(d, s, serial);
  }
  static void Receive(Offer* o, const char* type, int fd) { zwp_primary_selection_offer_v1_receive(o, type, fd); }
  static void ListenDevice(Device* d, Self* self) {
    static const zwp_primary_selection_device_v1_listener kListener{
        .data_offer = [](void* s, Device*, Offer* o) { static_cast<Self*>(s)->offered(o); },
        .selection = [](void* s, Device*, Offer* o) { static_cast<Self*>(s)->selected(o); },
    };
    zwp_primary_selection_device_v1_add_listener(d, &kListener, self);
  }
  static void ListenOffer(Offer* o, Self* self) {
    static const zwp_primary_selection_offer_v1_listener kListener{
        .offer = [](void* s, Offer* o, const char* type) { static_cast<Self*>(s)->typed(o, type); },
    };
    zwp_primary_selection_offer_v1_add_listener(o, &kListener, self);
  }
  static void ListenSource(Source* src, Self* self) {
    static const zwp_primary_selection_source_v1_listener kListener{
        .send = [](void* s, Source*, const char* type, int fd) { static_cast<Self*>(s)->send(type, fd); },
        .cancelled = [](void* s, Source* src) { static_cast<Self*>(s)->cancelled(src); },
    };
    zwp_primary_selection_source_v1_add_listener(src, &kListener, self);
  }
};

}  // namespace

// Used in both directions: set() announces all of these, and BestType walks them from the front.
const std::vector<std::string>& TextTypes() {
  static const std::vector<std::string> kTypes{"text/plain;charset=utf-8", "UTF8_STRING", "text/plain", "TEXT",
                                               "STRING"};
  return kTypes;
}

std::string ReadFromPeer(int fd) {
  const auto deadline = Clock::now() + kAnswerTime;
  std::string text;
  char chunk[65536];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    const int left = MsLeft(deadline);
    // A closed write end wakes poll as well, and the read below then returns 0, the normal end of
    // the text.
    if (left == 0 || poll(&p, 1, left) <= 0) {
      text.clear();  // the peer never finished: nothing rather than a part
      break;
    }
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;
    // Checked before appending, so the text never grows past the bound: exactly 64 MiB passes, one
    // byte more yields an empty result.
    if (text.size() + static_cast<size_t>(n) > kMaxTextBytes) {
      text.clear();
      break;
    }
    text.append(chunk, static_cast<size_t>(n));
  }
  close(fd);
  return text;
}

void WriteToPeer(int fd, std::string_view text) {
  const auto deadline = Clock::now() + kAnswerTime;
  // A peer that closes its end early must not end the program with SIGPIPE.
  sigset_t brokenPipe, saved;
  sigemptyset(&brokenPipe);
  sigaddset(&brokenPipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &brokenPipe, &saved);
  // Non-blocking, so that a full pipe comes back as EAGAIN and the wait happens in poll, where the
  // deadline holds; a blocking write could hang on a peer that does not read.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  while (!text.empty()) {
    const ssize_t n = write(fd, text.data(), text.size());
    if (n > 0) {
      // A pipe may take part of the text: of 100000 bytes with 65536 taken, the next round writes
      // the remaining 34464.
      text.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) break;
    pollfd p{fd, POLLOUT, 0};
    const int left = MsLeft(deadline);
    if (left == 0 || poll(&p, 1, left) <= 0) break;
  }
  close(fd);
  const timespec now{};
  // A write to a closed pipe leaves the blocked SIGPIPE pending on this thread. It is collected
  // here without waiting, before the old mask returns, or it would be delivered at that moment.
  while (sigtimedwait(&brokenPipe, nullptr, &now) > 0) {
  }
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
}

std::unique_ptr<Selection> MakeClipboard(wl_display* display, wl_data_device_manager* manager, wl_seat* seat) {
  return std::make_unique<DeviceSelection<DataDevice>>(display, manager, seat);
}

std::unique_ptr<Selection> MakePrimarySelection(wl_display* display,
                                                zwp_primary_selection_device_manager_v1* manager,
                                                wl_seat* seat) {
  return std::make_unique<DeviceSelection<PrimaryDevice>>(display, manager, seat);
}

}  // namespace pm::wl
