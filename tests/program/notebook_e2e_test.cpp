// The notebook program end to end: navigation through the parent page, lazy loading,
// focus, geometry, and every failure report of the page and sizing routines.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "gpi/painter.h"
#include "gpi/look.h"
#include "support/dump.h"
#include "support/run.h"

namespace {

using nlohmann::json;

namespace dump = test::dump;

std::string ClickAt(const json& r) { return dump::At("click", dump::Centre(r)); }

// The notebook of a dump and the client's page dialogs.
struct Book {
  json notebook;
  std::vector<json> dialogs;  // children of the client of class WC_FRAME
  json dump;

  explicit Book(const json& d) : dump(d) {
    if (const json* client = dump::FindIn(d, "NoteBookSample"))
      for (const auto& k : (*client)["children"]) {
        if (k["class"] == "WC_NOTEBOOK") notebook = k;
        if (k["class"] == "WC_FRAME") dialogs.push_back(k);
      }
  }
  std::string top() const { return dump::TopPage(notebook); }
  json tab(const std::string& status) const { return dump::TabRect(notebook, status); }
  int dialogCount(int id) const {
    int n = 0;
    for (const auto& d : dialogs) n += d["id"] == id;
    return n;
  }
  const json* dialog(int id) const {
    for (const auto& d : dialogs)
      if (d["id"] == id) return &d;
    return nullptr;
  }
};

// Where the tabs and page buttons are, from a first run: the layout does not change.
const Book& Layout() {
  static std::optional<Book> layout;
  if (!layout) {
    const auto r = test::Run({.script = {"dump layout.json"}});
    layout.emplace(r.json("layout.json"));
  }
  return *layout;
}

std::string ClickTab(const std::string& status) { return ClickAt(Layout().tab(status)); }
std::string ClickButton(const std::string& which) { return ClickAt(Layout().notebook["buttons"][which]); }

TEST(Navigation, StartsOnPageOneWithItsDialogAndFocus) {
  const Book& b = Layout();
  EXPECT_EQ(b.top(), "Page 1");
  ASSERT_EQ(b.dialogCount(1000), 1);
  EXPECT_EQ(b.dialogs.size(), 1u) << "no other page is loaded before it is shown";
  const json* dlg = b.dialog(1000);
  EXPECT_TRUE((*dlg)["visible"].get<bool>());
  const json* entry =
      dump::FindWindow(*dlg, [](const json& w) { return w.value("class", "") == "WC_ENTRYFIELD"; });
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ((*entry)["id"], 1001);
  EXPECT_EQ(b.dump["focus"], (*entry)["hwnd"]);
}

// Each row: clicks from the start, then the page expected on top.
TEST(Navigation, ParentPageTurnsOnAsTheTableSays) {
  const struct {
    const char* name;
    std::vector<std::string> clicks;
    std::string top;
  } rows[] = {
      {"Page 2 after Page 1", {ClickTab("Page 2")}, "Page 2A"},
      {"Page 2 after Page 2B", {ClickTab("Page 2"), "minor", ClickTab("Page 2")}, "Page 2A"},
      {"Page 2 after Page 3", {ClickTab("Page 3"), ClickTab("Page 2")}, "Page 2A"},
      {"Page 2 after Page 2A", {ClickTab("Page 2"), ClickTab("Page 2")}, "Page 1"},
      {"back from Page 2A", {ClickTab("Page 2"), ClickButton("prev")}, "Page 1"},
      {"forward from Page 1", {ClickButton("next")}, "Page 2A"},
      {"keyboard forward twice", {"key Alt+PageDown", "key Alt+PageDown"}, "Page 2B"},
  };
  for (const auto& row : rows) {
    std::vector<std::string> script;
    for (const std::string& c : row.clicks) {
      if (c == "minor") {
        // The minor tabs show only once their section is on top.
        script.push_back("dump mid.json");
        continue;
      }
      script.push_back(c);
    }
    // The minor tab's place is known once Page 2A is on top.
    if (std::find(row.clicks.begin(), row.clicks.end(), "minor") != row.clicks.end()) {
      const auto probe = test::Run({.script = {ClickTab("Page 2"), "dump mid.json"}});
      const Book mid(probe.json("mid.json"));
      ASSERT_FALSE(mid.tab("Page 2B").is_null());
      std::replace(script.begin(), script.end(), std::string("dump mid.json"), ClickAt(mid.tab("Page 2B")));
    }
    script.push_back("dump end.json");
    const auto r = test::Run({.script = script});
    ASSERT_EQ(r.exitCode, 0) << row.name << r.stderrText;
    const Book end(r.json("end.json"));
    EXPECT_EQ(end.top(), row.top) << row.name;
    EXPECT_TRUE(r.events("msgbox").empty()) << row.name;
    for (const auto& d : end.dialogs) EXPECT_EQ(end.dialogCount(d["id"]), 1) << row.name;
  }
}

TEST(Navigation, RevisitingAPageMakesNoSecondDialogAndFocusesItsEntryField) {
  const auto r = test::Run({.script = {ClickTab("Page 3"), "dump p3.json", ClickTab("Page 1"), ClickTab("Page 3"),
                                       "dump again.json"}});
  const Book p3(r.json("p3.json")), again(r.json("again.json"));
  EXPECT_EQ(p3.top(), "Page 3");
  EXPECT_EQ(again.dialogCount(3000), 1);
  EXPECT_EQ(again.dialogCount(1000), 1);
  EXPECT_EQ((*p3.dialog(3000))["hwnd"], (*again.dialog(3000))["hwnd"]);
  EXPECT_FALSE((*again.dialog(1000))["visible"].get<bool>());
  const json* entry = dump::FindWindow(*again.dialog(3000),
                                       [](const json& w) { return w.value("class", "") == "WC_ENTRYFIELD"; });
  EXPECT_EQ(again.dump["focus"], (*entry)["hwnd"]);
  EXPECT_NE(again.top(), "Page 2");
}

// Choosing the page on top again, by its tab or on the tab cursor, turns nothing: the
// program is not told, so the focus stays on the notebook instead of going to the page.
TEST(Navigation, ChoosingThePageOnTopLeavesTheFocusOnTheNotebook) {
  for (const std::string& again : {std::string("key Enter"), std::string("key Space"),
                                   std::string("key Home"), std::string("key 1"), ClickTab("Page 1")}) {
    const auto r = test::Run({.script = {ClickTab("Page 1"), again, "dump end.json"}});
    const Book end(r.json("end.json"));
    EXPECT_EQ(end.top(), "Page 1") << again;
    EXPECT_EQ(end.dump["focus"], end.notebook["hwnd"]) << again;
    EXPECT_EQ(r.calls("WinSetFocus").size(), 1u) << again << ": only the one at start-up";
  }
}

TEST(Geometry, PageFitsTheDialogAndTheFrameWrapsTheNotebook) {
  const Book& b = Layout();
  setenv("PM_BACKEND", "headless", 1);
  // In the default font's dialog units (6 x 15 pixels a cell): the page dialogs are
  // 197 x 163, the frame is at (10, 10).
  const json& frame = b.dump["windows"][0];
  const json* dlg = b.dialog(1000);
  EXPECT_EQ((*dlg)["cx"], 295);
  EXPECT_EQ((*dlg)["cy"], 305);
  EXPECT_EQ(frame["x"], 15);
  EXPECT_EQ(frame["y"], 18);
  const json* client = nullptr;
  for (const auto& c : frame["children"])
    if (c["class"] == "NoteBookSample") client = &c;
  ASSERT_NE(client, nullptr);
  for (const char* k : {"x", "y", "cx", "cy"}) EXPECT_EQ(b.notebook[k], (*client)[k]) << k;
  // The tabs: the longest texts plus 10, and the font's baseline extent plus 12.
  const int major = std::max({pm::TextWidth(pm::UnscaledLook(), "Page ~1"), pm::TextWidth(pm::UnscaledLook(), "Page ~2"), pm::TextWidth(pm::UnscaledLook(), "Page ~3")}) + 10;
  const json tab = b.tab("Page 1");
  EXPECT_EQ(tab[3], 27);
  EXPECT_GE(tab[2].get<int>(), major - 2);
}

// Undo, Help and Escape reach the page dialog as WM_COMMAND, which it swallows.
TEST(PageDialogs, CommandsLeaveThePageAsItWas) {
  const json* undo = nullptr;
  for (const auto& c : (*Layout().dialog(1000))["children"])
    if (c["id"] == 1004) undo = &c;
  ASSERT_NE(undo, nullptr);
  const std::string clickUndo = "click " + std::to_string((*undo)["x"].get<int>() + 5) + " " +
                                std::to_string((*undo)["y"].get<int>() + 5);
  const auto r = test::Run({.script = {clickUndo, "key Alt+h", "key Escape", "dump after.json"}});
  const Book after(r.json("after.json"));
  EXPECT_EQ(after.top(), "Page 1");
  ASSERT_EQ(after.dialogCount(1000), 1);
  EXPECT_TRUE((*after.dialog(1000))["visible"].get<bool>());
  EXPECT_TRUE(r.events("msgbox").empty());
}

// Every report of the notebook and sizing routines, made to happen through a fault.
TEST(Failures, EachReportAppearsOnceAndTheProgramGoesOnAsItShould) {
  enum class Then { NoFrame, Shown, Hidden };
  const struct {
    std::string faults;
    std::vector<std::string> script;  // before the dump
    std::string message;
    Then then;
    std::string top;  // the page on top afterwards, when the frame exists
  } rows[] = {
      {"WinCreateWindow:WC_NOTEBOOK", {}, "Notebook creation failed! RC(1001)", Then::NoFrame, ""},
      {"BKM_SETNOTEBOOKCOLORS=0x2A", {}, "BKM_SETNOTEBOOKCOLORS failed! RC(2A)", Then::Shown, "Page 1"},
      {"BKM_INSERTPAGE@3", {}, "BKM_INSERTPAGE RC(1001)", Then::NoFrame, ""},
      {"BKM_SETPAGEDATA@2", {}, "BKM_SETPAGEDATA RC(1001)", Then::NoFrame, ""},
      {"BKM_SETSTATUSLINETEXT", {}, "BKM_SETSTATUSLINETEXT RC(1001)", Then::NoFrame, ""},
      {"BKM_SETTABTEXT@5", {}, "BKM_SETTABTEXT RC(1001)", Then::NoFrame, ""},
      {"WinGetPS", {}, "SetTabDimensions WinGetPS RC(1001)", Then::NoFrame, ""},
      {"GpiQueryFontMetrics", {}, "SetTabDimensions GpiQueryFontMetrics RC(1001)", Then::Shown, "Page 1"},
      {"GpiQueryTextBox@2", {}, "GetStringSize GpiQueryTextBox RC(1001)", Then::Shown, "Page 1"},
      {"BKM_SETDIMENSIONS@1", {}, "BKM_SETDIMENSIONS(MAJOR) RC(1001)", Then::NoFrame, ""},
      {"BKM_SETDIMENSIONS@2", {}, "BKM_SETDIMENSIONS(MINOR) RC(1001)", Then::NoFrame, ""},
      {"BKM_QUERYPAGEID@1=invalid", {}, "TurnToFirstPage BKM_QUERYPAGEID Invalid page specified", Then::Hidden, ""},
      {"BKM_QUERYPAGEID@1", {}, "TurnToFirstPage BKM_QUERYPAGEID RC(1001)", Then::Hidden, ""},
      {"BKM_TURNTOPAGE@1", {}, "TurnToFirstPage BKM_TURNTOPAGE RC(1001)", Then::Hidden, ""},
      {"BKM_QUERYPAGEDATA@1=invalid", {}, "SetNBPage BKM_QUERYPAGEDATA Invalid page id", Then::Shown, "Page 1"},
      {"BKM_QUERYPAGEID@2=invalid", {ClickTab("Page 2")}, "SetNBPage BKM_QUERYPAGEID Invalid page specified",
       Then::Shown, "Page 2"},
      {"BKM_TURNTOPAGE@2", {ClickTab("Page 2")}, "BKM_TURNTOPAGE RC(1001)", Then::Shown, "Page 2"},
      {"BKM_QUERYPAGEWINDOWHWND@1=invalid", {}, "SetNBPage BKM_QUERYPAGEWINDOWHWND Invalid page specified",
       Then::Shown, "Page 1"},
      {"WinSetFocus@1", {}, "SetNBPage WinSetFocus RC(1001)", Then::Shown, "Page 1"},
      {"WinSetFocus@1=0x1037", {}, "", Then::Shown, "Page 1"},
      {"WinLoadDlg:1000@1", {}, "LoadAndAssociate WinLoadDlg RC(1001)", Then::Shown, "Page 1"},
      {"WinLoadDlg:3000@1", {ClickTab("Page 3")}, "LoadAndAssociate WinLoadDlg RC(1001)", Then::Shown, "Page 3"},
      {"BKM_SETPAGEWINDOWHWND@1", {}, "BKM_SETPAGEWINDOWHWND RC(1001)", Then::Shown, "Page 1"},
      {"DosGetResource:3000=1812", {}, "GetDialogDimensions DosGetResource RC(1812)", Then::Hidden, ""},
      {"DosGetResource:2100", {}, "GetDialogDimensions DosGetResource RC(4097)", Then::Shown, "Page 1"},
      {"BKM_CALCPAGERECT", {}, "GetFrameSize BKM_CALCPAGERECT RC(1001)", Then::Hidden, ""},
      {"WM_CALCFRAMERECT", {}, "GetFrameSize WM_CALCFRAMERECT RC(1001)", Then::Hidden, ""},
      {"WinCopyRect", {}, "GetFrameSize WinCopyRect RC(1001)", Then::Hidden, ""},
      {"WinSetWindowPos:frame", {}, "WinSetWindowPos for frame RC(1001)", Then::Hidden, ""},
  };
  for (const auto& row : rows) {
    std::vector<std::string> script = row.script;
    script.push_back("dump end.json");
    const auto r = test::Run({.script = script, .faults = row.faults});
    const auto boxes = r.events("msgbox");
    if (row.message.empty()) {
      EXPECT_TRUE(boxes.empty()) << row.faults;
    } else {
      ASSERT_EQ(boxes.size(), 1u) << row.faults;
      EXPECT_EQ(boxes[0]["text"], row.message) << row.faults;
    }
    if (row.then == Then::NoFrame) {
      // Without a frame there is no message loop: the program ends at once.
      const auto created = r.calls("WinCreateStdWindow");
      ASSERT_EQ(created.size(), 1u) << row.faults;
      EXPECT_EQ(created[0]["result"], 0) << row.faults;
      EXPECT_TRUE(r.calls("WinGetMsg").empty()) << row.faults;
      EXPECT_EQ(r.exitCode, 1) << row.faults;
      continue;
    }
    const json dump = r.json("end.json");
    ASSERT_FALSE(dump["windows"].empty()) << row.faults;
    const bool shown = dump["windows"][0]["visible"].get<bool>();
    EXPECT_EQ(shown, row.then == Then::Shown) << row.faults;
    // A report during start-up fails the run; one after it, in the session, does not.
    const bool reportedAtStart = !row.message.empty() && row.script.empty();
    EXPECT_EQ(r.exitCode, reportedAtStart ? 1 : 0) << row.faults << r.stderrText;
    if (!row.top.empty()) {
      EXPECT_EQ(Book(dump).top(), row.top) << row.faults;
    }
  }
}

// A page whose dialog failed to load stays empty and loads on the next visit.
TEST(Failures, FailedLoadIsTriedAgainOnTheNextVisit) {
  const auto r = test::Run({.script = {"dump empty.json", ClickTab("Page 3"), ClickTab("Page 1"), "dump loaded.json"},
                            .faults = "WinLoadDlg:1000@1"});
  EXPECT_EQ(Book(r.json("empty.json")).dialogCount(1000), 0);
  EXPECT_EQ(Book(r.json("loaded.json")).dialogCount(1000), 1);
  EXPECT_EQ(r.events("msgbox").size(), 1u);
}

}  // namespace

namespace {

// Alt+F4 pressed in a page closes the program's frame, not the page.
TEST(PageDialogs, AltF4InAPageClosesTheProgram) {
  const auto r = test::Run({.script = {"key Alt+F4", "wait 50", "dump after.json"}});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_FALSE(std::filesystem::exists(r.path("after.json"))) << "the program ended before the dump";
}

}  // namespace
