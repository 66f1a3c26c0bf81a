#include "a11y/bus_bridge.h"

#include <poll.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "a11y/bridge.h"
#include "a11y/keystrokes.h"
#include "base/utf8.h"
#include "display/display.h"
#include "win/wm.h"

namespace pm::a11y {

namespace {

constexpr char kObjectIface[] = "org.a11y.atspi.Event.Object";
constexpr char kNullPath[] = "/org/a11y/atspi/null";
// How long a key waits for the listeners: a screen reader answers at once, and a
// registry that takes longer must not make typing lag.
constexpr uint64_t kKeyTimeoutUs = 500'000;

// What one turn of the program's loop gives the bus, so that a client that floods it
// delays the user by one turn at most, and how much a client may have waiting.
constexpr int kCallsPerTurn = 32;
constexpr size_t kMaxPending = 64;
// A change may run inside another one's modal loop (the OK of the box an action opened),
// but no deeper.
constexpr int kMaxChangeDepth = 2;
// Calls the bridge waits for in the background; the ones it waits for at start-up
// (asking the session bus where the accessibility bus is) are short.
constexpr uint64_t kCallTimeoutUs = 10'000'000;
constexpr uint64_t kStartupCallTimeoutUs = 300'000;

// The text a change left: what went and what came, as character offsets.
struct TextEdit {
  int start = 0;
  std::string removed, inserted;
};

TextEdit Diff(const std::string& before, const std::string& after) {
  size_t prefix = 0;
  while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix]) ++prefix;
  while (prefix > 0 && IsUtf8Continuation(after[prefix])) --prefix;  // a whole character
  size_t suffix = 0;
  while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
         before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
    ++suffix;
  while (suffix > 0 && IsUtf8Continuation(after[after.size() - suffix])) --suffix;
  return {static_cast<int>(CharCount(before.substr(0, prefix))),
          before.substr(prefix, before.size() - prefix - suffix),
          after.substr(prefix, after.size() - prefix - suffix)};
}

constexpr char kRegistryName[] = "org.a11y.atspi.Registry";
constexpr char kRegistryPath[] = "/org/a11y/atspi/registry";

// Whether a part of a listener's event names the same as ours, written either way:
// "StateChanged" as "state-changed", "Focused" as "focused".
bool SameWord(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  for (;;) {
    while (i < a.size() && (a[i] == '-' || a[i] == '_')) ++i;
    while (j < b.size() && (b[j] == '-' || b[j] == '_')) ++j;
    if (i == a.size() || j == b.size()) return i == a.size() && j == b.size();
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[j])))
      return false;
    ++i, ++j;
  }
}

// Whether a listener for `listener` ("Object:StateChanged:Focused", "Object::", "Focus:")
// hears an event of these three parts: each part it names must match, and a part it
// leaves empty or out matches any.
bool Hears(std::string_view listener, const std::string_view (&event)[3]) {
  for (const std::string_view part : event) {
    const size_t colon = listener.find(':');
    const std::string_view wanted = listener.substr(0, colon);
    if (!wanted.empty() && !SameWord(wanted, part)) return false;
    if (colon == std::string_view::npos) return true;
    listener.remove_prefix(colon + 1);
  }
  return true;
}

// Reads the (bus name, event) of a listener signal.
std::optional<std::pair<std::string, std::string>> ListenerOf(SdBusLibrary& lib, sd_bus_message* m) {
  const char* bus = nullptr;
  const char* event = nullptr;
  if (lib.message_read(m, "ss", &bus, &event) < 0 || !bus || !event) return std::nullopt;
  return std::pair<std::string, std::string>(bus, event);
}

}  // namespace

void CloseBus(SdBusLibrary& lib, sd_bus* bus) {
  // No flush: it waits, without a limit, for the connection to be set up and for the
  // peer to read, which one that never answers would never do. What was sent went to
  // the socket as it was sent, unless the peer had stopped reading.
  lib.close_unref(bus);
}

// Window 5 becomes ".../5" and its item 2 ".../5_2"; NodeOfPath reads the same forms back.
std::string PathOf(const Node& n) {
  std::string path(kObjectPrefix);
  if (n.isApp()) return path + "/root";
  path += "/" + std::to_string(n.hwnd);
  if (n.isItem()) path += "_" + std::to_string(n.item);
  return path;
}

// Checks the form of the path only; whether the window or item exists is left to the callers. The
// shortest accepted length covers the prefix, a slash and one character.
std::optional<Node> NodeOfPath(std::string_view path) {
  if (!path.starts_with(kObjectPrefix) || path.size() < kObjectPrefix.size() + 2 ||
      path[kObjectPrefix.size()] != '/')
    return std::nullopt;
  const std::string_view rest = path.substr(kObjectPrefix.size() + 1);
  if (rest == "root") return kApp;
  Node n;
  const char* end = rest.data() + rest.size();
  auto [p, ec] = std::from_chars(rest.data(), end, n.hwnd);
  if (ec != std::errc() || n.hwnd <= HWND_DESKTOP) return std::nullopt;
  // Anything after the window number must be "_" and a whole non-negative number, so "5_", "5_2x"
  // and "5x" are refused.
  if (p != end) {
    if (*p != '_') return std::nullopt;
    auto [q, ec2] = std::from_chars(p + 1, end, n.item);
    if (ec2 != std::errc() || q != end || n.item < 0) return std::nullopt;
  }
  return n;
}

// ---------------------------------------------------------------- connection

BusBridge::BusBridge(std::unique_ptr<SdBusLibrary> lib, sd_bus* bus, Display& display)
    : lib_(std::move(lib)), bus_(bus), display_(display) {}

std::unique_ptr<BusBridge> BusBridge::Connect(std::unique_ptr<SdBusLibrary> lib, sd_bus* bus,
                                              Display& display) {
  std::unique_ptr<BusBridge> bridge(new BusBridge(std::move(lib), bus, display));
  if (!bridge->registerObjects()) return nullptr;
  bridge->fd_ = bridge->lib().get_fd(bus);
  BusBridge* self = bridge.get();
  display.watch({bridge->fd_,
                 [self] {
                   const int events = self->lib().get_events(self->bus_);
                   return static_cast<short>(events < 0 ? POLLIN : events);
                 },
                 [self] { self->serve(); }, [self] { return self->timeoutMs(); }});
  bridge->serve();
  return bridge;
}

BusBridge::~BusBridge() { close(); }

void BusBridge::close() {
  if (!bus_) return;
  if (fd_ >= 0) display_.unwatch(fd_);
  fd_ = -1;
  for (sd_bus_slot* slot : slots_) lib_->slot_unref(slot);
  slots_.clear();
  if (embedCall_) embedCall_ = lib_->slot_unref(embedCall_);
  if (listenersCall_) listenersCall_ = lib_->slot_unref(listenersCall_);
  CloseBus(*lib_, bus_);
  bus_ = nullptr;
}

bool BusBridge::registerObjects() {
  return RegisterInterfaces(*this, bus_, lib_->vtableFormat, vtables_, slots_);
}

// Asks the registry to put the application under its desktop, once the bus has given
// the connection its name; the answer comes in later, through serve().
void BusBridge::embed() {
  const char* unique = nullptr;
  if (lib_->get_unique_name(bus_, &unique) < 0 || !unique) return giveUp("the bus gave no name");
  name_ = unique;
  watchListeners();
  const std::string root = PathOf(kApp);
  sd_bus_message* call = nullptr;
  int r = lib_->message_new_method_call(bus_, &call, "org.a11y.atspi.Registry",
                                        "/org/a11y/atspi/accessible/root", "org.a11y.atspi.Socket", "Embed");
  if (r >= 0) r = lib_->message_append(call, "(so)", name_.c_str(), root.c_str());
  if (r >= 0) r = lib_->call_async(bus_, &embedCall_, call, &BusBridge::embedded, this, kCallTimeoutUs);
  if (call) lib_->message_unref(call);
  if (r < 0) return giveUp(std::strerror(-r));
  registration_ = Registration::Asked;
}

int BusBridge::embedded(sd_bus_message* reply, void* userdata, sd_bus_error*) {
  BusBridge& self = *static_cast<BusBridge*>(userdata);
  SdBusLibrary& lib = *self.lib_;
  const char* name = nullptr;
  const char* path = nullptr;
  if (lib.message_is_method_error(reply, nullptr) > 0 || lib.message_read(reply, "(so)", &name, &path) < 0 ||
      !name || !path) {
    const sd_bus_error* error = lib.message_get_error(reply);
    self.giveUp(error && error->message ? error->message : "no desktop in its answer");
    return 0;
  }
  self.desktopName = name;
  self.desktopPath = path;
  self.registration_ = Registration::Done;
  if (self.listened()) self.catchUp();
  return 0;
}

// Asked before the application is embedded, so that the registry's answer comes back
// first; the signals are watched before it is asked, so that no listener slips between.
// A registry that cannot list its listeners leaves every event heard.
void BusBridge::watchListeners() {
  sd_bus_slot* slot = nullptr;
  if (lib_->match_signal_async(bus_, &slot, kRegistryName, kRegistryPath, kRegistryName, "EventListenerRegistered",
                               &BusBridge::listenerCame, nullptr, this) < 0)
    return;
  slots_.push_back(slot);
  if (lib_->match_signal_async(bus_, &slot, kRegistryName, kRegistryPath, kRegistryName,
                               "EventListenerDeregistered", &BusBridge::listenerWent, nullptr, this) < 0)
    return;
  slots_.push_back(slot);
  sd_bus_message* call = nullptr;
  if (lib_->message_new_method_call(bus_, &call, kRegistryName, kRegistryPath, kRegistryName,
                                    "GetRegisteredEvents") >= 0)
    lib_->call_async(bus_, &listenersCall_, call, &BusBridge::listenersListed, this, kCallTimeoutUs);
  if (call) lib_->message_unref(call);
}

int BusBridge::listenersListed(sd_bus_message* reply, void* userdata, sd_bus_error*) {
  BusBridge& self = *static_cast<BusBridge*>(userdata);
  SdBusLibrary& lib = *self.lib_;
  if (lib.message_is_method_error(reply, nullptr) > 0 || lib.message_enter_container(reply, 'a', "(ss)") < 0)
    return 0;
  std::vector<std::pair<std::string, std::string>> listed;
  const char* bus = nullptr;
  const char* event = nullptr;
  int r = 0;
  while ((r = lib.message_read(reply, "(ss)", &bus, &event)) > 0)
    if (bus && event) listed.emplace_back(bus, event);
  if (r < 0 || lib.message_exit_container(reply) < 0) return 0;
  // Those that came while the list was on its way are in it already.
  self.listeners_ = std::move(listed);
  self.listenersKnown_ = true;
  return 0;
}

int BusBridge::listenerCame(sd_bus_message* m, void* userdata, sd_bus_error*) {
  BusBridge& self = *static_cast<BusBridge*>(userdata);
  const auto listener = ListenerOf(*self.lib_, m);
  if (!listener) return 0;
  self.listeners_.push_back(*listener);
  if (self.stale_ && self.listened()) self.catchUp();
  return 0;
}

int BusBridge::listenerWent(sd_bus_message* m, void* userdata, sd_bus_error*) {
  BusBridge& self = *static_cast<BusBridge*>(userdata);
  if (const auto listener = ListenerOf(*self.lib_, m))
    if (const auto it = std::find(self.listeners_.begin(), self.listeners_.end(), *listener);
        it != self.listeners_.end())
      self.listeners_.erase(it);
  return 0;
}

bool BusBridge::listened() const {
  return registration_ == Registration::Done && (!listenersKnown_ || !listeners_.empty());
}

bool BusBridge::heard(const char* iface, const char* member, const char* detail) const {
  if (registration_ != Registration::Done) return false;  // nobody listens before the registry knows us
  if (!listenersKnown_) return true;
  const std::string_view category = std::strrchr(iface, '.') ? std::strrchr(iface, '.') + 1 : iface;
  const std::string_view event[3] = {category, member, detail};
  return std::any_of(listeners_.begin(), listeners_.end(),
                     [&](const auto& listener) { return Hears(listener.second, event); });
}

void BusBridge::catchUp() {
  texts_.clear();
  carets_.clear();
  selected_.clear();
  values_.clear();
  states_.clear();
  pages_.clear();
  indices_.clear();
  rememberTree(kApp);
  const HWND focus = Focus();
  focused_ = focus ? NodeOfWindow(focus) : std::nullopt;
  active_ = ActiveFrame();
  stale_ = false;
}

void BusBridge::giveUp(const char* why) {
  if (registration_ != Registration::Failed)
    std::fprintf(stderr, "accessibility: the registry did not answer (%s)\n", why);
  registration_ = Registration::Failed;
}

int BusBridge::timeoutMs() {
  if (moreQueued_) return 0;
  uint64_t at = 0;
  if (!bus_ || lib_->get_timeout(bus_, &at) <= 0 || at == UINT64_MAX) return -1;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const uint64_t nowUs = static_cast<uint64_t>(now.tv_sec) * 1'000'000 + static_cast<uint64_t>(now.tv_nsec) / 1000;
  if (at <= nowUs) return 0;
  return static_cast<int>(std::min<uint64_t>((at - nowUs + 999) / 1000, 1 << 30));
}

void BusBridge::serve() {
  if (serving_ || !bus_) return;  // a nested loop inside a change the program ran: the outer call goes on
  serving_ = true;
  int r = 0;
  for (int calls = 0; calls < kCallsPerTurn && (r = lib_->process(bus_, nullptr)) > 0; ++calls) {
  }
  serving_ = false;
  moreQueued_ = r > 0;
  if (r < 0) giveUp(std::strerror(-r));
  if (registration_ == Registration::Waiting && lib_->is_ready(bus_) > 0) embed();
  if (registration_ == Registration::Failed) {
    later_.clear();
    return close();
  }
  runChanges();
}

bool BusBridge::later(const Node& target, std::function<void()> change) {
  if (later_.size() >= kMaxPending || BlockedByModal(target.hwnd)) return false;
  later_.push_back({target, std::move(change)});
  return true;
}

// A change that opens a modal box runs its loop, which serves the bus again: what was
// queued for the windows behind the box is dropped there, as clicks on them would be.
void BusBridge::runChanges() {
  if (changeDepth_ >= kMaxChangeDepth) return;
  ++changeDepth_;
  while (!later_.empty()) {
    const Pending next = std::move(later_.front());
    later_.pop_front();
    if (Exists(next.target) && !BlockedByModal(next.target.hwnd)) next.change();
  }
  --changeDepth_;
}

int BusBridge::appendRef(sd_bus_message* m, const Node& n) {
  if (n.hwnd == 0) return lib_->message_append(m, "(so)", "", kNullPath);
  return lib_->message_append(m, "(so)", name_.c_str(), PathOf(n).c_str());
}

// A path that names no object gives an empty Node rather than an error.
Node BusBridge::target(sd_bus_message* m) {
  const char* path = lib_->message_get_path(m);
  return path ? NodeOfPath(path).value_or(Node{}) : Node{};
}

// ---------------------------------------------------------------- keys

bool BusBridge::consumesKey(const InputEvent& key) {
  if (keysUnheard_) return false;
  const Keystroke k = KeystrokeOf(key);
  sd_bus_message* call = nullptr;
  sd_bus_message* reply = nullptr;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  int consumed = 0;
  int r = lib_->message_new_method_call(bus_, &call, "org.a11y.atspi.Registry",
                                        "/org/a11y/atspi/registry/deviceeventcontroller",
                                        "org.a11y.atspi.DeviceEventController", "NotifyListenersSync");
  if (r >= 0)
    r = lib_->message_append(call, "(uinnisb)", k.type, k.keysym, k.keycode, k.modifiers, k.timeMs,
                             k.text.c_str(), static_cast<int>(k.isText));
  if (r >= 0) r = lib_->call(bus_, call, kKeyTimeoutUs, &error, &reply);
  if (r >= 0) r = lib_->message_read(reply, "b", &consumed);
  if (r < 0 && r != -ETIMEDOUT) keysUnheard_ = true;  // no registry, or one without listeners' support
  lib_->error_free(&error);
  if (reply) lib_->message_unref(reply);
  if (call) lib_->message_unref(call);
  // Calls from clients that came in while waiting are queued: answer them now.
  serve();
  return r >= 0 && consumed;
}

// ---------------------------------------------------------------- places

namespace {

// The top-level window of an object whose place the host did not tell, or 0.
HWND UnplacedTopOf(const Node& n, const Display& display) {
  const HWND top = TopFrameOf(n.hwnd);
  const Window* w = Find(top);
  return w && (w->positionUnknown || !display.positionsKnown()) ? top : 0;
}

}  // namespace

Rect BusBridge::screenExtents(const Node& n) { return screenRect(n, DesktopExtents(n)); }

Rect BusBridge::screenRect(const Node& n, const Rect& r) {
  if (const HWND top = UnplacedTopOf(n, display_)) {
    const Rect t = DesktopRect(top);
    return {r.x - t.x, t.top() - r.top(), r.cx, r.cy};
  }
  const Point host = display_.hostPosition();
  const int32_t height = WindowRect(HWND_DESKTOP).cy;
  return {host.x + r.x, host.y + height - r.top(), r.cx, r.cy};
}

Point BusBridge::originOf(const Node& n, uint32_t coordType) {
  if (coordType == 1 && !n.isApp()) {
    const HWND frame = TopFrameOf(n.hwnd);
    // A window without a top frame is measured from its own corner.
    const Rect f = screenExtents(frame ? Node{frame} : n);
    return {f.x, f.y};
  }
  if (coordType == 2) {
    const Rect p = screenExtents(ParentOf(n));
    return {p.x, p.y};
  }
  // Reached for screen coordinates, for unknown types, and for the application with type 1, as it
  // has no frame.
  return {0, 0};
}

Point BusBridge::desktopPoint(Point screen, const Node& within) {
  if (const HWND top = UnplacedTopOf(within, display_)) {
    const Rect t = DesktopRect(top);
    return {t.x + screen.x, t.top() - 1 - screen.y};
  }
  const Point host = display_.hostPosition();
  const int32_t height = WindowRect(HWND_DESKTOP).cy;
  return {screen.x - host.x, height - 1 - (screen.y - host.y)};
}

// ---------------------------------------------------------------- events

void BusBridge::emit(const Node& n, const char* iface, const char* member, const char* detail, int d1,
                     int d2) {
  if (!heard(iface, member, detail)) return;
  lib_->emit_signal(bus_, PathOf(n).c_str(), iface, member, "siiva{sv}", detail, d1, d2, "i", 0, 0);
}

void BusBridge::emitText(const Node& n, const char* member, const char* detail, int d1, int d2,
                         const std::string& text) {
  if (!heard(kObjectIface, member, detail)) return;
  lib_->emit_signal(bus_, PathOf(n).c_str(), kObjectIface, member, "siiva{sv}", detail, d1, d2, "s",
                    text.c_str(), 0);
}

void BusBridge::emitRef(const Node& n, const char* member, const char* detail, int d1, const Node& ref) {
  if (!heard(kObjectIface, member, detail)) return;
  lib_->emit_signal(bus_, PathOf(n).c_str(), kObjectIface, member, "siiva{sv}", detail, d1, 0, "(so)",
                    name_.c_str(), PathOf(ref).c_str(), 0);
}

void BusBridge::emitDouble(const Node& n, const char* member, const char* detail, double value) {
  if (!heard(kObjectIface, member, detail)) return;
  lib_->emit_signal(bus_, PathOf(n).c_str(), kObjectIface, member, "siiva{sv}", detail, 0, 0, "d", value, 0);
}

void BusBridge::stateChanged(const Node& n, const char* state, bool on) {
  emit(n, kObjectIface, "StateChanged", state, on ? 1 : 0);
}

// While nobody listens, nothing is told and nothing kept: the changes cost nothing, and
// what they are told against is taken afresh once someone listens again.
void BusBridge::changed(const Notice& notice) {
  if (!listened()) {
    stale_ = true;
    return;
  }
  if (stale_) catchUp();
  const HWND hwnd = notice.hwnd;
  const Change what = notice.what;
  switch (what) {
    case Change::Created: treeChanged(hwnd, true); break;
    case Change::Destroying:
      treeChanged(hwnd, false);
      pageGone(hwnd);
      forget(hwnd);
      break;
    case Change::Shown:
    case Change::Hidden:
      if (const auto n = NodeOfWindow(hwnd)) {
        stateChanged(*n, "visible", what == Change::Shown);
        stateChanged(*n, "showing", what == Change::Shown);
      }
      treeChanged(hwnd, what == Change::Shown);
      break;
    case Change::Text:
      if (const auto n = NodeOfWindow(hwnd)) {
        if (n->hwnd != hwnd) {  // a spin button's field: its text and value
          textChanged(*n);
          valueChanged(*n);
        } else if (InterfacesOf(*n) & kText) {
          textChanged(*n);
        } else {
          emitText(*n, "PropertyChange", "accessible-name", 0, 0, NameOf(*n));
        }
      }
      break;
    case Change::Caret:
      if (const auto n = NodeOfWindow(hwnd); n && (InterfacesOf(*n) & kText)) caretMoved(*n);
      break;
    case Change::Focus: focusMoved(); break;
    case Change::Activated: activated(hwnd); break;
    case Change::State:
      if (const auto n = NodeOfWindow(hwnd)) statesChanged(*n);
      break;
    case Change::Selection:
      if (const auto n = NodeOfWindow(hwnd)) selectionChanged(*n);
      break;
    case Change::Value:
      if (const auto n = NodeOfWindow(hwnd)) valueChanged(*n);
      break;
    case Change::Page: pageTurned(hwnd); break;
  }
}

void BusBridge::remember(const Node& n) {
  if (InterfacesOf(n) & kText) {
    texts_[n.hwnd] = TextOf(n);
    carets_[n.hwnd] = CaretOf(n);
  }
  if (InterfacesOf(n) & kValue) values_[n.hwnd] = ValueOf(n).current;
  uint64_t bits = 0;
  for (State s : StatesOf(n)) bits |= uint64_t{1} << static_cast<uint32_t>(s);
  states_[n.hwnd] = bits;
  if (InterfacesOf(n) & kSelection) {
    const std::vector<int> selected = SelectedChildren(n);
    selected_[n.hwnd] = selected.empty() ? -1 : selected.front();
  }
}

void BusBridge::rememberTree(const Node& n) {
  for (const Node& kid : ChildrenOf(n)) {
    if (kid.isItem()) {
      for (const Node& page : ChildrenOf(kid)) pages_.try_emplace(page.hwnd, kid);
    } else {
      remember(kid);
      indices_[kid.hwnd] = IndexInParent(kid);
    }
    rememberTree(kid);
  }
}

void BusBridge::treeChanged(HWND hwnd, bool added) {
  const Window* w = Find(hwnd);
  if (!w || !w->created) return;
  if (PageHolderOf(hwnd)) {  // a page: its tab's child from when it first shows until it goes
    if (added && (w->style & WS_VISIBLE)) pageShown(ParentOf(Node{hwnd}), hwnd);
    return;
  }
  const auto n = NodeOfWindow(hwnd);
  if (!n || n->hwnd != hwnd) return;
  if (added) {  // what its subtree's changes are told against; a client reads the rest itself
    remember(*n);
    rememberTree(*n);
  }
  if (!(w->style & WS_VISIBLE)) return;
  const Node parent = ParentOf(*n);
  if (parent.hwnd == 0) return;
  if (!parent.isApp() && (!Find(parent.hwnd) || Find(parent.hwnd)->destroying)) return;
  if (added) {
    const int index = IndexInParent(*n);
    indices_[hwnd] = index;
    emitRef(parent, "ChildrenChanged", "add", index, *n);
    return;
  }
  // Hidden, it has left its parent's children already: it was where it was told to be.
  int index = IndexInParent(*n);
  if (const auto told = indices_.find(hwnd); index < 0 && told != indices_.end()) index = told->second;
  emitRef(parent, "ChildrenChanged", "remove", index, *n);
}

void BusBridge::forget(HWND hwnd) {
  auto below = [hwnd](const auto& entry) { return IsDescendant(entry.first, hwnd); };
  std::erase_if(texts_, below);
  std::erase_if(carets_, below);
  std::erase_if(selected_, below);
  std::erase_if(values_, below);
  std::erase_if(states_, below);
  std::erase_if(indices_, below);
  std::erase_if(pages_, [hwnd](const auto& page) { return IsDescendant(page.second.hwnd, hwnd); });
  if (focused_ && IsDescendant(focused_->hwnd, hwnd)) focused_.reset();
}

void BusBridge::pageShown(const Node& tab, HWND page) {
  if (tab.isItem() && pages_.try_emplace(page, tab).second)
    emitRef(tab, "ChildrenChanged", "add", 0, Node{page});
}

void BusBridge::pageGone(HWND page) {
  const auto told = pages_.find(page);
  if (told == pages_.end()) return;
  if (const Window* book = Find(told->second.hwnd); book && !book->destroying)
    emitRef(told->second, "ChildrenChanged", "remove", 0, Node{page});
  pages_.erase(told);
}

void BusBridge::valueChanged(const Node& n) {
  const double now = ValueOf(n).current;
  const auto [known, fresh] = values_.try_emplace(n.hwnd, now);
  if (!fresh && known->second == now) return;
  known->second = now;
  emitDouble(n, "PropertyChange", "accessible-value", now);
}

void BusBridge::statesChanged(const Node& n) {
  uint64_t now = 0;
  for (State s : StatesOf(n)) now |= uint64_t{1} << static_cast<uint32_t>(s);
  const auto [known, fresh] = states_.try_emplace(n.hwnd, ~now);  // unknown: tell them all
  const uint64_t changed = known->second ^ now;
  known->second = now;
  const std::pair<State, const char*> told[] = {{State::Enabled, "enabled"},
                                                {State::Sensitive, "sensitive"},
                                                {State::Checked, "checked"},
                                                {State::Indeterminate, "indeterminate"}};
  for (const auto& [state, name] : told) {
    const uint64_t bit = uint64_t{1} << static_cast<uint32_t>(state);
    if (!(changed & bit)) continue;
    if (fresh && (state == State::Checked || state == State::Indeterminate) && !(now & bit)) continue;
    stateChanged(n, name, (now & bit) != 0);
  }
}

void BusBridge::selectionChanged(const Node& n) {
  const std::vector<int> selected = SelectedChildren(n);
  const int now = selected.empty() ? -1 : selected.front();
  const auto [known, fresh] = selected_.try_emplace(n.hwnd, -1);
  if (!fresh && known->second == now) return;
  const int before = known->second;
  known->second = now;
  if (before >= 0 && Exists(Node{n.hwnd, before})) stateChanged(Node{n.hwnd, before}, "selected", false);
  emit(n, kObjectIface, "SelectionChanged", "");
  if (now < 0) return;
  stateChanged(Node{n.hwnd, now}, "selected", true);
  emitRef(n, "ActiveDescendantChanged", "", now, Node{n.hwnd, now});
}

void BusBridge::textChanged(const Node& n) {
  const std::string now = TextOf(n);
  const auto known = texts_.find(n.hwnd);
  // With nothing to compare against, the text is just recorded and no event is sent.
  if (known == texts_.end()) {
    texts_[n.hwnd] = now;
    return;
  }
  if (known->second == now) return;
  const TextEdit e = Diff(known->second, now);
  known->second = now;
  // A replacement is told as a deletion followed by an insertion at the same offset, with lengths
  // in characters.
  if (!e.removed.empty())
    emitText(n, "TextChanged", "delete", e.start, static_cast<int>(CharCount(e.removed)), e.removed);
  if (!e.inserted.empty())
    emitText(n, "TextChanged", "insert", e.start, static_cast<int>(CharCount(e.inserted)), e.inserted);
}

void BusBridge::caretMoved(const Node& n) {
  // The text comes first, so that the caret offset refers to text the reader already knows. A
  // later text notification then finds no difference and repeats nothing.
  textChanged(n);
  const int caret = CaretOf(n);
  auto [it, fresh] = carets_.try_emplace(n.hwnd, caret);
  if (!fresh && it->second == caret) return;
  it->second = caret;
  emit(n, kObjectIface, "TextCaretMoved", "", caret);
}

void BusBridge::focusMoved() {
  const HWND focus = Focus();
  const std::optional<Node> now = focus ? NodeOfWindow(focus) : std::nullopt;
  if (now == focused_) return;
  // The old object may have gone in the meantime, and then no event is sent for it.
  if (focused_ && Exists(*focused_)) stateChanged(*focused_, "focused", false);
  focused_ = now;
  if (!now) return;
  // Starts afresh from what the field holds now, so later edits are told relative to that.
  if (InterfacesOf(*now) & kText) {
    texts_[now->hwnd] = TextOf(*now);
    carets_[now->hwnd] = CaretOf(*now);
  }
  stateChanged(*now, "focused", true);
  emit(*now, "org.a11y.atspi.Event.Focus", "Focus", "");
}

void BusBridge::activated(HWND frame) {
  if (frame == active_) return;
  if (active_ && Find(active_)) {
    emit(Node{active_}, "org.a11y.atspi.Event.Window", "Deactivate", "");
    stateChanged(Node{active_}, "active", false);
  }
  active_ = frame;
  // With no new frame the old one has been deactivated and active_ is 0, so the next activation is
  // told in full.
  if (!frame || !NodeOfWindow(frame)) return;
  emit(Node{frame}, "org.a11y.atspi.Event.Window", "Activate", "");
  stateChanged(Node{frame}, "active", true);
}

void BusBridge::pageTurned(HWND book) {
  selectionChanged(Node{book});
  const int top = selected_[book];
  if (top < 0) return;
  const Node tab{book, top};
  for (const Node& page : ChildrenOf(tab)) pageShown(tab, page.hwnd);
}

// ---------------------------------------------------------------- start

namespace {

// A cheap guess from the environment and the file system, which spares loading the library where
// no session bus is to be expected.
bool SessionBusLikely() {
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS")) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat st {};
  return runtime && stat((std::string(runtime) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// An address's value with the characters D-Bus addresses reserve escaped.
std::string AddressEscaped(std::string_view value) {
  std::string out;
  for (const char c : value) {
    if (std::isalnum(static_cast<unsigned char>(c)) || std::strchr("-_/.*", c)) {
      out += c;
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02x", static_cast<unsigned char>(c));
      out += hex;
    }
  }
  return out;
}

// Opens a client connection. Its calls give up after `callTimeoutUs`; setting up the
// connection goes on in the background.
sd_bus* Open(SdBusLibrary& lib, const std::string& address, uint64_t callTimeoutUs) {
  sd_bus* bus = nullptr;
  if (lib.new_bus(&bus) < 0) return nullptr;
  if (lib.set_method_call_timeout(bus, callTimeoutUs) < 0 || lib.set_address(bus, address.c_str()) < 0 ||
      lib.set_bus_client(bus, 1) < 0 || lib.start(bus) < 0) {
    CloseBus(lib, bus);
    return nullptr;
  }
  return bus;
}

// Drives a connection's setup until it can take calls, for at most `waitMs`: a call
// made earlier would wait for the setup as long as sd-bus allows, which is minutes.
bool WaitReady(SdBusLibrary& lib, sd_bus* bus, int waitMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    if (lib.is_ready(bus) > 0) return true;
    const int r = lib.process(bus, nullptr);
    if (r < 0) return false;
    if (r > 0) continue;
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    const int events = lib.get_events(bus);
    if (left <= 0 || events < 0) return false;
    pollfd fd{lib.get_fd(bus), static_cast<short>(events), 0};
    ::poll(&fd, 1, static_cast<int>(left));
  }
}

std::string SessionBusAddress() {
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS")) return address;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  return runtime ? "unix:path=" + AddressEscaped(std::string(runtime) + "/bus") : std::string();
}

// The accessibility bus's address from its launcher on the session bus, when it runs.
// The only calls the bridge waits for, each for a short while.
std::string AskLauncher(SdBusLibrary& lib) {
  sd_bus* session = Open(lib, SessionBusAddress(), kStartupCallTimeoutUs);
  if (!session) return {};
  if (!WaitReady(lib, session, kStartupCallTimeoutUs / 1000)) {
    CloseBus(lib, session);
    return {};
  }
  std::string address;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  int running = 0;
  if (lib.call_method(session, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                      "NameHasOwner", &error, &reply, "s", "org.a11y.Bus") >= 0)
    lib.message_read(reply, "b", &running);
  if (reply) reply = lib.message_unref(reply);
  lib.error_free(&error);
  if (running && lib.call_method(session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                                 &error, &reply, "") >= 0) {
    const char* text = nullptr;
    if (lib.message_read(reply, "s", &text) >= 0 && text) address = text;
  }
  if (reply) lib.message_unref(reply);
  lib.error_free(&error);
  CloseBus(lib, session);
  return address;
}

}  // namespace

void Start() {
  const char* direct = std::getenv("AT_SPI_BUS_ADDRESS");
  if (!direct && !SessionBusLikely()) return;
  std::unique_ptr<SdBusLibrary> lib = SdBusLibrary::Load();
  if (!lib) return;
  const std::string address = direct ? std::string(direct) : AskLauncher(*lib);
  if (address.empty()) return;
  sd_bus* bus = Open(*lib, address, kCallTimeoutUs);
  if (!bus) return;
  // Should the registry not answer, the bridge closes the connection again.
  if (auto bridge = BusBridge::Connect(std::move(lib), bus, TheDisplay()))
    AddWindowObserver(std::move(bridge));
}

}  // namespace pm::a11y
