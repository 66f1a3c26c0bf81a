// The atoms the backend speaks: window-manager hints, protocols and selections.
#pragma once

#include <xcb/xcb.h>

namespace pm::x11 {

struct Atoms {
  xcb_atom_t wmProtocols = XCB_NONE;
  xcb_atom_t wmDeleteWindow = XCB_NONE;
  xcb_atom_t netWmPing = XCB_NONE;
  xcb_atom_t netWmName = XCB_NONE;
  xcb_atom_t netWmIcon = XCB_NONE;
  xcb_atom_t netWmPid = XCB_NONE;
  xcb_atom_t utf8String = XCB_NONE;
  xcb_atom_t clipboard = XCB_NONE;
  xcb_atom_t targets = XCB_NONE;
  xcb_atom_t text = XCB_NONE;
  xcb_atom_t timestamp = XCB_NONE;
  xcb_atom_t incr = XCB_NONE;
  xcb_atom_t transfer = XCB_NONE;  // our window's property that selection owners answer into
  xcb_atom_t primaryTransfer = XCB_NONE;  // the same for a paste of PRIMARY under way beside it
  // The host window manager's hints and requests.
  xcb_atom_t wmState = XCB_NONE;
  xcb_atom_t wmChangeState = XCB_NONE;
  xcb_atom_t wmClientLeader = XCB_NONE;
  xcb_atom_t motifWmHints = XCB_NONE;
  xcb_atom_t netSupported = XCB_NONE;
  xcb_atom_t netSupportingWmCheck = XCB_NONE;
  xcb_atom_t netWorkarea = XCB_NONE;
  xcb_atom_t netActiveWindow = XCB_NONE;
  xcb_atom_t netClientListStacking = XCB_NONE;
  xcb_atom_t netWmMoveresize = XCB_NONE;
  xcb_atom_t netWmState = XCB_NONE;
  xcb_atom_t netWmStateModal = XCB_NONE;
  xcb_atom_t netWmStateMaximizedVert = XCB_NONE;
  xcb_atom_t netWmStateMaximizedHorz = XCB_NONE;
  xcb_atom_t netWmStateSkipTaskbar = XCB_NONE;
  xcb_atom_t netWmWindowType = XCB_NONE;
  xcb_atom_t netWmWindowTypeNormal = XCB_NONE;
  xcb_atom_t netWmWindowTypeDialog = XCB_NONE;
  xcb_atom_t netWmWindowTypePopupMenu = XCB_NONE;

  // One round trip for all of them.
  static Atoms Intern(xcb_connection_t* c);
};

}  // namespace pm::x11
