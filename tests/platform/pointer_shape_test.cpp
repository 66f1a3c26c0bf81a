// The pointer follows the window under it: each window's own shape, which its owner's
// WM_CONTROLPOINTER answer may change, and the system pointers through the API.
#include <os2.h>

#include "support/pm_fixture.h"
#include "win/input.h"
#include "win/wm.h"

namespace {

// Moves the pointer over an owner window with two entry fields and compares the resulting pointer
// handle with the system pointer expected there. SetUp registers OwnerProc and builds the windows;
// PointerAt queues a motion, pumps messages and reads the handle back. OwnerProc gives its own
// answer for one field id, so the two fields differ in nothing but id and position.
constexpr USHORT kPlainField = 1, kWaitField = 2;

// An owner that wants the hourglass over one of its fields.
MRESULT OwnerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // The low half of mp1 is the id of the control under the pointer. The other field's id falls
  // through to the default answer, so that field keeps its text pointer.
  if (msg == WM_CONTROLPOINTER && SHORT1FROMMP(mp1) == kWaitField)
    return reinterpret_cast<MRESULT>(
        static_cast<uintptr_t>(WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE)));
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class PointerShapeTest : public test::PmTest {
 protected:
  void SetUp() override {
    PmTest::SetUp();
    ASSERT_TRUE(WinRegisterClass(hab, "PointerOwner", OwnerProc, 0, 0));
    owner = pm::CreateWindow(HWND_DESKTOP, "PointerOwner", "", WS_VISIBLE, {0, 0, 400, 300}, 0, HWND_TOP, 0,
                             nullptr, 0);
    for (const auto& [id, y] : {std::pair{kPlainField, 200}, std::pair{kWaitField, 100}})
      pm::CreateWindow(owner, WC_ENTRYFIELD, "", WS_VISIBLE, {20, y, 200, 20}, owner, HWND_TOP, id, nullptr,
                       0);
    Pump();
  }
  HPOINTER PointerAt(pm::Point p) {
    pm::InputEvent move;
    move.kind = pm::InputEvent::Kind::Motion;
    move.pos = p;
    // Queued input has no effect until Pump runs, so the query must come last.
    pm::QueueInput(move);
    Pump();
    return WinQueryPointer(HWND_DESKTOP);
  }
  static HPOINTER System(LONG id) { return WinQuerySysPointer(HWND_DESKTOP, id, FALSE); }

  HWND owner = 0;
};

TEST_F(PointerShapeTest, TheWindowUnderThePointerChoosesItsShape) {
  const struct {
    const char* over;
    pm::Point at;
    LONG expected;
  } rows[] = {
      {"an entry field", {30, 210}, SPTR_TEXT},
      {"the window behind it", {300, 250}, SPTR_ARROW},
      {"a field whose owner asks for the hourglass", {30, 110}, SPTR_WAIT},
      {"the entry field again", {30, 210}, SPTR_TEXT},
  };
  // The rows run in order: the last goes back to the first point, which shows that the hourglass
  // does not stick.
  for (const auto& row : rows) EXPECT_EQ(PointerAt(row.at), System(row.expected)) << row.over;
}

TEST_F(PointerShapeTest, SystemPointersAndTheirErrors) {
  EXPECT_NE(System(SPTR_ARROW), System(SPTR_TEXT));
  EXPECT_EQ(System(0), 0u);
  EXPECT_EQ(System(SPTR_SIZENS + 1), 0u);
  // Reads the error left by the refused id just above, so no other call may come between them.
  EXPECT_EQ(ERRORIDERROR(WinGetLastError(hab)), PMERR_INVALID_PARAMETERS);
  EXPECT_TRUE(WinSetPointer(HWND_DESKTOP, System(SPTR_SIZEWE)));
  EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), System(SPTR_SIZEWE));
  EXPECT_FALSE(WinSetPointer(HWND_DESKTOP, 12345)) << "not a pointer";
  EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), System(SPTR_SIZEWE)) << "unchanged";
}

}  // namespace
