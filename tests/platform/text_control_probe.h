// What the entry field and MLE tests look at: the notices the owner got, the caret on
// the screen, and the keys that went past a control to its owner.
#pragma once

#include <cairo.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <os2.h>

#include "controls/text_edit.h"
#include "display/display.h"
#include "harness/harness.h"
#include "support/message_log.h"
#include "support/pm_fixture.h"
#include "win/wm.h"

namespace test {

// One WM_CONTROL: the control's ID and the notification code.
struct Note {
  USHORT id;
  USHORT code;
};

// Whether the owner heard exactly these notifications, in order.
inline ::testing::AssertionResult Notified(const std::vector<Received>& notes, HWND owner,
                                           const std::vector<Note>& expected) {
  std::vector<Row> rows;
  for (const Note& n : expected) rows.push_back(Control(owner, n.id, n.code));
  return SequenceIs(notes, rows, {{owner, "owner"}});
}

// The desktop's pixels inside a desktop rectangle, row by row from the bottom.
inline std::vector<uint32_t> DesktopPixels(const pm::Rect& r) {
  cairo_surface_t* surface = pm::TheDisplay().surface();
  cairo_surface_flush(surface);
  const int height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  std::vector<uint32_t> out;
  for (int y = r.y; y < r.top(); ++y)
    for (int x = r.x; x < r.right(); ++x)
      out.push_back(reinterpret_cast<const uint32_t*>(data + (height - 1 - y) * stride)[x]);
  return out;
}

// The columns of the window (its own pixels) where its caret shows: what changes
// when the blink timer turns the caret off or on.
inline std::set<int> CaretColumns(HWND hwnd) {
  const pm::Rect r = pm::DesktopRect(hwnd);
  pm::UpdateAll();
  const std::vector<uint32_t> before = DesktopPixels(r);
  pm::SendMsg(hwnd, WM_TIMER, MPFROMLONG(pm::edit::kCaretTimer));
  pm::UpdateAll();
  const std::vector<uint32_t> after = DesktopPixels(r);
  pm::SendMsg(hwnd, WM_TIMER, MPFROMLONG(pm::edit::kCaretTimer));
  pm::UpdateAll();
  std::set<int> columns;
  for (size_t i = 0; i < before.size(); ++i)
    if (before[i] != after[i]) columns.insert(static_cast<int>(i % static_cast<size_t>(r.cx)));
  return columns;
}

// The caret's column, or -1 when it does not show as one column.
inline int CaretX(HWND hwnd) {
  const std::set<int> columns = CaretColumns(hwnd);
  return columns.size() == 1 ? *columns.begin() : -1;
}

// The WM_CHARs (key downs) that reached `target`, by virtual key or character.
class KeysReaching {
 public:
  explicit KeysReaching(HWND target) {
    log_.Watch(target, "target").Keep([](const Received& r) {
      return r.msg == WM_CHAR && !(SHORT1FROMMP(r.mp1) & KC_KEYUP);
    });
  }
  std::vector<USHORT> keys() const {
    std::vector<USHORT> out;
    for (const Received& r : log_.received())
      out.push_back(SHORT2FROMMP(r.mp2) ? SHORT2FROMMP(r.mp2) : SHORT1FROMMP(r.mp2));
    return out;
  }

 private:
  MessageLog log_;
};

// The alarms sounded while it lives, read from the trace it turns on.
class AlarmTrace {
 public:
  AlarmTrace() : path_(std::filesystem::temp_directory_path() / ("alarm_trace_" + std::to_string(getpid()))) {
    std::filesystem::remove(path_);
    pm::SessionHarness()->trace().open(path_.string());
  }
  ~AlarmTrace() { std::filesystem::remove(path_); }
  AlarmTrace(const AlarmTrace&) = delete;
  AlarmTrace& operator=(const AlarmTrace&) = delete;
  int alarms() const {
    std::ifstream in(path_);
    std::string line;
    int count = 0;
    while (std::getline(in, line)) count += line.find("\"event\":\"alarm\"") != std::string::npos;
    return count;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace test
