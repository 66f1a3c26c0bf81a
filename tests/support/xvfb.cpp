/*
 * Starts private X servers for tests, then inspects and drives them over xcb. StartServer forks a
 * server and learns its display number, and the Xvfb object keeps the process ids and that
 * display. Nearly every query opens a short-lived Connection of its own, so queries share no X
 * state and answer an empty or failing value when the server is gone. The helpers between the
 * methods turn raw replies into strings, words and window lists. A window manager can be started
 * only once a display exists, and kill takes everything down from the innermost process outwards.
 */
#include "support/xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

namespace test {

namespace {

// This bounds the wait for each character of the display number, not the whole start.
constexpr int kStartTimeoutMs = 10000;

// libxcb allocates replies with malloc, so they must go back through free, not delete.
struct Free {
  void operator()(void* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, Free>;

// A short-lived connection of the test's own.
class Connection {
 public:
  // xcb_connect answers an object even when it fails, never null, so ok() has to be asked before
  // anything that needs the server. The destructor disconnects in both cases.
  explicit Connection(const std::string& display) : c_(xcb_connect(display.c_str(), nullptr)) {}
  ~Connection() { xcb_disconnect(c_); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool ok() const { return xcb_connection_has_error(c_) == 0; }
  xcb_connection_t* get() const { return c_; }
  // Reads the setup data of the first screen, which exists only on a working connection: check
  // ok() first.
  xcb_window_t root() const { return xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root; }
  // The 0 asks the server to create the atom when it does not exist yet, so XCB_NONE means that
  // the request failed, not that the name is unknown.
  xcb_atom_t atom(std::string_view name) const {
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(name.size()), name.data()), nullptr));
    return reply ? reply->atom : XCB_NONE;
  }

 private:
  xcb_connection_t* c_;
};

}  // namespace

// Tries each PATH entry in turn. With "/a:/b" the colon is at 2, so "/a" is tried and three
// characters are dropped; "/b" then has no colon, is taken whole, and empties the view.
bool HaveProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "/usr/bin:/bin";
  while (!dirs.empty()) {
    const auto colon = dirs.find(':');
    const std::filesystem::path candidate = std::filesystem::path(dirs.substr(0, colon)) / name;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    dirs.remove_prefix(colon == std::string_view::npos ? dirs.size() : colon + 1);
  }
  return false;
}

namespace {

// Starts an X server that tells its display number through a pipe (-displayfd), with
// `args` after that; `hostDisplay` is the server a nested one shows in. Answers its
// process and ":N", empty when it did not come up.
std::pair<pid_t, std::string> StartServer(const char* program, std::vector<std::string> args,
                                          const std::string& hostDisplay = "") {
  int fds[2];
  if (pipe(fds) != 0) return {-1, ""};
  // -noreset: a server that resets when its last client goes refuses the clients that
  // come while it resets, and a test's probes and programs come and go all the time.
  args.insert(args.begin(), {program, "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp", "-noreset"});
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    if (!hostDisplay.empty()) setenv("DISPLAY", hostDisplay.c_str(), 1);
    execvp(program, argv.data());
    _exit(127);
  }
  // The parent's copy of the write end must be closed, or a server that dies early would never
  // bring the read below to an end of file.
  close(fds[1]);
  std::string number;
  pollfd reader{fds[0], POLLIN, 0};
  char c;
  while (poll(&reader, 1, kStartTimeoutMs) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  // The pid is handed back even on failure, so that the caller's Stop can still end and reap the
  // process.
  if (number.empty()) return {pid, ""};
  const std::string socket = "/tmp/.X11-unix/X" + number;
  // The number can arrive before clients can connect: up to 500 turns of 10 ms, about five
  // seconds, are given for the socket to appear.
  for (int i = 0; i < 500 && !std::filesystem::exists(socket); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return {pid, std::filesystem::exists(socket) ? ":" + number : ""};
}

// Takes the pid by reference and sets it to -1, which makes a second call harmless: kill() may be
// called by a test and again by the destructor.
void Stop(pid_t& pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  pid = -1;
}

}  // namespace

Xvfb::Xvfb(int width, int height, Screen screen) {
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  if (screen == Screen::Fixed) {
    std::tie(pid_, display_) = StartServer("Xvfb", {"-screen", "0", size + "x24"});
    return;
  }
  // Xephyr offers RandR sizes up to 1600x1200 and, resizeable, takes any of them.
  std::string host;
  // host_ is stored even when this server did not come up, so that kill() still reaps it.
  std::tie(host_, host) = StartServer("Xvfb", {"-screen", "0", "1600x1200x24"});
  if (host.empty()) return;
  // display_ becomes Xephyr's own number; the outer server's display is only passed on as the
  // place where Xephyr shows its window.
  std::tie(pid_, display_) = StartServer("Xephyr", {"-screen", size, "-resizeable", "-no-host-grab"}, host);
}

Xvfb::~Xvfb() { kill(); }

// Clients go before their server and the nested server before its host, so none of them loses its
// display while it is being stopped. display_ keeps its value, and later queries fail to connect.
void Xvfb::kill() {
  Stop(windowManager_);
  Stop(pid_);
  Stop(host_);
}

int Xvfb::run(const std::string& command) const {
  const int status = std::system(("DISPLAY=" + display_ + " " + command + " >/dev/null 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

uint32_t Xvfb::root() const {
  const Connection conn(display_);
  return conn.ok() ? conn.root() : 0;
}

namespace {

// The limit of 1024 counts 32-bit units, so at most 4096 bytes come back. A property of another
// type than the one asked for yields an empty value. The length is passed on explicitly, which
// keeps NUL bytes inside the text.
std::string PropertyText(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type) {
  const Reply<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, 1024), nullptr));
  if (!reply) return {};
  return {static_cast<const char*>(xcb_get_property_value(reply.get())),
          static_cast<size_t>(xcb_get_property_value_length(reply.get()))};
}

// Asks for zero units of data, since the reply's type alone tells whether the property exists. One
// that is present but empty counts as present, unlike with PropertyWords, where both cases look
// the same.
bool HasProperty(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property) {
  const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      c, xcb_get_property(c, 0, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr));
  return reply && reply->type != XCB_NONE;
}

// Copies the raw bytes into words, dropping an incomplete last one: 10 bytes give 2 words. memcpy
// avoids relying on the string's alignment.
std::vector<uint32_t> PropertyWords(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property) {
  const std::string bytes = PropertyText(c, w, property, XCB_GET_PROPERTY_TYPE_ANY);
  std::vector<uint32_t> words(bytes.size() / 4);
  if (!words.empty()) std::memcpy(words.data(), bytes.data(), words.size() * 4);
  return words;
}

// The name in the reply has no terminating NUL, so its length must be taken from the reply.
std::string AtomName(xcb_connection_t* c, xcb_atom_t atom) {
  const Reply<xcb_get_atom_name_reply_t> reply(
      xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), nullptr));
  if (!reply) return {};
  return {xcb_get_atom_name_name(reply.get()),
          static_cast<size_t>(xcb_get_atom_name_name_length(reply.get()))};
}

// The server lists children in stacking order, lowest first; windows() and findWindow() inherit
// their order from this.
std::vector<xcb_window_t> Children(xcb_connection_t* c, xcb_window_t w) {
  const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
  if (!tree) return {};
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  return {children, children + xcb_query_tree_children_length(tree.get())};
}

// Viewable means that the window and all its ancestors are mapped. A window that has vanished
// gives no reply and counts as not viewable, with *overrideRedirect set to false.
bool Viewable(xcb_connection_t* c, xcb_window_t w, bool* overrideRedirect = nullptr) {
  const Reply<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr));
  if (overrideRedirect) *overrideRedirect = attributes && attributes->override_redirect;
  return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

// WM_CLASS holds two strings, each ended by a NUL: the instance, then the class. From "app\0App\0"
// this takes "app"; a value without a NUL is taken whole.
std::string Instance(xcb_connection_t* c, xcb_window_t w) {
  const std::string value = PropertyText(c, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
  return value.substr(0, value.find('\0'));
}

}  // namespace

std::pair<int, int> Xvfb::screenSize() const {
  const Connection conn(display_);
  if (!conn.ok()) return {0, 0};
  const Reply<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(conn.get(), xcb_get_geometry(conn.get(), conn.root()), nullptr));
  return geometry ? std::pair<int, int>{geometry->width, geometry->height} : std::pair<int, int>{0, 0};
}

std::vector<uint32_t> Xvfb::words(uint32_t window, const std::string& property) const {
  const Connection conn(display_);
  return conn.ok() ? PropertyWords(conn.get(), window, conn.atom(property)) : std::vector<uint32_t>{};
}

std::vector<HostWindow> Xvfb::windows(const std::string& instance) const {
  const Connection conn(display_);
  if (!conn.ok()) return {};
  xcb_connection_t* c = conn.get();
  std::vector<HostWindow> found;
  // Records the window and answers true when it matches, which tells the search below not to look
  // inside it. The Viewable call also fills in overrideRedirect.
  const auto look = [&](xcb_window_t w) {
    HostWindow info;
    if (Instance(c, w) != instance || !Viewable(c, w, &info.overrideRedirect)) return false;
    info.id = w;
    info.name = PropertyText(c, w, conn.atom("_NET_WM_NAME"), conn.atom("UTF8_STRING"));
    const Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr));
    // The geometry's own x and y are relative to the parent, which may be a window manager's
    // frame, so the window's corner is translated to root coordinates instead.
    const Reply<xcb_translate_coordinates_reply_t> at(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, conn.root(), 0, 0), nullptr));
    // The window may go away between two requests; position and size then stay zero.
    if (geometry && at) {
      info.x = at->dst_x, info.y = at->dst_y;
      info.width = geometry->width, info.height = geometry->height;
    }
    const auto transient = PropertyWords(c, w, XCB_ATOM_WM_TRANSIENT_FOR);
    info.transientFor = transient.empty() ? 0 : transient[0];
    for (uint32_t atom : PropertyWords(c, w, conn.atom("_NET_WM_WINDOW_TYPE")))
      info.type.push_back(AtomName(c, atom));
    for (uint32_t atom : PropertyWords(c, w, conn.atom("_NET_WM_STATE")))
      info.state.push_back(AtomName(c, atom));
    found.push_back(info);
    return true;
  };
  // Searches at most three levels: a root child, its children and theirs. A match at one level
  // ends the descent on that branch, but the other branches are still searched.
  for (xcb_window_t top : Children(c, conn.root())) {
    if (look(top)) continue;
    // A window manager's frame holds the client a level or two down.
    for (xcb_window_t inner : Children(c, top))
      if (!look(inner))
        for (xcb_window_t innermost : Children(c, inner)) look(innermost);
  }
  return found;
}

// Counts direct children of the root only, so a framed window counts once, through its frame.
int Xvfb::viewableRootChildren() const {
  const Connection conn(display_);
  if (!conn.ok()) return 0;
  const auto children = Children(conn.get(), conn.root());
  return static_cast<int>(std::count_if(children.begin(), children.end(),
                                        [&](xcb_window_t w) { return Viewable(conn.get(), w); }));
}

uint32_t Xvfb::findWindow(const std::string& instance, const std::string& title) const {
  // The list runs from bottom to top, so among several matches the lowest window wins. An empty
  // title accepts any window of the instance.
  for (const HostWindow& w : windows(instance))
    if (title.empty() || w.name == title) return w.id;
  return 0;
}

namespace {

// Sends a client message about `window` to `to`, and waits until the server has passed
// it on.
bool SendClientMessage(const Connection& conn, xcb_window_t to, uint32_t mask, xcb_window_t window,
                       xcb_atom_t type, const std::vector<uint32_t>& data) {
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = type;
  // A 32-bit client message carries five words. Further ones are dropped, and missing ones stay
  // zero from the initialisation above.
  std::copy_n(data.begin(), std::min<size_t>(data.size(), 5), message.data.data32);
  xcb_send_event(conn.get(), 0, to, mask, reinterpret_cast<const char*>(&message));
  // The server handles a connection's requests in order, so an answer to this one shows that the
  // event before it has been dealt with. True speaks for the connection only: an error about the
  // target window would arrive separately as an event.
  const Reply<xcb_get_input_focus_reply_t> sync(
      xcb_get_input_focus_reply(conn.get(), xcb_get_input_focus(conn.get()), nullptr));
  return sync != nullptr;
}

}  // namespace

bool Xvfb::sendDeleteWindow(uint32_t window) const {
  const Connection conn(display_);
  if (!conn.ok()) return false;
  // With an empty event mask the server delivers the event to the client that created the window.
  return SendClientMessage(conn, window, XCB_EVENT_MASK_NO_EVENT, window, conn.atom("WM_PROTOCOLS"),
                           {conn.atom("WM_DELETE_WINDOW"), XCB_CURRENT_TIME});
}

bool Xvfb::askWindowManager(uint32_t window, const std::string& type, const std::vector<uint32_t>& words,
                            const std::vector<std::string>& atoms) const {
  const Connection conn(display_);
  if (!conn.ok()) return false;
  // Atoms follow the plain words: words {1} with one atom name gives 1 in the first slot and the
  // atom in the second.
  std::vector<uint32_t> data = words;
  for (const std::string& name : atoms) data.push_back(conn.atom(name));
  // A window manager selects substructure redirection on the root, so this mask is what makes the
  // message reach it.
  return SendClientMessage(conn, conn.root(),
                           XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT, window,
                           conn.atom(type), data);
}

int Xvfb::pingMs(uint32_t window, int timeoutMs) const {
  const Connection conn(display_);
  if (!conn.ok()) return -1;
  xcb_connection_t* c = conn.get();
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  // A program answers a ping by sending the message back to the root. This connection must be
  // listening there before the ping goes out, or the answer could be missed.
  xcb_change_window_attributes(c, conn.root(), XCB_CW_EVENT_MASK, &mask);
  const xcb_atom_t ping = conn.atom("_NET_WM_PING");
  // Sent as the ping's timestamp and expected back unchanged, it tells this answer from those to a
  // window manager's own pings.
  constexpr uint32_t kStamp = 4242;
  const auto start = std::chrono::steady_clock::now();
  if (!SendClientMessage(conn, window, XCB_EVENT_MASK_NO_EVENT, window, conn.atom("WM_PROTOCOLS"),
                         {ping, kStamp, window}))
    return -1;
  const auto deadline = start + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // Queued events are drained before waiting: the round trip in SendClientMessage may already
    // have read the answer off the socket, and poll would then not wake for it.
    while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
      const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(e);
      // The top bit marks an event sent by a client and is set on the answer: 161 & 0x7f is 33,
      // the client message code.
      const bool pong = (e->response_type & 0x7f) == XCB_CLIENT_MESSAGE && m->data.data32[0] == ping &&
                        m->data.data32[1] == kStamp;
      std::free(e);
      if (pong)
        return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now() - start)
                                    .count());
    }
    // Rounding up keeps the last fraction of a millisecond: 0.4 ms left gives a wait of 1, where
    // rounding down would give up early.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0 || xcb_connection_has_error(c)) return -1;
    pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
    ::poll(&fd, 1, static_cast<int>(left));
  }
}

bool Xvfb::pointerGrabbed() const {
  const Connection conn(display_);
  if (!conn.ok()) return false;
  xcb_connection_t* c = conn.get();
  // The only way to learn of a grab is to try one. If it succeeds, nobody held the pointer, and it
  // is released at once so as not to keep the pointer from the programs under test.
  const Reply<xcb_grab_pointer_reply_t> grab(
      xcb_grab_pointer_reply(c,
                             xcb_grab_pointer(c, 0, conn.root(), 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                                              XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
                             nullptr));
  if (grab && grab->status == XCB_GRAB_STATUS_SUCCESS) xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
  xcb_flush(c);
  return grab && grab->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
}

std::string Xvfb::cursorName() const {
  const Connection conn(display_);
  if (!conn.ok()) return {};
  xcb_connection_t* c = conn.get();
  // XFixes wants its version negotiated on each connection before its other requests are used.
  const Reply<xcb_xfixes_query_version_reply_t> version(
      xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 4, 0), nullptr));
  if (!version) return {};
  const Reply<xcb_xfixes_get_cursor_image_and_name_reply_t> cursor(
      xcb_xfixes_get_cursor_image_and_name_reply(c, xcb_xfixes_get_cursor_image_and_name(c), nullptr));
  if (!cursor) return {};
  return {xcb_xfixes_get_cursor_image_and_name_name(cursor.get()),
          static_cast<size_t>(xcb_xfixes_get_cursor_image_and_name_name_length(cursor.get()))};
}

uint32_t Xvfb::wmState(uint32_t window) const {
  const Connection conn(display_);
  if (!conn.ok()) return 0;
  const auto words = PropertyWords(conn.get(), window, conn.atom("WM_STATE"));
  // The first word of WM_STATE is the state itself; the second names an icon window.
  return words.empty() ? 0 : words[0];
}

namespace {

// Whether the window manager handles what comes to it now: it takes a window of the
// test's own, and lets it go again once that is destroyed. openbox can sleep through a
// request that comes while it starts (a program's window would then show only at the
// next event it gets, or never), so the root gets a property changed now and then to
// wake it until it has done both.
bool WindowManagerTakesAProbe(const std::string& display, std::chrono::steady_clock::time_point deadline) {
  const Connection conn(display);
  if (!conn.ok()) return false;
  xcb_connection_t* c = conn.get();
  const xcb_window_t root = conn.root();
  const xcb_atom_t wmState = conn.atom("WM_STATE"), clientList = conn.atom("_NET_CLIENT_LIST");
  const xcb_atom_t nudge = conn.atom("_FOLVEX_TEST_NUDGE");
  // Checks the condition every 10 ms and touches the root property every 20th turn, about every
  // 200 ms. The deadline comes from the caller, so both waits below draw on the same remaining
  // time.
  const auto waitUntil = [&](const auto& done) {
    for (int turn = 1; !done(); ++turn) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      if (turn % 20 == 0) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, nudge, XCB_ATOM_CARDINAL, 32, 1, &turn);
        xcb_flush(c);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  };
  // The window is created without attributes, so override-redirect is off and mapping it goes
  // through the window manager, which is what is being tested.
  const xcb_window_t probe = xcb_generate_id(c);
  xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    XCB_COPY_FROM_PARENT, 0, nullptr);
  xcb_map_window(c, probe);
  xcb_flush(c);
  // The window manager puts WM_STATE on a window it takes over, so its appearance is the sign that
  // the probe was managed.
  const bool taken = waitUntil([&] { return HasProperty(c, probe, wmState); });
  xcb_destroy_window(c, probe);
  xcb_flush(c);
  // An empty client list is taken to mean that the probe was let go, so no other managed window
  // may be open yet: start the window manager before the programs under test.
  const bool letGo = taken && waitUntil([&] { return PropertyWords(c, root, clientList).empty(); });
  xcb_delete_property(c, root, nudge);
  // The deletion has no reply to wait for, so it is flushed before the connection closes.
  xcb_flush(c);
  return letGo;
}

}  // namespace

bool Xvfb::startWindowManager(const std::string& home) {
  if (display_.empty()) return false;
  windowManager_ = fork();
  if (windowManager_ == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    setenv("DISPLAY", display_.c_str(), 1);
    // HOME and both XDG folders are redirected, so that the user's own openbox settings do not
    // influence the test.
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
    execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
    _exit(127);
  }
  // Up once it has listed the windows it manages (none yet) on the root, and has taken
  // a window: it names its check window before it is ready to take new ones. A loaded
  // machine may take seconds.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    {
      const Connection conn(display_);
      // The list only has to exist here, as it is still empty with no windows managed.
      if (conn.ok() && HasProperty(conn.get(), conn.root(), conn.atom("_NET_CLIENT_LIST")))
        return WindowManagerTakesAProbe(display_, deadline);
    }
    // openbox has ended early, for example with 127 when it is not installed. This call has reaped
    // it, so the pid is forgotten and Stop will not signal it.
    if (waitpid(windowManager_, nullptr, WNOHANG) == windowManager_) {
      windowManager_ = -1;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Time has run out with openbox perhaps still running; windowManager_ keeps its pid, so kill()
  // ends it.
  return false;
}

}  // namespace test
