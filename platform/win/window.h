// The window record and the handle table that names windows.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <os2.h>

#include "base/geometry.h"

namespace pm {

class JsonWriter;

// A control's private state, made on WM_CREATE and freed with the window.
struct ControlState {
  virtual ~ControlState() = default;
  // Adds the state a user sees to the window's dump entry ("checked", "value", ...).
  virtual void dump(JsonWriter& json) const { (void)json; }
};

struct WindowClass;

// The class's window data (QWL_USER and the like), its bytes made only when the first
// value is set: until then every one of them reads 0.
class WindowWords {
 public:
  explicit WindowWords(size_t size = 0) : size_(static_cast<uint32_t>(size)) {}
  // Whether `bytes` bytes at `index` lie within the window data.
  bool holds(LONG index, size_t bytes) const { return index >= 0 && static_cast<size_t>(index) + bytes <= size_; }
  void read(LONG index, void* out, size_t bytes) const {
    if (bytes_)
      std::memcpy(out, bytes_.get() + index, bytes);
    else
      std::memset(out, 0, bytes);
  }
  void write(LONG index, const void* in, size_t bytes) {
    if (!bytes_) bytes_ = std::make_unique<unsigned char[]>(size_);
    std::memcpy(bytes_.get() + index, in, bytes);
  }

 private:
  std::unique_ptr<unsigned char[]> bytes_;
  uint32_t size_;
};

// The window record. Each field costs its bytes on every window (a notebook may have
// thousands of pages), so what only some windows use lives elsewhere: in a control's
// state, a frame's FrameState, or only while the window is being created.
struct Window {
  HWND hwnd = 0;                 // this window's handle
  HWND parent = 0;               // 0 only for the desktop
  HWND owner = 0;                // who gets notifications; may be 0
  std::vector<HWND> children;    // bottom to top in z-order
  std::vector<HWND> shown;       // the visible children, bottom to top: painting and hit-testing
                                 // walk these, so hidden siblings (a notebook's pages) cost nothing
  int64_t zKey = 0;              // increases bottom to top among siblings; keeps `shown` in order
  const WindowClass* cls = nullptr;
  PFNWP pfnwp = nullptr;         // the window procedure (subclassing may replace the class's)
  Rect rect;                     // position and size relative to the parent, in pixels
  ULONG style = 0;               // WS_* high word and the class's own style bits
  USHORT id = 0;
  std::string text;              // window text, UTF-8
  WindowWords words;             // the class's window data bytes (QWL_USER etc.)
  std::unique_ptr<ControlState> state;  // the control's private state
  Rect invalid;                  // what needs painting, in window pixels; empty when valid
  std::vector<Rect> invalidParts;  // the pieces `invalid` bounds, so far apart ones paint apart
  HWND keysTo = 0;               // takes the keys this window leaves unused, before its owner
                                 // does (a notebook sets itself for the windows it shows as pages)
  bool destroying = false;       // WM_DESTROY sent; handle about to go
  bool created = false;          // WM_CREATE answered
  bool minimized = false;        // frames only
  bool maximized = false;
  bool positionUnknown = false;  // a top-level the host placed without saying where (see Placement)
  int64_t paintOrder = 0;        // sequence number used to keep paint order stable
};

// Handles: the low 20 bits name a slot, the high 12 bits its generation. Slot 1 is
// the desktop (HWND_DESKTOP); slots 2 to 4 are the other special values and stay free.
template <typename T>
class HandleTable {
 public:
  static constexpr uint32_t kSlotBits = 20;
  static constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1;

  explicit HandleTable(uint32_t firstFree) : slots_(firstFree) {}

  uint32_t add(std::unique_ptr<T> item) {
    uint32_t slot;
    if (!free_.empty()) {
      slot = free_.back();
      free_.pop_back();
    } else {
      if (slots_.size() > kSlotMask) return 0;
      slot = static_cast<uint32_t>(slots_.size());
      slots_.emplace_back();
    }
    Slot& s = slots_[slot];
    s.item = std::move(item);
    return (s.generation << kSlotBits) | slot;
  }
  // Places an item at a fixed slot (the desktop).
  uint32_t addAt(uint32_t slot, std::unique_ptr<T> item) {
    if (slots_.size() <= slot) slots_.resize(slot + 1);
    slots_[slot].item = std::move(item);
    return (slots_[slot].generation << kSlotBits) | slot;
  }
  T* find(uint32_t handle) const {
    const uint32_t slot = handle & kSlotMask;
    if (handle == 0 || slot >= slots_.size()) return nullptr;
    const Slot& s = slots_[slot];
    if (!s.item || s.generation != (handle >> kSlotBits)) return nullptr;
    return s.item.get();
  }
  std::unique_ptr<T> remove(uint32_t handle) {
    if (!find(handle)) return nullptr;
    const uint32_t slot = handle & kSlotMask;
    Slot& s = slots_[slot];
    std::unique_ptr<T> item = std::move(s.item);
    s.generation = (s.generation + 1) & ((1u << (32 - kSlotBits)) - 1);
    free_.push_back(slot);
    return item;
  }
  template <typename F>
  void forEach(F&& f) const {
    for (const Slot& s : slots_)
      if (s.item) f(*s.item);
  }

 private:
  struct Slot {
    std::unique_ptr<T> item;
    uint32_t generation = 0;
  };
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
};

}  // namespace pm
