// The clipboard (wl_data_device) and the primary selection (primary-selection
// protocol), both ways, as UTF-8 text. A peer that offers text but never sends it,
// or never reads what it asked for, costs at most a second; text past 64 MiB is refused.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct wl_display;
struct wl_seat;
struct wl_data_device_manager;
struct zwp_primary_selection_device_manager_v1;

namespace pm::wl {

// Reads what a peer writes into fd (a pipe's read end, closed here) until it closes it,
// within the time and size bounds; empty when it does not.
std::string ReadFromPeer(int fd);
// Writes text to a peer that asked for it (fd closed here), within the time bound.
void WriteToPeer(int fd, std::string_view text);
// The text types offered and, in that order of preference, accepted.
const std::vector<std::string>& TextTypes();

// One selection of the seat: the clipboard or PRIMARY.
class Selection {
 public:
  virtual ~Selection() = default;
  // Offers the text as the selection, with the serial of the input that caused it.
  virtual void set(const std::string& utf8, uint32_t serial) = 0;
  // The selection's text: ours, or asked of the peer that holds it.
  virtual std::string get() = 0;
};

std::unique_ptr<Selection> MakeClipboard(wl_display* display, wl_data_device_manager* manager, wl_seat* seat);
std::unique_ptr<Selection> MakePrimarySelection(wl_display* display,
                                                zwp_primary_selection_device_manager_v1* manager,
                                                wl_seat* seat);

}  // namespace pm::wl
