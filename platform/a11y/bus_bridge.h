// The bridge's connection to the accessibility bus: the objects it serves there and
// the events it sends as the window tree changes.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "a11y/sd_bus_library.h"
#include "a11y/tree.h"
#include "win/observer.h"

namespace pm {
class Display;
}

namespace pm::a11y {

inline constexpr std::string_view kObjectPrefix = "/org/a11y/atspi/accessible";

std::string PathOf(const Node& n);
// Closes a connection and drops the reference, without waiting for the peer.
void CloseBus(SdBusLibrary& lib, sd_bus* bus);
std::optional<Node> NodeOfPath(std::string_view path);

class BusBridge final : public WindowObserver {
 public:
  // Takes the connection (started, perhaps still being set up) and serves it from the
  // display's loop; registering with the registry waits for nothing. nullptr when the
  // objects cannot be put on it.
  static std::unique_ptr<BusBridge> Connect(std::unique_ptr<SdBusLibrary> lib, sd_bus* bus, Display& display);
  ~BusBridge() override;

  void changed(const Notice& notice) override;
  // Asks the registry's keystroke listeners, and waits a short while for their answer.
  bool consumesKey(const InputEvent& key) override;

  // For the object handlers.
  SdBusLibrary& lib() { return *lib_; }
  // Appends the (so) reference of an object; a null node is the null object.
  int appendRef(sd_bus_message* m, const Node& n);
  // The object a call is for.
  Node target(sd_bus_message* m);
  // Queues a change to `target` to run after the reply has gone, outside the bus's
  // dispatch. Answers false, queueing nothing, when the target is behind a modal window
  // (as a click there would be) or when too many changes wait already.
  bool later(const Node& target, std::function<void()> change);
  // Screen pixels, y from the top, of the object, and of where coordinates of `coordType`
  // (0 screen, 1 its frame, 2 its parent) are measured from. Where the host did not say
  // where the object's top-level window is, "screen" pixels are its window's, as GTK
  // gives them on such hosts.
  Rect screenExtents(const Node& n);
  // Screen pixels of a desktop rectangle in the object's top-level window.
  Rect screenRect(const Node& n, const Rect& desktop);
  Point originOf(const Node& n, uint32_t coordType);
  // Desktop point (origin lower left) of a screen point over the object `within`.
  Point desktopPoint(Point screen, const Node& within);
  int appId = 0;                         // the registry's number for the application
  std::string desktopName, desktopPath;  // the registry's desktop, the application's parent

 private:
  BusBridge(std::unique_ptr<SdBusLibrary> lib, sd_bus* bus, Display& display);
  bool registerObjects();
  void embed();
  static int embedded(sd_bus_message* reply, void* self, sd_bus_error*);
  // Follows the registry's event listeners: what it lists now, and each one that comes
  // or goes from then on.
  void watchListeners();
  static int listenersListed(sd_bus_message* reply, void* self, sd_bus_error*);
  static int listenerCame(sd_bus_message* m, void* self, sd_bus_error*);
  static int listenerWent(sd_bus_message* m, void* self, sd_bus_error*);
  // Whether some listener would hear the event (its interface, member and detail).
  bool heard(const char* iface, const char* member, const char* detail) const;
  // Whether any event could be heard: the registry knows the application, and it has
  // listeners or has not yet said which.
  bool listened() const;
  // What changes are told against, taken afresh once someone listens again.
  void catchUp();
  void serve();
  void runChanges();
  // Stops serving a connection that failed; the bridge stays, quiet.
  void giveUp(const char* why);
  void close();
  int timeoutMs();

  void emit(const Node& n, const char* iface, const char* member, const char* detail, int d1 = 0, int d2 = 0);
  void emitText(const Node& n, const char* member, const char* detail, int d1, int d2,
                const std::string& text);
  void emitRef(const Node& n, const char* member, const char* detail, int d1, const Node& ref);
  void emitDouble(const Node& n, const char* member, const char* detail, double value);
  void stateChanged(const Node& n, const char* state, bool on);

  void treeChanged(HWND hwnd, bool added);
  // Drops what was kept of a window that goes, and of everything below it.
  void forget(HWND hwnd);
  void textChanged(const Node& n);
  void caretMoved(const Node& n);
  void valueChanged(const Node& n);
  void selectionChanged(const Node& n);
  void statesChanged(const Node& n);
  // Notes what a node's changes are told against from now on.
  void remember(const Node& n);
  void rememberTree(const Node& n);
  void focusMoved();
  void activated(HWND frame);
  void pageTurned(HWND book);
  void pageShown(const Node& tab, HWND page);
  void pageGone(HWND page);

  std::unique_ptr<SdBusLibrary> lib_;
  sd_bus* bus_;
  Display& display_;
  int fd_ = -1;
  std::string name_;
  std::vector<std::vector<sd_bus_vtable>> vtables_;  // sd-bus keeps pointers into these
  std::vector<sd_bus_slot*> slots_;
  struct Pending {
    Node target;
    std::function<void()> change;
  };
  std::deque<Pending> later_;
  bool serving_ = false;
  int changeDepth_ = 0;  // changes running inside changes (through a modal loop)
  bool moreQueued_ = false;  // calls left for the next turn of the loop
  enum class Registration { Waiting, Asked, Done, Failed } registration_ = Registration::Waiting;
  sd_bus_slot* embedCall_ = nullptr;
  sd_bus_slot* listenersCall_ = nullptr;
  // The registry's listeners as (bus name, event as "Object:StateChanged:Focused", an
  // empty or missing part meaning any); until it has listed them, everything is heard.
  std::vector<std::pair<std::string, std::string>> listeners_;
  bool listenersKnown_ = false;
  // Nobody listened for a while: what the maps below hold is out of date.
  bool stale_ = true;
  bool keysUnheard_ = false;  // the registry refused a key: not asked again

  // What the screen reader last heard, to tell it what changed.
  std::map<HWND, std::string> texts_;
  std::map<HWND, int> carets_;
  std::map<HWND, int> selected_;  // the selected item (a notebook's top page), -1 for none
  std::map<HWND, double> values_;
  std::map<HWND, uint64_t> states_;  // the states that State changes are told against, as bits
  std::map<HWND, Node> pages_;       // notebook pages told as their tab's child
  std::map<HWND, int> indices_;      // where each window was told to be added
  std::optional<Node> focused_;
  HWND active_ = 0;
};

// Registers the AT-SPI interfaces' objects (Accessible, Application, Component, Action,
// Text, EditableText, Value, Selection) under kObjectPrefix.
bool RegisterInterfaces(BusBridge& bridge, sd_bus* bus, const unsigned* vtableFormat,
                        std::vector<std::vector<sd_bus_vtable>>& vtables, std::vector<sd_bus_slot*>& slots);

}  // namespace pm::a11y
