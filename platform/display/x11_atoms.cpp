/*
 * Turns a fixed table of atom names into server ids, sending all the requests before reading a
 * reply so that the whole table costs one wait instead of one per name.
 */
#include "display/x11_atoms.h"

#include <array>
#include <cstring>
#include <utility>

#include "display/x11_connection.h"

namespace pm::x11 {

Atoms Atoms::Intern(xcb_connection_t* c) {
  // A new atom needs a field in Atoms, a row here and a larger count. With fewer rows than the
  // count, the spare entries would hold a null name, which strlen must not be given.
  constexpr std::array<std::pair<const char*, xcb_atom_t Atoms::*>, 33> kNames{{
      {"WM_PROTOCOLS", &Atoms::wmProtocols},
      {"WM_DELETE_WINDOW", &Atoms::wmDeleteWindow},
      {"_NET_WM_PING", &Atoms::netWmPing},
      {"_NET_WM_NAME", &Atoms::netWmName},
      {"_NET_WM_ICON", &Atoms::netWmIcon},
      {"_NET_WM_PID", &Atoms::netWmPid},
      {"UTF8_STRING", &Atoms::utf8String},
      {"CLIPBOARD", &Atoms::clipboard},
      {"TARGETS", &Atoms::targets},
      {"TEXT", &Atoms::text},
      {"TIMESTAMP", &Atoms::timestamp},
      {"INCR", &Atoms::incr},
      {"FOLVEX_SELECTION", &Atoms::transfer},
      {"FOLVEX_PRIMARY", &Atoms::primaryTransfer},
      {"WM_STATE", &Atoms::wmState},
      {"WM_CHANGE_STATE", &Atoms::wmChangeState},
      {"WM_CLIENT_LEADER", &Atoms::wmClientLeader},
      {"_MOTIF_WM_HINTS", &Atoms::motifWmHints},
      {"_NET_SUPPORTED", &Atoms::netSupported},
      {"_NET_SUPPORTING_WM_CHECK", &Atoms::netSupportingWmCheck},
      {"_NET_WORKAREA", &Atoms::netWorkarea},
      {"_NET_ACTIVE_WINDOW", &Atoms::netActiveWindow},
      {"_NET_CLIENT_LIST_STACKING", &Atoms::netClientListStacking},
      {"_NET_WM_MOVERESIZE", &Atoms::netWmMoveresize},
      {"_NET_WM_STATE", &Atoms::netWmState},
      {"_NET_WM_STATE_MODAL", &Atoms::netWmStateModal},
      {"_NET_WM_STATE_MAXIMIZED_VERT", &Atoms::netWmStateMaximizedVert},
      {"_NET_WM_STATE_MAXIMIZED_HORZ", &Atoms::netWmStateMaximizedHorz},
      {"_NET_WM_STATE_SKIP_TASKBAR", &Atoms::netWmStateSkipTaskbar},
      {"_NET_WM_WINDOW_TYPE", &Atoms::netWmWindowType},
      {"_NET_WM_WINDOW_TYPE_NORMAL", &Atoms::netWmWindowTypeNormal},
      {"_NET_WM_WINDOW_TYPE_DIALOG", &Atoms::netWmWindowTypeDialog},
      {"_NET_WM_WINDOW_TYPE_POPUP_MENU", &Atoms::netWmWindowTypePopupMenu},
  }};
  std::array<xcb_intern_atom_cookie_t, kNames.size()> cookies;
  for (size_t i = 0; i < kNames.size(); ++i) {
    const char* name = kNames[i].first;
    // The 0 lets the server create a name it does not know yet, so an id does not show that a
    // window manager supports the hint. The length excludes the terminator: 4 for "INCR".
    cookies[i] = xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name);
  }
  Atoms atoms;
  for (size_t i = 0; i < kNames.size(); ++i) {
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookies[i], nullptr));
    // The shared index ties each cookie to its row and so to its field. A failed request leaves
    // that field at XCB_NONE.
    if (reply) atoms.*kNames[i].second = reply->atom;
  }
  return atoms;
}

}  // namespace pm::x11
