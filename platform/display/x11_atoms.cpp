#include "display/x11_atoms.h"

#include <array>
#include <cstring>
#include <utility>

#include "display/x11_connection.h"

namespace pm::x11 {

Atoms Atoms::Intern(xcb_connection_t* c) {
  constexpr std::array<std::pair<const char*, xcb_atom_t Atoms::*>, 13> kNames{{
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
  }};
  std::array<xcb_intern_atom_cookie_t, kNames.size()> cookies;
  for (size_t i = 0; i < kNames.size(); ++i) {
    const char* name = kNames[i].first;
    cookies[i] = xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name);
  }
  Atoms atoms;
  for (size_t i = 0; i < kNames.size(); ++i) {
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookies[i], nullptr));
    if (reply) atoms.*kNames[i].second = reply->atom;
  }
  return atoms;
}

}  // namespace pm::x11
