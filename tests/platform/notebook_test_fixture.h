// A notebook in a recording owner window, as the program sets it up, for the
// notebook's message and behaviour tests.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "gpi/painter.h"
#include "gpi/look.h"
#include "gpi/palette.h"
#include "gpi/style.h"
#include "harness/harness.h"
#include "support/dump.h"
#include "support/pm_fixture.h"
#include "win/wm.h"

namespace nbtest {

inline constexpr ULONG kProgramStyle =
    BKS_STATUSTEXTCENTER | BKS_SPIRALBIND | BKS_ROUNDEDTABS | BKS_MAJORTABRIGHT | BKS_BACKPAGESBR;
inline const MRESULT kInvalid = MRFROMLONG(BOOKERR_INVALID_PARAMETERS);

// One BKN_PAGESELECTED as the owner saw it.
struct Selected {
  ULONG cur;
  ULONG now;
  friend bool operator==(const Selected&, const Selected&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Selected& s) {
    return os << "(" << s.cur << " -> " << s.now << ")";
  }
};

// What the owner window records, and the turns it makes from inside a notification:
// notified of the key, it turns to the value.
struct OwnerLog {
  std::vector<Selected> selected;
  std::map<ULONG, ULONG> redirect;
};
inline OwnerLog* g_owner = nullptr;

inline MRESULT OwnerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CONTROL && SHORT2FROMMP(mp1) == BKN_PAGESELECTED && g_owner) {
    const auto* note = static_cast<const PAGESELECTNOTIFY*>(mp2);
    g_owner->selected.push_back({note->ulPageIdCur, note->ulPageIdNew});
    if (auto it = g_owner->redirect.find(note->ulPageIdNew); it != g_owner->redirect.end())
      pm::SendMsg(note->hwndBook, BKM_TURNTOPAGE, MPFROMLONG(it->second), nullptr);
    return nullptr;
  }
  if (msg == WM_PAINT) {
    pm::PaintSession ps(hwnd);
    ps.painter().fill(pm::WindowRect(hwnd), pm::palette::kFace);
    return nullptr;
  }
  return pm::DefWindowProc(hwnd, msg, mp1, mp2);
}

// A page window drawn with a few sample controls, so that a screenshot shows content.
inline MRESULT PageProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg != WM_PAINT) return pm::DefWindowProc(hwnd, msg, mp1, mp2);
  pm::PaintSession ps(hwnd);
  pm::Painter& p = ps.painter();
  const pm::Rect r = pm::WindowRect(hwnd);
  p.fill(r, pm::palette::kFace);
  const int32_t top = r.top();
  p.text(12, top - 24, pm::WindowText(hwnd), pm::palette::kText);
  pm::style::GroupBox(p, {8, top - 150, r.cx - 16, 110}, "Options");
  pm::style::CheckBox(p, {20, top - 80, 150, 18}, "~Check box", 1, false, true);
  pm::style::RadioButton(p, {20, top - 104, 150, 18}, "~Radio button", true, false, true);
  pm::style::SunkenBorder(p, {20, top - 136, r.cx - 40, 22});
  p.fill({22, top - 134, r.cx - 44, 18}, pm::palette::kField);
  pm::style::PushButton(p, {r.cx - 90, 12, 78, 26}, "~Apply", false, true, false, true);
  return nullptr;
}

// A focusable item inside a page window, drawn as a field; keys it does not use travel
// to its owner.
inline MRESULT ItemProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg != WM_PAINT) return pm::DefWindowProc(hwnd, msg, mp1, mp2);
  pm::PaintSession ps(hwnd);
  const pm::Rect r = pm::WindowRect(hwnd);
  ps.painter().fill(r, pm::palette::kField);
  pm::style::SunkenBorder(ps.painter(), r);
  return nullptr;
}

class NotebookTest : public test::PmTest {
 protected:
  void SetUp() override {
    PmTest::SetUp();
    g_owner = &log;
    ASSERT_TRUE(WinRegisterClass(hab, "NotebookOwner", OwnerProc, 0, 0));
    ASSERT_TRUE(WinRegisterClass(hab, "NotebookPage", PageProc, 0, 0));
    ASSERT_TRUE(WinRegisterClass(hab, "NotebookItem", ItemProc, 0, 0));
    owner = pm::CreateWindow(HWND_DESKTOP, "NotebookOwner", "", WS_VISIBLE, {20, 30, 480, 420}, 0, HWND_TOP,
                             1, nullptr, 0);
    ASSERT_NE(owner, 0u);
    book = pm::CreateWindow(owner, WC_NOTEBOOK, "", WS_VISIBLE | kProgramStyle, {0, 0, 480, 420}, owner,
                            HWND_TOP, 10, nullptr, 0);
    ASSERT_NE(book, 0u);
  }
  void TearDown() override {
    g_owner = nullptr;
    PmTest::TearDown();
  }

  MRESULT Send(ULONG msg, MPARAM mp1 = nullptr, MPARAM mp2 = nullptr) {
    return pm::SendMsg(book, msg, mp1, mp2);
  }
  ULONG Insert(USHORT style, USHORT order = BKA_LAST, ULONG reference = 0) {
    return LONGFROMMR(Send(BKM_INSERTPAGE, MPFROMLONG(reference), MPFROM2SHORT(style, order)));
  }
  ULONG Query(USHORT order, USHORT filter = 0, ULONG reference = 0) {
    return LONGFROMMR(Send(BKM_QUERYPAGEID, MPFROMLONG(reference), MPFROM2SHORT(order, filter)));
  }
  ULONG Top() { return Query(BKA_TOP); }
  // The pages in order, each named by its page data (a small number).
  std::vector<uintptr_t> OrderByData() {
    std::vector<uintptr_t> order;
    for (ULONG id = Query(BKA_FIRST); id; id = Query(BKA_NEXT, 0, id))
      order.push_back(reinterpret_cast<uintptr_t>(Send(BKM_QUERYPAGEDATA, MPFROMLONG(id))));
    return order;
  }
  bool Turn(ULONG id) { return Send(BKM_TURNTOPAGE, MPFROMLONG(id)) != nullptr; }

  // The program's pages, texts and tab sizes: Page 1, Page 2, 2A, 2B, Page 3.
  struct ProgramPages {
    ULONG p1, p2, p2a, p2b, p3;
  };
  ProgramPages MakeProgramPages() {
    const int32_t height = pm::UnscaledLook().font.height + 12;
    auto width = [](const char* text) { return static_cast<USHORT>(pm::TextWidth(pm::UnscaledLook(), text) + 10); };
    Send(BKM_SETNOTEBOOKCOLORS, MPFROMLONG(SYSCLR_FIELDBACKGROUND),
         MPFROMSHORT(BKA_BACKGROUNDPAGECOLORINDEX));
    Send(BKM_SETDIMENSIONS, MPFROM2SHORT(width("Page ~1"), height), MPFROMSHORT(BKA_MAJORTAB));
    Send(BKM_SETDIMENSIONS, MPFROM2SHORT(width("Page 2~A"), height), MPFROMSHORT(BKA_MINORTAB));
    auto add = [&](USHORT kind, const char* status, const char* tab) {
      const ULONG id = Insert(kind | BKA_STATUSTEXTON | BKA_AUTOPAGESIZE);
      Send(BKM_SETPAGEDATA, MPFROMLONG(id), MPFROMP(tab));
      Send(BKM_SETSTATUSLINETEXT, MPFROMLONG(id), MPFROMP(status));
      Send(BKM_SETTABTEXT, MPFROMLONG(id), MPFROMP(tab));
      return id;
    };
    ProgramPages pages;
    pages.p1 = add(BKA_MAJOR, "Page 1", "Page ~1");
    pages.p2 = add(BKA_MAJOR, "Page 2", "Page ~2");
    pages.p2a = add(BKA_MINOR, "Page 2A", "Page 2~A");
    pages.p2b = add(BKA_MINOR, "Page 2B", "Page 2~B");
    pages.p3 = add(BKA_MAJOR, "Page 3", "Page ~3");
    return pages;
  }

  // A page window, a child of the owner as the program's page dialogs are, with a
  // focusable item in it.
  HWND MakePageWindow(const std::string& title, HWND* item = nullptr) {
    const HWND page =
        pm::CreateWindow(owner, "NotebookPage", title, 0, {0, 0, 100, 100}, owner, HWND_TOP, 0, nullptr, 0);
    const HWND child = pm::CreateWindow(page, "NotebookItem", "", WS_VISIBLE | WS_TABSTOP, {10, 10, 40, 20},
                                        page, HWND_TOP, 1, nullptr, 0);
    if (item) *item = child;
    return page;
  }

  // The notebook's entry in the dump.
  nlohmann::json BookDump() {
    return test::dump::Get(nlohmann::json::parse(pm::DumpWindows()), "WC_NOTEBOOK");
  }
  // A page's entry in the dump.
  nlohmann::json PageDump(ULONG id) {
    const nlohmann::json dump = BookDump();
    for (const auto& page : dump["pages"])
      if (page["id"] == id) return page;
    return {};
  }
  pm::Point CentreOfArray(const nlohmann::json& r) {
    return {r[0].get<int32_t>() + r[2].get<int32_t>() / 2, r[1].get<int32_t>() + r[3].get<int32_t>() / 2};
  }
  void ClickTab(ULONG id) {
    const nlohmann::json tab = PageDump(id)["tabrect"];
    ASSERT_TRUE(tab.is_array()) << "the tab of page " << id << " is not shown";
    Click(CentreOfArray(tab));
  }
  void ClickButton(const char* which) { Click(CentreOfArray(BookDump()["buttons"][which])); }

  OwnerLog log;
  HWND owner = 0;
  HWND book = 0;
};

}  // namespace nbtest
