// One X window the desktop shows through, with the surface it presents from: a
// top-level window of the platform's on the host screen, or the whole virtual desktop.
// It carries the hints a host window manager reads to name, decorate and place it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <xcb/xcb.h>

#include "display/display.h"
#include "display/x11_atoms.h"
#include "display/x11_framebuffer.h"

namespace pm::x11 {

class Connection;

// What the windows of one program share: the connection, its atoms, the visual.
struct WindowContext {
  Connection& conn;
  const Atoms& atoms;
  const xcb_visualtype_t& visual;
  xcb_colormap_t colormap;
  xcb_window_t leader;  // the program's group leader (never shown), or 0
};

class HostWindow {
 public:
  enum class Role { Desktop, Normal, Dialog, Menu };
  // Unmapped, at `where` (root coordinates); nullptr when its surface cannot be made.
  static std::unique_ptr<HostWindow> Create(const WindowContext& ctx, Role role, XArea where);
  ~HostWindow();
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

  xcb_window_t id() const { return window_; }
  Role role() const { return role_; }
  cairo_surface_t* surface() const { return framebuffer_->surface(); }
  int width() const { return width_; }
  int height() const { return height_; }
  // Makes the surface `width` x `height` when it is not (what it held is lost).
  bool resizeSurface(int width, int height);
  // Shows `area` (window coordinates) of the surface.
  void put(XArea area) { framebuffer_->put(window_, gc_, area); }
  void awaitRead() { framebuffer_->awaitRead(); }

  void setTitle(const std::string& utf8);
  void setIcon(const std::vector<uint32_t>& argb, int size);
  // The host may size the window down to this, and up to anything; with `fixed`, to
  // exactly this.
  void setSizeHints(XArea where, int minCx, int minCy, bool fixed);
  void setTransientFor(xcb_window_t owner);
  // _NET_WM_STATE as the window asks for it before it is mapped.
  void setInitialState(bool modal, bool skipTaskbar);
  // The window is gone from the server (someone destroyed it): nothing more is sent.
  void lost() { window_ = 0; }

 private:
  HostWindow(const WindowContext& ctx, Role role) : ctx_(ctx), role_(role) {}
  void create(XArea where);
  void setFixedHints();
  void replaceProperty(xcb_atom_t property, xcb_atom_t type, uint8_t format, size_t count, const void* data);

  WindowContext ctx_;
  Role role_;
  xcb_window_t window_ = 0;
  xcb_gcontext_t gc_ = 0;
  int width_ = 0, height_ = 0;
  std::unique_ptr<Framebuffer> framebuffer_;
};

// The icon as _NET_WM_ICON wants it: width, height, then straight-alpha pixels.
std::vector<uint32_t> NetWmIcon(const std::vector<uint32_t>& argb, int size);

}  // namespace pm::x11
