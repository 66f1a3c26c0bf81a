// The editing engine over a store and a layout of the test's own: what it does to a
// text depends on nothing but the two interfaces.
#include "controls/text_editor.h"

#include <gtest/gtest.h>

#include <string>

#include "support/pm_fixture.h"
#include "win/wm.h"

namespace {

// An editor keeps its control's table of codes by reference: one that outlives them all.
const pm::edit::Notices kNoNotices{};

using pm::edit::Replaced;

// A plain string, one pixel per byte, every key the engine's.
struct StringText final : pm::edit::TextBuffer, pm::edit::TextView {
  std::string value;
  size_t caretAt = 0, anchorAt = 0;

  std::string_view text() const override { return value; }
  size_t caret() const override { return caretAt; }
  size_t anchor() const override { return anchorAt; }
  // Keeps the two ends in the order given; a backward selection has its anchor above its caret.
  void select(size_t anchor, size_t caret) override {
    anchorAt = anchor;
    caretAt = caret;
  }
  // The limit of 100 characters is far above what these tests reach, so no edit is cut short.
  // Caret and anchor stay as they were, which leaves it to the editor to place them through
  // select.
  Replaced replace(size_t from, size_t to, std::string_view insert) override {
    return pm::edit::ReplaceWithin(value, from, to, insert, 100);
  }
  void assign(std::string_view text) override { value = text; }
  Hit hitAt(pm::Point p) const override { return {static_cast<size_t>(p.x)}; }
  pm::Point menuPoint() const override { return {}; }
  // The whole value counts as one line, even when it holds line ends.
  std::pair<size_t, size_t> lineAround(size_t) const override { return {0, value.size()}; }
  std::string pasteable(std::string_view clip) const override { return std::string(clip); }
  void caretPlaced(bool) override {}
  void scrollToCaret() override {}
  void takeWindowText() override {}
  pm::edit::KeyUse useOf(const pm::edit::EditKey&) const override { return pm::edit::KeyUse::Engine; }
};

class TextEditorTest : public test::PmTest {
 protected:
  void SetUp() override {
    PmTest::SetUp();
    const HWND parent = MakeDialogParent();
    // The editor is built on a window handle. A static control will do, since the tests hand their
    // keys straight to the editor and not to the window.
    hwnd = pm::CreateWindow(parent, WC_STATIC, "", WS_VISIBLE, {10, 10, 100, 20}, parent, HWND_TOP, 1,
                            nullptr, 0);
    ASSERT_NE(hwnd, 0u);
  }
  // Sets the store directly, without going through the editor, so a test can begin from any text
  // and selection.
  void Start(const std::string& text, size_t anchor, size_t caret) {
    store.value = text;
    store.select(anchor, caret);
  }
  void TypeChar(pm::edit::Editor& editor, USHORT chr) {
    editor.message(WM_CHAR, MPFROMSH2CH(KC_CHAR, 1, 0), MPFROM2SHORT(chr, 0));
  }
  // The key carries both the character 8 and VK_BACKSPACE; the virtual key has to win, or the 8
  // would be typed as text.
  void Backspace(pm::edit::Editor& editor) {
    editor.message(WM_CHAR, MPFROMSH2CH(KC_VIRTUALKEY | KC_CHAR, 1, 0), MPFROM2SHORT(8, VK_BACKSPACE));
  }

  HWND hwnd = 0;
  StringText store;
};

TEST_F(TextEditorTest, TypingReplacesTheSelectionOrInOverwriteTheNextCharacter) {
  struct Case {
    const char* name;
    std::string text;
    size_t anchor, caret;
    bool overwrite;
    std::string after;
    size_t caretAfter;
  };
  // Offsets are bytes: X replaces all three bytes of the euro sign and the caret goes from 1 to 2.
  // The last case selects backwards over bytes 1 to 3, so X takes the place of "bc" and the d
  // after it survives overwrite mode.
  const Case cases[] = {
      {"insert", "abc", 1, 1, false, "aXbc", 2},
      {"overwrite", "abc", 1, 1, true, "aXc", 2},
      {"overwrite a multi-byte character",
       "a\xE2\x82\xAC"
       "b",
       1, 1, true, "aXb", 2},
      {"overwrite at the end appends", "abc", 3, 3, true, "abcX", 4},
      {"overwrite never eats a line end", "a\nb", 1, 1, true, "aX\nb", 2},
      {"a selection is replaced in either mode", "abcd", 3, 1, true, "aXd", 2},
  };
  for (const Case& c : cases) {
    // The one store serves as both buffer and view. A new editor for each case means that changed
    // cannot be left over from the case before.
    pm::edit::Editor editor(hwnd, store, store, kNoNotices);
    editor.insert = !c.overwrite;
    Start(c.text, c.anchor, c.caret);
    TypeChar(editor, 'X');
    EXPECT_EQ(store.value, c.after) << c.name;
    EXPECT_EQ(store.caretAt, c.caretAfter) << c.name;
    EXPECT_EQ(store.anchorAt, c.caretAfter) << c.name;
    EXPECT_TRUE(editor.changed) << c.name;
  }
}

TEST_F(TextEditorTest, BackspaceTakesWholeCharactersOrTheSelection) {
  pm::edit::Editor editor(hwnd, store, store, kNoNotices);
  Start("a\xC3\xA9\n\xE6\x97\xA5", 7, 7);  // a é \n 日
  Backspace(editor);
  EXPECT_EQ(store.value, "a\xC3\xA9\n");
  Backspace(editor);  // the line end
  Backspace(editor);
  EXPECT_EQ(store.value, "a");
  Backspace(editor);
  Backspace(editor);  // nothing before the caret
  EXPECT_EQ(store.value, "");
  // The erasing was one run: one undo brings all of it back.
  EXPECT_TRUE(editor.undoLast());
  EXPECT_EQ(store.value, "a\xC3\xA9\n\xE6\x97\xA5");
  // Bytes 2 to 7 are "llo w"; a selection goes in one press, and the caret ends at its start.
  Start("hello world", 2, 7);
  Backspace(editor);
  EXPECT_EQ(store.value, "heorld");
  EXPECT_EQ(store.caretAt, 2u);
}

TEST_F(TextEditorTest, ErasingARangeKeepsTheSelectionOnItsText) {
  pm::edit::Editor editor(hwnd, store, store, kNoNotices);
  Start("0123456789", 8, 9);
  // Three bytes go from in front of the selection, so 8 and 9 become 5 and 6 and it still covers
  // the digit 8.
  EXPECT_TRUE(editor.erase(2, 5, 0));
  EXPECT_EQ(store.value, "0156789");
  EXPECT_EQ(store.anchorAt, 5u);
  EXPECT_EQ(store.caretAt, 6u);
  Start("0123456789", 1, 3);  // inside the range: to its start
  editor.erase(0, 4, 0);
  EXPECT_EQ(store.value, "456789");
  EXPECT_EQ(store.anchorAt, 0u);
  EXPECT_EQ(store.caretAt, 0u);
  // A range that ends before it starts is refused, and the text stays as it was.
  EXPECT_FALSE(editor.erase(2, 1, 0));
  EXPECT_EQ(store.value, "456789");
}

}  // namespace
