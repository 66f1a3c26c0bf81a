/*
 * Creates one X window together with the surface it presents from, and writes the properties a
 * host window manager reads. Creation makes the surface first, then the window, its graphics
 * context and the hints that depend only on the role; title, icon, size limits, owner and initial
 * state come through later calls. Property writes pass through one helper that does nothing while
 * the window id is 0, so setters called after the window is lost send nothing. Nothing here maps
 * the window.
 */
#include "display/x11_window.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <string_view>

#include "base/utf8.h"
#include "display/x11_connection.h"
#include "display/x11_text.h"

namespace pm::x11 {
namespace {

constexpr uint32_t kEventMask =
    XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE |
    XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION |
    XCB_EVENT_MASK_FOCUS_CHANGE | XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
// WM_SIZE_HINTS flags: program-specified position and size, minimum and maximum.
constexpr uint32_t kSizeHintsPosition = 4, kSizeHintsSize = 8, kSizeHintsMin = 16, kSizeHintsMax = 32;
// ICCCM lays the property out as 18 words, and fields whose flag is clear stay zero.
constexpr size_t kSizeHintsFields = 18;
// _MOTIF_WM_HINTS: the decorations field is set, and asks for none.
constexpr std::array<uint32_t, 5> kNoDecorations{2, 0, 0, 0, 0};

// _NET_WM_ICON wants straight (not premultiplied) alpha.
uint32_t Unpremultiply(uint32_t argb) {
  // For 0x80400000, alpha is 128 and red 64, so red becomes (64 * 255 + 64) / 128 = 128 and the
  // result is 0x80800000. The cap at 255 keeps a channel larger than its alpha from spilling into
  // the next one.
  const uint32_t alpha = argb >> 24;
  if (alpha == 0) return 0;
  if (alpha == 255) return argb;
  const auto channel = [&](int shift) {
    const uint32_t c = (argb >> shift) & 0xFF;
    return std::min<uint32_t>(255, (c * 255 + alpha / 2) / alpha) << shift;
  };
  return (alpha << 24) | channel(16) | channel(8) | channel(0);
}

// X rejects a window side of 0, and sides travel as 16 bits, so 0 becomes 1 and 40000 becomes
// 32767.
uint16_t Side(int v) { return static_cast<uint16_t>(std::clamp(v, 1, 32767)); }

}  // namespace

std::vector<uint32_t> NetWmIcon(const std::vector<uint32_t>& argb, int size) {
  // Non-positive sizes must go first: cast to size_t, a negative one would turn huge. Pixels
  // beyond size * size are ignored.
  if (size <= 0 || argb.size() < static_cast<size_t>(size) * size) return {};
  std::vector<uint32_t> icon;
  icon.reserve(2 + static_cast<size_t>(size) * size);
  icon.push_back(static_cast<uint32_t>(size));
  icon.push_back(static_cast<uint32_t>(size));
  std::transform(argb.begin(), argb.begin() + static_cast<ptrdiff_t>(size) * size, std::back_inserter(icon),
                 Unpremultiply);
  return icon;
}

std::unique_ptr<HostWindow> HostWindow::Create(const WindowContext& ctx, Role role, XArea where) {
  std::unique_ptr<HostWindow> w(new HostWindow(ctx, role));
  // On failure nothing exists on the server yet, and the destructor finds both ids 0.
  if (!w->resizeSurface(std::max(1, where.width), std::max(1, where.height))) return nullptr;
  w->create(where);
  return w;
}

HostWindow::~HostWindow() {
  xcb_connection_t* c = ctx_.conn.get();
  // The graphics context outlives its window on the server, so it is freed even after lost() has
  // zeroed the window id.
  if (gc_) xcb_free_gc(c, gc_);
  if (window_) xcb_destroy_window(c, window_);
}

bool HostWindow::resizeSurface(int width, int height) {
  if (framebuffer_ && width == width_ && height == height_) return true;
  // The old surface is replaced only once the new one exists, so a failure leaves surface and
  // recorded size as they were.
  auto fb = Framebuffer::Create(ctx_.conn, width, height);
  if (!fb) return false;
  framebuffer_ = std::move(fb);
  width_ = width, height_ = height;
  return true;
}

void HostWindow::create(XArea where) {
  xcb_connection_t* c = ctx_.conn.get();
  const xcb_screen_t& screen = ctx_.conn.screen();
  window_ = xcb_generate_id(c);
  // No background: exposed areas are filled from the surface, without a flash first.
  // Menus are placed by the program alone: the host window manager leaves them be.
  const uint32_t overrideRedirect = role_ == Role::Menu ? 1 : 0;
  // The values must follow the order of the mask bits, lowest first. Border pixel and colormap are
  // given explicitly because the defaults, taken from the parent, fail when the window's depth or
  // visual differs from the root's.
  const std::array<uint32_t, 5> values{XCB_BACK_PIXMAP_NONE, 0, overrideRedirect, kEventMask, ctx_.colormap};
  xcb_create_window(c, Framebuffer::kDepth, window_, screen.root, static_cast<int16_t>(where.x),
                    static_cast<int16_t>(where.y), Side(where.width), Side(where.height), 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, ctx_.visual.visual_id,
                    XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK |
                        XCB_CW_COLORMAP,
                    values.data());
  gc_ = xcb_generate_id(c);
  // Otherwise each copy through this context could be answered with an exposure or no-exposure
  // event.
  const uint32_t noExposures = 0;
  xcb_create_gc(c, gc_, window_, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
  setFixedHints();
}

void HostWindow::replaceProperty(xcb_atom_t property, xcb_atom_t type, uint8_t format, size_t count,
                                 const void* data) {
  // `count` is in items of `format` bits, not bytes.
  if (!window_) return;
  xcb_change_property(ctx_.conn.get(), XCB_PROP_MODE_REPLACE, window_, property, type, format,
                      static_cast<uint32_t>(count), data);
}

void HostWindow::setFixedHints() {
  const Atoms& a = ctx_.atoms;
  // The explicit length keeps both terminating NULs; without it the view would end after the first
  // name.
  constexpr std::string_view kClass{"folvex\0Folvex\0", 14};  // instance and class name
  replaceProperty(XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, kClass.size(), kClass.data());
  const std::array<xcb_atom_t, 2> protocols{a.wmDeleteWindow, a.netWmPing};
  replaceProperty(a.wmProtocols, XCB_ATOM_ATOM, 32, protocols.size(), protocols.data());
  const xcb_atom_t type = role_ == Role::Dialog ? a.netWmWindowTypeDialog
                          : role_ == Role::Menu ? a.netWmWindowTypePopupMenu
                                                : a.netWmWindowTypeNormal;
  replaceProperty(a.netWmWindowType, XCB_ATOM_ATOM, 32, 1, &type);
  // The platform's frames draw their own title bar and border.
  if (role_ != Role::Desktop)
    replaceProperty(a.motifWmHints, a.motifWmHints, 32, kNoDecorations.size(), kNoDecorations.data());
  if (ctx_.leader) replaceProperty(a.wmClientLeader, XCB_ATOM_WINDOW, 32, 1, &ctx_.leader);

  // The process id means something only together with the machine it runs on.
  const uint32_t pid = static_cast<uint32_t>(getpid());
  replaceProperty(a.netWmPid, XCB_ATOM_CARDINAL, 32, 1, &pid);
  // The last byte stays zero, so a truncated host name is still terminated.
  std::array<char, 256> host{};
  if (gethostname(host.data(), host.size() - 1) == 0) {
    const std::string_view name(host.data());
    replaceProperty(XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 8, name.size(), name.data());
  }
}

void HostWindow::setSizeHints(XArea where, int minCx, int minCy, bool fixed) {
  std::array<uint32_t, kSizeHintsFields> hints{};
  hints[0] = kSizeHintsPosition | kSizeHintsSize | kSizeHintsMin | (fixed ? kSizeHintsMax : 0);
  hints[1] = static_cast<uint32_t>(where.x), hints[2] = static_cast<uint32_t>(where.y);
  hints[3] = static_cast<uint32_t>(where.width), hints[4] = static_cast<uint32_t>(where.height);
  // A fixed 300 by 200 window gets 300, 200 as both minimum and maximum; otherwise a minimum of 0
  // is raised to 1.
  hints[5] = static_cast<uint32_t>(fixed ? where.width : std::max(1, minCx));
  hints[6] = static_cast<uint32_t>(fixed ? where.height : std::max(1, minCy));
  if (fixed) hints[7] = hints[5], hints[8] = hints[6];
  replaceProperty(XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, hints.size(), hints.data());
}

void HostWindow::setTitle(const std::string& utf8) {
  const std::string title = ValidUtf8(utf8);
  replaceProperty(ctx_.atoms.netWmName, ctx_.atoms.utf8String, 8, title.size(), title.data());
  const std::string latin1 = Utf8ToLatin1(title);
  replaceProperty(XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, latin1.size(), latin1.data());
}

void HostWindow::setIcon(const std::vector<uint32_t>& argb, int size) {
  const std::vector<uint32_t> icon = NetWmIcon(argb, size);
  // Both sides count 4-byte units, and the 8 leaves room for the request's header. An oversized
  // request would make xcb shut the connection down, so such an icon is skipped and the previous
  // one stays.
  if (icon.empty() || icon.size() + 8 > xcb_get_maximum_request_length(ctx_.conn.get())) return;
  replaceProperty(ctx_.atoms.netWmIcon, XCB_ATOM_CARDINAL, 32, icon.size(), icon.data());
}

void HostWindow::setTransientFor(xcb_window_t owner) {
  // Without an owner the property is written empty, which replaces an earlier owner.
  replaceProperty(XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, owner ? 1 : 0, &owner);
}

void HostWindow::setInitialState(bool modal, bool skipTaskbar) {
  std::vector<xcb_atom_t> state;
  if (modal) state.push_back(ctx_.atoms.netWmStateModal);
  if (skipTaskbar) state.push_back(ctx_.atoms.netWmStateSkipTaskbar);
  replaceProperty(ctx_.atoms.netWmState, XCB_ATOM_ATOM, 32, state.size(), state.data());
}

}  // namespace pm::x11
