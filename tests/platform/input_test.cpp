// Made-up input (the script's and the tests') and the unpacking of what it delivers.
#include <vector>

#include "support/pm_fixture.h"
#include "win/input_params.h"
#include "win/wm.h"

namespace {

struct Delivered {
  ULONG msg;
  pm::Point at;
  pm::KeyStroke key;
};

std::vector<Delivered>* g_delivered = nullptr;

MRESULT InputProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (g_delivered && (msg == WM_CHAR || msg == WM_MOUSEMOVE || msg == WM_BUTTON1DOWN || msg == WM_BUTTON1UP))
    g_delivered->push_back({msg, pm::MouseAt(mp1), pm::KeyOf(mp1, mp2)});
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class InputTest : public test::PmTest {
 protected:
  void SetUp() override {
    PmTest::SetUp();
    g_delivered = &delivered;
    ASSERT_TRUE(WinRegisterClass(hab, "Input", InputProc, 0, 0));
    target = WinCreateWindow(HWND_DESKTOP, "Input", "", WS_VISIBLE, 0, 0, 400, 300, 0, HWND_TOP, 1, nullptr,
                             nullptr);
    ASSERT_NE(target, 0u);
    pm::SetFocus(target);
    Pump();
    delivered.clear();
  }
  void TearDown() override {
    g_delivered = nullptr;
    PmTest::TearDown();
  }
  std::vector<pm::KeyStroke> KeysDown() const {
    std::vector<pm::KeyStroke> keys;
    for (const Delivered& d : delivered)
      if (d.msg == WM_CHAR && !d.key.up()) keys.push_back(d.key);
    return keys;
  }

  HWND target = 0;
  std::vector<Delivered> delivered;
};

// What a keyboard sends for Shift+Tab is a back-tab, whoever makes the key up.
TEST_F(InputTest, ShiftTabGoesOutAsBackTab) {
  Key(VK_TAB, 0, true);
  const auto keys = KeysDown();
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].vk, VK_BACKTAB);
  EXPECT_TRUE(keys[0].shift());
}

TEST_F(InputTest, TypedTextIsOneCharacterEachAndSpaceIsAlsoItsKey) {
  Type("a \xC3\xA9");
  const auto keys = KeysDown();
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0].chr, U'a');
  EXPECT_TRUE(keys[0].typed());
  EXPECT_EQ(keys[1].chr, U' ');
  EXPECT_TRUE(keys[1].is(VK_SPACE));
  EXPECT_EQ(keys[2].chr, U'\u00E9');
}

// A test sees each step of a drag: the press, every move on the way, the release.
TEST_F(InputTest, DragPressesMovesInStepsAndReleasesAtTheEnd) {
  Drag({10, 20}, {170, 100});
  ASSERT_GE(delivered.size(), 3u);
  EXPECT_EQ(delivered.front().msg, WM_MOUSEMOVE);
  std::vector<pm::Point> moves;
  for (const Delivered& d : delivered)
    if (d.msg == WM_MOUSEMOVE) moves.push_back(d.at);
  EXPECT_EQ(moves.size(), 9u);  // to the start, then eight steps
  EXPECT_EQ(moves[1], (pm::Point{30, 30}));
  EXPECT_EQ(delivered[1].msg, WM_BUTTON1DOWN);
  EXPECT_EQ(delivered[1].at, (pm::Point{10, 20}));
  EXPECT_EQ(delivered.back().msg, WM_BUTTON1UP);
  EXPECT_EQ(delivered.back().at, (pm::Point{170, 100}));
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
