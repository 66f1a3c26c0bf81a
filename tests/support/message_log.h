// Message-sequence tests: a recorder on the window system's dispatch point and a
// checker that compares what was received with an expected table, printing both
// sequences side by side by message name when they differ.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <os2.h>

#include "win/wm.h"

namespace test {

using Via = pm::MessageHook::How;

// One message a window received, as the dispatch point saw it.
struct Received {
  HWND hwnd;
  ULONG msg;
  MPARAM mp1;
  MPARAM mp2;
  Via via = Via::Sent;
  std::string name() const;
};

// One row of an expected sequence: a window, a message and how it came; parameters
// are compared only where the row gives them; an optional row may be absent.
struct Row {
  HWND hwnd;
  ULONG msg;
  Via via = Via::Sent;
  bool optional = false;
  std::optional<MPARAM> mp1;
  std::optional<MPARAM> mp2;

  Row Optional() const;
  Row Mp1(MPARAM value) const;
  Row Mp2(MPARAM value) const;
};

inline Row Sent(HWND hwnd, ULONG msg) { return {hwnd, msg, Via::Sent}; }
inline Row Posted(HWND hwnd, ULONG msg) { return {hwnd, msg, Via::Posted}; }
// What an owner hears from its controls: WM_CONTROL, sent, with the control's ID and
// the notification code; WM_COMMAND, posted, with the ID and the source.
inline Row Control(HWND owner, USHORT id, USHORT code) {
  return Sent(owner, WM_CONTROL).Mp1(MPFROM2SHORT(id, code));
}
inline Row Command(HWND owner, USHORT id, USHORT source, bool pointer = false) {
  return Posted(owner, WM_COMMAND).Mp1(MPFROMSHORT(id)).Mp2(MPFROM2SHORT(source, pointer));
}

// Names for windows in printed sequences; windows without one show their handle.
using WindowNames = std::map<HWND, std::string>;

// Whether `actual` is `expected`, row by row. On a mismatch the message names both
// sequences side by side and marks the first row where they part.
::testing::AssertionResult SequenceIs(const std::vector<Received>& actual, const std::vector<Row>& expected,
                                      const WindowNames& names = {});

// Records the messages that reach window procedures from its construction to its
// destruction. Logs nest: each passes what it sees on to the one made before it.
// Make it while the window system is up (after WinInitialize).
class MessageLog {
 public:
  // Records into its own list, or into `into` when given.
  explicit MessageLog(std::vector<Received>* into = nullptr);
  ~MessageLog();
  MessageLog(const MessageLog&) = delete;
  MessageLog& operator=(const MessageLog&) = delete;

  // Records only messages to watched windows once one is watched; the name is what a
  // mismatch prints. A handle may be watched before its window exists.
  MessageLog& Watch(HWND hwnd, std::string name);
  // Names a window for printing without narrowing what is recorded.
  MessageLog& Name(HWND hwnd, std::string name);
  // Leaves these messages out (painting, say, where it does not matter).
  MessageLog& Ignore(std::initializer_list<ULONG> msgs);
  // Records only what `keep` accepts, on top of the rules above.
  MessageLog& Keep(std::function<bool(const Received&)> keep);

  const std::vector<Received>& received() const { return *list_; }
  void clear() { list_->clear(); }
  ::testing::AssertionResult Matches(const std::vector<Row>& expected) const;

 private:
  void record(const Received& r);

  std::vector<Received> own_;
  std::vector<Received>* list_;
  pm::MessageHook before_;
  WindowNames names_;
  std::vector<HWND> watched_;
  std::vector<ULONG> ignored_;
  std::function<bool(const Received&)> keep_;
};

}  // namespace test
