// What weston 10 cannot show: a compositor that offers xdg-decoration. A small fake
// compositor in the test answers every request of the program's (a configure for each
// top-level, the frame callbacks at once) and keeps a log of them; the program asks it
// for client-side decoration of each top-level, as its frame draws its own title bar
// and border.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <wayland-server-core.h>
#include <xdg-decoration-unstable-v1-client-protocol.h>
#include <xdg-shell-client-protocol.h>

#include "support/run.h"

namespace {

// Sends the resource's event of that name (the client headers name only requests); each
// resource keeps its interface as its user data.
template <class... Args>
void Send(wl_resource* r, const char* event, Args... args) {
  const auto* interface = static_cast<const wl_interface*>(wl_resource_get_user_data(r));
  for (int opcode = 0; opcode < interface->event_count; ++opcode)
    if (std::strcmp(interface->events[opcode].name, event) == 0)
      return wl_resource_post_event(r, opcode, args...);
  ADD_FAILURE() << interface->name << " has no event " << event;
}

// A compositor that takes any request of the interfaces it offers: each new object is
// made, each destroy destroys, and a few requests get the answer a client waits for.
class FakeCompositor {
 public:
  // Its socket in a runtime folder of its own, whose path is short enough for one.
  explicit FakeCompositor(bool decoration)
      : runtimeDir_((std::filesystem::temp_directory_path() / "folvex-fake-wl-XXXXXX").string()),
        display_(wl_display_create()) {
    if (!mkdtemp(runtimeDir_.data())) return;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, (runtimeDir_ + "/" + kSocket).c_str(), sizeof address.sun_path - 1);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, 4) != 0 || wl_display_add_socket_fd(display_, fd) != 0) {
      if (fd >= 0) close(fd);
      return;
    }
    offer(&wl_compositor_interface);
    offer(&wl_shm_interface);
    offer(&xdg_wm_base_interface);
    if (decoration) offer(&zxdg_decoration_manager_v1_interface);
    ok_ = true;
    thread_ = std::thread([this] {
      wl_event_loop* loop = wl_display_get_event_loop(display_);
      while (!stop_) {
        wl_event_loop_dispatch(loop, 50);
        wl_display_flush_clients(display_);
      }
    });
  }
  ~FakeCompositor() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    wl_display_destroy_clients(display_);
    wl_display_destroy(display_);
    std::error_code ignored;
    std::filesystem::remove_all(runtimeDir_, ignored);
  }
  FakeCompositor(const FakeCompositor&) = delete;
  FakeCompositor& operator=(const FakeCompositor&) = delete;

  bool ok() const { return ok_; }
  // What a client needs to reach it, for test::RunOptions::env.
  std::vector<std::string> env() const {
    return {"XDG_RUNTIME_DIR=" + runtimeDir_, std::string("WAYLAND_DISPLAY=") + kSocket};
  }
  // The requests so far, one a line: "zxdg_toplevel_decoration_v1.set_mode(1)".
  std::string log() {
    const std::lock_guard lock(mutex_);
    return log_;
  }

 private:
  struct Global {
    FakeCompositor* self;
    const wl_interface* interface;
  };

  void offer(const wl_interface* interface) {
    globals_.push_back(std::make_unique<Global>(Global{this, interface}));
    wl_global_create(display_, interface, interface->version, globals_.back().get(), Bind);
  }
  wl_resource* make(wl_client* client, const wl_interface* interface, int version, uint32_t id) {
    wl_resource* r = wl_resource_create(client, interface, version, id);
    if (r) wl_resource_set_dispatcher(r, Dispatch, this, const_cast<wl_interface*>(interface), nullptr);
    return r;
  }
  static void Bind(wl_client* client, void* data, uint32_t version, uint32_t id) {
    const auto* global = static_cast<Global*>(data);
    wl_resource* r = global->self->make(client, global->interface, static_cast<int>(version), id);
    if (r && global->interface == &wl_shm_interface) {
      Send(r, "format", WL_SHM_FORMAT_ARGB8888);
      Send(r, "format", WL_SHM_FORMAT_XRGB8888);
    }
  }

  static int Dispatch(const void* implementation, void* target, uint32_t opcode, const wl_message* message,
                      wl_argument* args) {
    auto* self = const_cast<FakeCompositor*>(static_cast<const FakeCompositor*>(implementation));
    auto* resource = static_cast<wl_resource*>(target);
    (void)opcode;
    self->request(resource, message, args);
    return 0;
  }

  void request(wl_resource* resource, const wl_message* message, wl_argument* args) {
    const std::string interface = wl_resource_get_class(resource);
    std::string line = interface + "." + message->name + "(";
    std::vector<wl_resource*> made;
    int i = 0;
    for (const char* s = message->signature; *s; ++s) {
      if (*s == '?' || (*s >= '0' && *s <= '9')) continue;
      if (i > 0) line += ", ";
      switch (*s) {
        case 'i': line += std::to_string(args[i].i); break;
        case 'u': line += std::to_string(args[i].u); break;
        case 's': line += args[i].s ? args[i].s : "nil"; break;
        case 'h': close(args[i].h); break;
        case 'n':
          if (wl_resource* r = make(wl_resource_get_client(resource), message->types[i],
                                    wl_resource_get_version(resource), args[i].n))
            made.push_back(r);
          line += "new";
          break;
        default: break;
      }
      ++i;
    }
    {
      const std::lock_guard lock(mutex_);
      log_ += line + ")\n";
    }
    for (wl_resource* r : made) answerNew(resource, r);
    if (interface == "zxdg_toplevel_decoration_v1" && std::strcmp(message->name, "set_mode") == 0)
      Send(resource, "configure", args[0].u);
    if (std::strcmp(message->name, "destroy") == 0) wl_resource_destroy(resource);
  }

  // What a client waits for once it has made an object: a new top-level is configured
  // (the size its own), a frame callback is done at once.
  void answerNew(wl_resource* parent, wl_resource* made) {
    const std::string interface = wl_resource_get_class(made);
    if (interface == "xdg_toplevel") {
      wl_array states;
      wl_array_init(&states);
      Send(made, "configure", 0, 0, &states);
      wl_array_release(&states);
      Send(parent, "configure", ++serial_);
    } else if (interface == "xdg_popup") {
      Send(made, "configure", 0, 0, 100, 100);
      Send(parent, "configure", ++serial_);
    } else if (interface == "wl_callback") {
      Send(made, "done", 0u);
      wl_resource_destroy(made);
    }
  }

  static constexpr char kSocket[] = "wayland-fake";
  std::string runtimeDir_;
  wl_display* display_;
  std::vector<std::unique_ptr<Global>> globals_;
  std::thread thread_;
  std::atomic<bool> stop_ = false;
  bool ok_ = false;
  uint32_t serial_ = 0;
  std::mutex mutex_;
  std::string log_;
};

int Count(const std::string& text, const std::string& pattern) {
  const std::regex re(pattern);
  return static_cast<int>(
      std::distance(std::sregex_iterator(text.begin(), text.end(), re), std::sregex_iterator()));
}

// The frame and the Window List, each a top-level, each asks for decoration of its own
// drawing; with no decoration manager offered the program asks nothing of the kind and
// shows its frame all the same.
TEST(WaylandDecoration, EachTopLevelAsksForClientSideDecorationWhereOffered) {
  for (const bool offered : {true, false}) {
    SCOPED_TRACE(offered ? "offered" : "not offered");
    FakeCompositor compositor(offered);
    ASSERT_TRUE(compositor.ok());
    test::Running program(test::RunOptions{.script = {"dump start.json", "key Ctrl+Escape", "dump list.json"},
                                           .backend = "wayland",
                                           .env = compositor.env(),
                                           .unset = {"DISPLAY", "PM_DESKTOP", "PM_A11Y"}});
    ASSERT_TRUE(program.waitForJson("start.json").is_object()) << program.path("stderr.txt");
    ASSERT_TRUE(program.waitForJson("list.json").is_object());
    std::string log;
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         std::chrono::steady_clock::now() < until;
         std::this_thread::sleep_for(std::chrono::milliseconds(50))) {
      log = compositor.log();
      if (Count(log, "xdg_surface\\.get_toplevel") >= 2 &&
          (!offered || Count(log, "set_mode\\(") >= Count(log, "xdg_surface\\.get_toplevel")))
        break;
    }
    const int toplevels = Count(log, "xdg_surface\\.get_toplevel");
    EXPECT_GE(toplevels, 2) << log;
    const int clientSide = Count(log, "zxdg_toplevel_decoration_v1\\.set_mode\\(1\\)");
    EXPECT_EQ(Count(log, "zxdg_decoration_manager_v1\\.get_toplevel_decoration"), offered ? toplevels : 0)
        << log;
    EXPECT_EQ(clientSide, offered ? toplevels : 0) << log;
    EXPECT_EQ(Count(log, "set_mode\\(2\\)"), 0) << "server-side decoration asked for: " << log;
  }
}

}  // namespace
