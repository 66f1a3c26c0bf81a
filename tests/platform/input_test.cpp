// Made-up input (the script's and the tests') and the unpacking of what it delivers.
#include <vector>

#include "support/pm_fixture.h"
#include "win/input_params.h"
#include "win/wm.h"

namespace {

class InputTest : public test::PmTest {
 protected:
  void SetUp() override {
    PmTest::SetUp();
    ASSERT_TRUE(WinRegisterClass(hab, "Input", pm::DefWindowProc, 0, 0));
    target = WinCreateWindow(HWND_DESKTOP, "Input", "", WS_VISIBLE, 0, 0, 400, 300, 0, HWND_TOP, 1, nullptr,
                             nullptr);
    ASSERT_NE(target, 0u);
    pm::SetFocus(target);
    Pump();
  }
  // The key downs that reach the target, unpacked.
  std::vector<pm::KeyStroke> KeysDown(const test::MessageLog& log) const {
    std::vector<pm::KeyStroke> keys;
    for (const test::Received& r : log.received())
      if (r.hwnd == target && r.msg == WM_CHAR && !pm::KeyOf(r.mp1, r.mp2).up())
        keys.push_back(pm::KeyOf(r.mp1, r.mp2));
    return keys;
  }

  HWND target = 0;
};

// What a keyboard sends for Shift+Tab is a back-tab, whoever makes the key up.
TEST_F(InputTest, ShiftTabGoesOutAsBackTab) {
  test::MessageLog log;
  Key(VK_TAB, 0, true);
  const auto keys = KeysDown(log);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].vk, VK_BACKTAB);
  EXPECT_TRUE(keys[0].shift());
}

TEST_F(InputTest, TypedTextIsOneCharacterEachAndSpaceIsAlsoItsKey) {
  test::MessageLog log;
  Type("a \xC3\xA9");
  const auto keys = KeysDown(log);
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0].chr, U'a');
  EXPECT_TRUE(keys[0].typed());
  EXPECT_EQ(keys[1].chr, U' ');
  EXPECT_TRUE(keys[1].is(VK_SPACE));
  EXPECT_EQ(keys[2].chr, U'\u00E9');
}

// A test sees each step of a drag: the press, every move on the way, the release.
TEST_F(InputTest, DragPressesMovesInStepsAndReleasesAtTheEnd) {
  test::MessageLog log;
  log.Watch(target, "target").Keep([](const test::Received& r) {
    return r.msg == WM_MOUSEMOVE || r.msg == WM_BUTTON1DOWN || r.msg == WM_BUTTON1UP;
  });
  Drag({10, 20}, {170, 100});
  auto at = [this](ULONG msg, SHORT x, SHORT y) { return test::Posted(target, msg).Mp1(MPFROM2SHORT(x, y)); };
  // To the start, then eight steps of (20, 10).
  EXPECT_TRUE(log.Matches({at(WM_MOUSEMOVE, 10, 20), at(WM_BUTTON1DOWN, 10, 20), at(WM_MOUSEMOVE, 30, 30),
                           at(WM_MOUSEMOVE, 50, 40), at(WM_MOUSEMOVE, 70, 50), at(WM_MOUSEMOVE, 90, 60),
                           at(WM_MOUSEMOVE, 110, 70), at(WM_MOUSEMOVE, 130, 80), at(WM_MOUSEMOVE, 150, 90),
                           at(WM_MOUSEMOVE, 170, 100), at(WM_BUTTON1UP, 170, 100)}));
}

// The key and the character count only where their flag says they are there.
TEST(KeyOf, ReadsTheKeyAndTheCharacterOnlyWhereTheirFlagsSaySo) {
  struct Case {
    USHORT flags;
    USHORT vk;
    USHORT chr;
    USHORT wantVk;
    uint32_t wantChr;
  };
  const Case cases[] = {
      {KC_VIRTUALKEY | KC_CHAR, VK_SPACE, ' ', VK_SPACE, ' '},
      {KC_VIRTUALKEY, VK_TAB, 'x', VK_TAB, 0},
      {KC_CHAR, VK_TAB, 'x', 0, 'x'},
      {KC_SCANCODE, VK_TAB, 'x', 0, 0},
  };
  for (const Case& c : cases) {
    const pm::KeyStroke key = pm::KeyOf(MPFROMSH2CH(c.flags, 1, 0), MPFROM2SHORT(c.chr, c.vk));
    EXPECT_EQ(key.vk, c.wantVk) << c.flags;
    EXPECT_EQ(key.chr, c.wantChr) << c.flags;
  }
  EXPECT_EQ(pm::MouseAt(MPFROM2SHORT(static_cast<SHORT>(-3), 7)), (pm::Point{-3, 7}));
}

}  // namespace
