// A message box in the real window: it waits for the user, keeps the rest of the
// application from input, moves by its title bar, and once dismissed the program
// goes on to its window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/desktop_dump.h"
#include "e2e/x11_session.h"
#include "support/run.h"

namespace {

using e2e::Centre;
using e2e::json;
using e2e::Point;

using e2e::kHeight;
using e2e::kWidth;
// A failure the program reports in a box while it builds its window, and then goes on.
constexpr char kReportedFault[] = "BKM_SETNOTEBOOKCOLORS";

// The message box's frame: a top-level frame whose client is the box.
const json* MessageBox(const json& dump) {
  for (const json& top : e2e::TopWindows(dump))
    if (e2e::FindWindow(top, [](const json& w) { return w.value("class", "") == "PM_MessageBox"; }))
      return &top;
  return nullptr;
}

class X11MessageBoxTest : public e2e::X11Session {
 protected:
  // Starts the program with the fault; answers the first dump, taken while the box is up.
  json StartWithBox(std::vector<std::string> script) {
    return Start(std::move(script), "box.json", kReportedFault);
  }

  // After the box: the program's own window is up and nothing is left of the box.
  static void ExpectProgramWindow(const json& after) {
    ASSERT_TRUE(after.is_object());
    EXPECT_EQ(MessageBox(after), nullptr);
    const json* frame = e2e::TopFrame(after, e2e::kTitle);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE((*frame)["visible"].get<bool>());
    EXPECT_EQ(after["active"], (*frame)["hwnd"]);
    EXPECT_EQ(e2e::TopPage(e2e::Get(after, "WC_NOTEBOOK")), "Page 1");
  }
};

TEST_F(X11MessageBoxTest, RefusesOtherClicksMovesByItsTitleAndEnterDismissesIt) {
  const json box = StartWithBox({"dump box.json", Phase(), "dump moved.json", Phase(), "dump after.json"});
  ASSERT_TRUE(box.is_object());
  const json* boxFrame = MessageBox(box);
  ASSERT_NE(boxFrame, nullptr) << "the box waits for the user";
  EXPECT_EQ(box["active"], (*boxFrame)["hwnd"]);
  // Centred on the desktop.
  EXPECT_NEAR((*boxFrame)["x"].get<int>() + (*boxFrame)["cx"].get<int>() / 2, kWidth / 2, 1);
  EXPECT_NEAR((*boxFrame)["y"].get<int>() + (*boxFrame)["cy"].get<int>() / 2, kHeight / 2, 1);

  xdo("mousemove --sync 40 40 click 1");  // the host's desktop beside the box: not the program's
  const json* title = e2e::FindWindow(*boxFrame, [](const json& w) { return w["class"] == "WC_TITLEBAR"; });
  ASSERT_NE(title, nullptr);
  const Point grip = Centre(*title);
  drag(grip, {grip.x - 100, grip.y + 40});
  const json moved = program_->waitForJson("moved.json");
  const json* movedFrame = MessageBox(moved);
  ASSERT_NE(movedFrame, nullptr) << "a click elsewhere does not dismiss it";
  EXPECT_EQ((*movedFrame)["x"], (*boxFrame)["x"].get<int>() - 100);
  EXPECT_EQ((*movedFrame)["y"], (*boxFrame)["y"].get<int>() + 40);

  xdo("key Return");
  ExpectProgramWindow(program_->waitForJson("after.json"));

  const auto r = CloseHostWindow();
  EXPECT_EQ(r.exitCode, 1) << "the report came during start-up; " << r.stderrText;
  const auto boxes = r.events("msgbox");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0]["text"], "BKM_SETNOTEBOOKCOLORS failed! RC(1001)");
  // The report's own alarm; the click beside the box never reached the program.
  EXPECT_EQ(r.events("alarm").size(), 1u);
}

TEST_F(X11MessageBoxTest, EscapeAndTheOkButtonDismissItToo) {
  const struct {
    const char* how;
    bool click;  // the OK button, else the key
    const char* key;
  } rows[] = {{"Escape", false, "Escape"}, {"OK button", true, ""}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.how);
    const json box = StartWithBox({"dump box.json", Phase(), "dump after.json"});
    const json* boxFrame = MessageBox(box);
    ASSERT_NE(boxFrame, nullptr);
    if (row.click) {
      const json* client =
          e2e::FindWindow(*boxFrame, [](const json& w) { return w["class"] == "PM_MessageBox"; });
      // The button sits centred along the bottom of the box, a margin up.
      const Point ok{Centre(*client).x, (*client)["y"].get<int>() + 20};
      click(ok);
    } else {
      xdo(std::string("key ") + row.key);
    }
    ExpectProgramWindow(program_->waitForJson("after.json"));
    EXPECT_EQ(CloseHostWindow().exitCode, 1) << "the report came during start-up";
  }
}

}  // namespace
