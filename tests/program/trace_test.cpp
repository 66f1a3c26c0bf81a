// The trace of a real session read as a relay trace: each call's ret closes the call
// opened last, so the calls a call causes stand between its call and its ret.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/run.h"

namespace {

using nlohmann::json;

struct Call {
  json event;  // the call event: api, id and its arguments
  json result;
  std::vector<Call> inner;  // calls made while it ran, in order

  std::string name() const {
    const std::string api = event.value("api", "");
    return event.contains("msg") ? api + " " + event.value("msg", "") : api;
  }
  // The calls anywhere inside this one, depth first.
  void walk(const auto& visit) const {
    for (const Call& c : inner) {
      visit(c);
      c.walk(visit);
    }
  }
};

// The trace's calls as a tree under one root; a ret that closes any call but the one
// opened last, or a call never closed, fails the test.
Call Tree(const std::vector<json>& trace) {
  Call root;
  std::vector<Call*> open{&root};
  for (size_t line = 0; line < trace.size(); ++line) {
    const json& e = trace[line];
    const std::string kind = e.value("event", "");
    if (kind == "call") {
      open.back()->inner.push_back({e, nullptr, {}});
      open.push_back(&open.back()->inner.back());
    } else if (kind == "ret") {
      if (open.size() == 1) {
        ADD_FAILURE() << "line " << line + 1 << ": a ret with no call open: " << e.dump();
        continue;
      }
      Call& top = *open.back();
      EXPECT_EQ(e["id"], top.event["id"])
          << "line " << line + 1 << " closes another call than " << top.name();
      EXPECT_EQ(e["api"], top.event["api"]) << "line " << line + 1;
      top.result = e["result"];
      open.pop_back();
    }
  }
  EXPECT_EQ(open.size(), 1u) << "calls never returned, innermost " << open.back()->name();
  return root;
}

// The tab rectangle of the page with this status line, anywhere in a dump.
json TabRect(const json& window, const std::string& status) {
  for (const auto& page : window.value("pages", json::array()))
    if (page["status"] == status) return page["tabrect"];
  for (const auto& child : window.value("windows", window.value("children", json::array())))
    if (json tab = TabRect(child, status); !tab.is_null()) return tab;
  return nullptr;
}

TEST(RelayTrace, AClickOnATabReadsAsATree) {
  const auto layout = test::Run({.script = {"dump layout.json"}});
  const json tab = TabRect(layout.json("layout.json"), "Page 2");
  ASSERT_TRUE(tab.is_array()) << "no tab for Page 2";
  const int x = tab[0].get<int>() + tab[2].get<int>() / 2, y = tab[1].get<int>() + tab[3].get<int>() / 2;

  const auto r = test::Run({.script = {"click " + std::to_string(x) + " " + std::to_string(y)}});
  ASSERT_EQ(r.exitCode, 0) << r.stderrText;
  const Call root = Tree(r.trace);

  // Page 2 heads minor pages: the program turns on to Page 2A from inside the
  // notification of the click, loads its dialog and gives it the focus, all while its
  // BKM_TURNTOPAGE runs.
  std::vector<const Call*> turns;
  root.walk([&](const Call& c) {
    if (c.name() == "WinDispatchMsg")
      c.walk([&](const Call& d) {
        if (d.name() == "WinSendMsg BKM_TURNTOPAGE") turns.push_back(&d);
      });
  });
  ASSERT_EQ(turns.size(), 1u) << "the click turns one page on";
  std::vector<std::string> inside;
  turns[0]->walk([&](const Call& c) { inside.push_back(c.name()); });
  for (const std::string expected :
       {"WinSendMsg BKM_QUERYPAGEDATA", "WinSendMsg BKM_QUERYPAGEWINDOWHWND", "WinLoadDlg", "WinDefDlgProc",
        "WinSendMsg BKM_SETPAGEWINDOWHWND", "WinSetFocus"})
    EXPECT_NE(std::find(inside.begin(), inside.end(), expected), inside.end())
        << expected << " is not inside BKM_TURNTOPAGE: " << testing::PrintToString(inside);
  EXPECT_EQ(turns[0]->result, 1);
}

}  // namespace
