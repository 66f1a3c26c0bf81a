#include "display/browser_input.h"

#include <gtest/gtest.h>

#include "os2.h"

namespace pm {
namespace {

struct KeyCase {
  const char* what;
  BrowserKey key;
  uint16_t vk;
  uint32_t chr;
  bool shift = false;
};

// KeyboardEvent key and code as Chromium reports them, to the platform's WM_CHAR fields.
const KeyCase kKeys[] = {
    {"a letter", {"a", "KeyA"}, 0, U'a'},
    {"a shifted letter", {"A", "KeyA", false, true}, 0, U'A', true},
    {"the space bar", {" ", "Space"}, VK_SPACE, U' '},
    {"Return", {"Enter", "Enter"}, VK_NEWLINE, 0x0D},
    {"the keypad's Enter", {"Enter", "NumpadEnter"}, VK_ENTER, 0x0D},
    {"Shift+Tab", {"Tab", "Tab", false, true}, VK_BACKTAB, 0x09, true},
    {"Backspace", {"Backspace", "Backspace"}, VK_BACKSPACE, 0x08},
    {"an arrow", {"ArrowLeft", "ArrowLeft"}, VK_LEFT, 0},
    {"a function key past F9", {"F12", "F12"}, VK_F12, 0},
    {"a modifier", {"Control", "ControlLeft"}, VK_CTRL, 0},
    {"AltGr", {"AltGraph", "AltRight"}, VK_ALTGRAF, 0},
    {"the Menu key", {"ContextMenu", "ContextMenu"}, VK_F10, 0, true},
    {"what a dead key composed", {"\xC3\xA9", "KeyE"}, 0, U'\u00E9'},
    {"a character beyond the BMP", {"\xF0\x9F\x98\x80", ""}, 0, U'\U0001F600'},
};

TEST(BrowserInput, KeysBecomeTheVirtualKeysAndCharactersOfTheirNames) {
  for (const KeyCase& c : kKeys) {
    const std::optional<InputEvent> e = KeyEventFromBrowser(c.key);
    ASSERT_TRUE(e) << c.what;
    EXPECT_EQ(e->kind, InputEvent::Kind::Key) << c.what;
    EXPECT_EQ(e->vk, c.vk) << c.what;
    EXPECT_EQ(e->chr, c.chr) << c.what;
    EXPECT_EQ(e->shift, c.shift) << c.what;
  }
}

TEST(BrowserInput, ModifiersAndReleaseCarryOverAndAcceleratorsKeepTheirLetter) {
  const std::optional<InputEvent> copy = KeyEventFromBrowser({"c", "KeyC", false, false, true, false});
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->chr, U'c');  // not the control code
  EXPECT_TRUE(copy->ctrl);
  const std::optional<InputEvent> turn = KeyEventFromBrowser({"PageDown", "PageDown", true, false, false, true});
  ASSERT_TRUE(turn);
  EXPECT_EQ(turn->vk, VK_PAGEDOWN);
  EXPECT_TRUE(turn->alt);
  EXPECT_TRUE(turn->up);
}

// A dead key or a key inside an input method's composition types nothing by itself:
// the character comes with the key that completes it, or with compositionend.
TEST(BrowserInput, KeysThatTypeNothingByThemselvesAreDropped) {
  for (const char* key : {"Dead", "Process", "Unidentified", "", "\x7F", "ab"})
    EXPECT_FALSE(KeyEventFromBrowser({key, "KeyA"})) << key;
  const InputEvent composed = CharacterEventFromBrowser(U'\u65E5');
  EXPECT_EQ(composed.kind, InputEvent::Kind::Key);
  EXPECT_EQ(composed.chr, U'\u65E5');
  EXPECT_EQ(composed.vk, 0);
}

TEST(BrowserInput, ButtonsAndCursors) {
  EXPECT_EQ(ButtonFromBrowser(0), 1);  // left
  EXPECT_EQ(ButtonFromBrowser(2), 2);  // right, the platform's second
  EXPECT_EQ(ButtonFromBrowser(1), 3);  // middle
  EXPECT_EQ(ButtonFromBrowser(3), 0);  // back: none of the platform's
  EXPECT_EQ(CssCursorFor(PointerShape::Text), "text");
  EXPECT_EQ(CssCursorFor(PointerShape::SizeNESW), "nesw-resize");
  EXPECT_EQ(CssCursorFor(PointerShape::SizeWE), "ew-resize");
}

}  // namespace
}  // namespace pm
