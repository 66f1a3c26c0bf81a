// The shared keyboard part, as a backend that is handed a keymap in text form (as a
// Wayland compositor hands it) uses it: keys to virtual keys and characters with the
// modifiers the host reports, releases that report their press, and a keymap that does
// not compile leaving the one in use.
#include <gtest/gtest.h>
#include <os2.h>

#include <cstdlib>
#include <string>

#include "display/keymap.h"

namespace pm {
namespace {

constexpr xkb_keycode_t kA = 38, kReturn = 36, kF1 = 67, kLeft = 113, kOne = 10;  // evdev + 8
constexpr uint32_t kShiftMask = 1;  // the first modifier, Shift, in every xkb keymap

std::string KeymapText(Keymap& keys, const char* layout) {
  const xkb_rule_names names{"evdev", "pc105", layout, "", ""};
  KeymapPtr keymap(xkb_keymap_new_from_names(keys.context(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
  if (!keymap) return {};
  char* text = xkb_keymap_get_as_string(keymap.get(), XKB_KEYMAP_FORMAT_TEXT_V1);
  std::string out = text ? text : "";
  std::free(text);
  return out;
}

class KeymapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    keys_ = Keymap::Create();
    ASSERT_NE(keys_, nullptr);
    const std::string us = KeymapText(*keys_, "us");
    if (us.empty()) GTEST_SKIP() << "no XKB data to compile a keymap from";
    ASSERT_TRUE(keys_->useText(us));
  }
  std::unique_ptr<Keymap> keys_;
};

TEST_F(KeymapTest, KeysBecomeVirtualKeysAndCharacters) {
  const struct {
    const char* key;
    xkb_keycode_t code;
    bool shift;
    uint16_t vk;
    uint32_t chr;
  } cases[] = {
      {"a", kA, false, 0, 'a'},          {"Shift+a", kA, true, 0, 'A'},
      {"Shift+1", kOne, true, 0, '!'},   {"Return", kReturn, false, VK_NEWLINE, 0x0D},
      {"F1", kF1, false, VK_F1, 0},      {"Left", kLeft, false, VK_LEFT, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    keys_->updateMask(c.shift ? kShiftMask : 0, 0, 0, 0, 0, 0);
    const auto down = keys_->translate(c.code, false);
    ASSERT_TRUE(down.has_value());
    EXPECT_EQ(down->kind, InputEvent::Kind::Key);
    EXPECT_FALSE(down->up);
    EXPECT_EQ(down->vk, c.vk);
    EXPECT_EQ(down->chr, c.chr);
    EXPECT_EQ(down->shift, c.shift);
    EXPECT_EQ(down->scan, c.code - 8) << "the PC scan code";
    // Let go after Shift was: the release still reports what the press typed.
    keys_->updateMask(0, 0, 0, 0, 0, 0);
    const auto up = keys_->translate(c.code, true);
    ASSERT_TRUE(up.has_value());
    EXPECT_TRUE(up->up);
    EXPECT_EQ(up->chr, c.chr);
  }
}

TEST_F(KeymapTest, ANewLayoutTakesOverAndOneThatDoesNotCompileIsRefused) {
  EXPECT_FALSE(keys_->useText("not a keymap"));
  EXPECT_EQ(keys_->translate(kA, false)->chr, 'a') << "the old keymap stays";
  keys_->translate(kA, true);
  const std::string french = KeymapText(*keys_, "fr");
  ASSERT_FALSE(french.empty());
  ASSERT_TRUE(keys_->useText(french));
  EXPECT_EQ(keys_->translate(kA, false)->chr, 'q') << "AZERTY: the key right of Caps Lock";
}

TEST_F(KeymapTest, ADeadKeyComposesWithTheNextAndReportsNothingItself) {
  setenv("LC_ALL", "en_US.UTF-8", 1);
  const std::string intl = KeymapText(*keys_, "us(intl)");
  ASSERT_FALSE(intl.empty());
  ASSERT_TRUE(keys_->useText(intl));
  constexpr xkb_keycode_t kApostrophe = 48, kE = 26;
  EXPECT_FALSE(keys_->translate(kApostrophe, false).has_value()) << "a dead acute waits";
  EXPECT_FALSE(keys_->translate(kApostrophe, true).has_value()) << "and so does its release";
  const auto composed = keys_->translate(kE, false);
  ASSERT_TRUE(composed.has_value());
  EXPECT_EQ(composed->chr, 0xE9u) << "e acute";
  keys_->translate(kE, true);
  unsetenv("LC_ALL");
}

}  // namespace
}  // namespace pm
