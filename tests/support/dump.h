// Reading a dump of the desktop (the harness's `dump` command, pm::DumpWindows()):
// finding windows in the tree, a notebook's pages, and where to point at things.
// Lookups answer nullptr (or a null value) for what is not there, never throw, so a
// missing window fails the test that looks for it instead of crashing the run.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace test::dump {

using nlohmann::json;

// The first window at or under `w` (depth first) that matches; nullptr when none does.
template <class Match>
const json* FindWindow(const json& w, const Match& match) {
  if (!w.is_object()) return nullptr;
  if (match(w)) return &w;
  if (w.contains("children"))
    for (const json& c : w["children"])
      if (const json* found = FindWindow(c, match)) return found;
  return nullptr;
}

// The top-level windows of a dump; none for something that is not one (a dump never written).
inline const json& TopWindows(const json& dump) {
  static const json kNone = json::array();
  return dump.is_object() && dump.contains("windows") && dump["windows"].is_array() ? dump["windows"] : kNone;
}

// The first window of the whole dump that matches.
template <class Match>
const json* Find(const json& dump, const Match& match) {
  for (const json& top : TopWindows(dump))
    if (const json* w = FindWindow(top, match)) return w;
  return nullptr;
}

// The first window of a class (and an ID, when given).
inline const json* FindIn(const json& dump, const std::string& cls, int id = -1) {
  return Find(dump, [&](const json& w) {
    return w.value("class", "") == cls && (id < 0 || w.value("id", -1) == id);
  });
}

// The window with this handle.
inline const json* ByHwnd(const json& dump, unsigned hwnd) {
  return Find(dump, [&](const json& w) { return w.value("hwnd", 0u) == hwnd; });
}

// The same as FindIn as a value: null when there is none, so that reading a field of
// it (with at()) fails the test instead of crashing it.
inline json Get(const json& dump, const std::string& cls, int id = -1) {
  const json* w = FindIn(dump, cls, id);
  return w ? *w : json(nullptr);
}

// Every window of the dump, depth first.
inline std::vector<const json*> AllWindows(const json& dump) {
  std::vector<const json*> all;
  Find(dump, [&](const json& w) {
    all.push_back(&w);
    return false;
  });
  return all;
}

// A top-level frame by its title; nullptr when it is not on the desktop.
inline const json* TopFrame(const json& dump, const std::string& title) {
  for (const json& top : TopWindows(dump))
    if (top.value("class", "") == "WC_FRAME" && top.value("text", "") == title) return &top;
  return nullptr;
}

// The status text of a notebook's top page; empty when none is on top.
inline std::string TopPage(const json& notebook) {
  if (!notebook.is_object() || !notebook.contains("pages")) return "";
  for (const json& p : notebook["pages"])
    if (p.value("top", false)) return p.value("status", "");
  return "";
}

// The [x, y, cx, cy] of the tab of the page with this status text; null when the
// page is not there or its tab is not shown.
inline json TabRect(const json& notebook, const std::string& status) {
  if (!notebook.is_object() || !notebook.contains("pages")) return nullptr;
  for (const json& p : notebook["pages"])
    if (p.value("status", "") == status) return p.value("tabrect", json(nullptr));
  return nullptr;
}

struct Point {
  int x, y;
};

// The middle of an [x, y, cx, cy] array or of a window's rectangle, in desktop pixels.
inline Point Centre(const json& r) {
  if (r.is_array())
    return {r.at(0).get<int>() + r.at(2).get<int>() / 2, r.at(1).get<int>() + r.at(3).get<int>() / 2};
  return {r.at("x").get<int>() + r.at("cx").get<int>() / 2, r.at("y").get<int>() + r.at("cy").get<int>() / 2};
}

// A script command at a point: At("click", Centre(tab)) is "click X Y".
inline std::string At(const std::string& command, Point p) {
  return command + " " + std::to_string(p.x) + " " + std::to_string(p.y);
}

}  // namespace test::dump
