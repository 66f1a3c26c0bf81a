// Reading a dump of the desktop the way the end-to-end tests need it: the program's
// frame, its notebook and page dialogs, and where to point at them.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace e2e {

using nlohmann::json;

inline constexpr char kTitle[] = "Notebook Control Sample Program";

// The first window in the tree (depth first) that matches; nullptr when none does.
template <class Match>
const json* FindWindow(const json& w, const Match& match) {
  if (match(w)) return &w;
  if (w.is_object() && w.contains("children"))
    for (const json& c : w["children"])
      if (const json* found = FindWindow(c, match)) return found;
  return nullptr;
}

// The top-level windows of a dump; none for something that is not one (a dump never written).
inline const json& TopWindows(const json& dump) {
  static const json kNone = json::array();
  return dump.is_object() && dump.contains("windows") ? dump["windows"] : kNone;
}

inline const json* FindIn(const json& dump, const std::string& cls, int id = -1) {
  for (const json& top : TopWindows(dump))
    if (const json* w =
            FindWindow(top, [&](const json& x) { return x["class"] == cls && (id < 0 || x["id"] == id); }))
      return w;
  return nullptr;
}

// The same as a value: null when there is none, so that reading a field of it (with
// at()) fails the test instead of crashing it.
inline json Get(const json& dump, const std::string& cls, int id = -1) {
  const json* w = FindIn(dump, cls, id);
  return w ? *w : json(nullptr);
}

// A top-level frame by its title; nullptr when it is not on the desktop.
inline const json* TopFrame(const json& dump, const std::string& title) {
  for (const json& top : TopWindows(dump))
    if (top.value("class", "") == "WC_FRAME" && top.value("text", "") == title) return &top;
  return nullptr;
}

// The status text of the notebook's top page.
inline std::string TopPage(const json& notebook) {
  for (const json& p : notebook.at("pages"))
    if (p.at("top").get<bool>()) return p.at("status");
  return "";
}

inline json TabRect(const json& notebook, const std::string& status) {
  for (const json& p : notebook.at("pages"))
    if (p.at("status") == status) return p.at("tabrect");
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

inline std::string At(const std::string& command, Point p) {
  return command + " " + std::to_string(p.x) + " " + std::to_string(p.y);
}

}  // namespace e2e
