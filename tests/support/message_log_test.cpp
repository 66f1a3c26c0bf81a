// The message-sequence checker and the recorder the other tests rely on: a checker
// that passed everything would hide every fault it is meant to show.
#include "support/message_log.h"

#include <string>
#include <vector>

#include "support/pm_fixture.h"

namespace {

using test::Posted;
using test::Received;
using test::Row;
using test::Sent;

// Plain numbers serve as handles here, because the checker only compares them and looks up their
// names; no window has to exist.
constexpr HWND kA = 0x100005, kB = 0x200006;

// One received list is held against a table of expected ones. Its WM_SIZE carries two different
// parameters, so a row can agree on one, differ on one, or leave both out.
TEST(SequenceIs, ComparesWindowMessageHowAndTheParametersGiven) {
  const std::vector<Received> got = {{kA, WM_CREATE, nullptr, nullptr, test::Via::Sent},
                                     {kA, WM_SIZE, MPFROM2SHORT(0, 0), MPFROM2SHORT(10, 20), test::Via::Sent},
                                     {kB, WM_CLOSE, nullptr, nullptr, test::Via::Posted}};
  const struct {
    const char* name;
    std::vector<Row> expected;
    bool matches;
  } cases[] = {
      {"the same", {Sent(kA, WM_CREATE), Sent(kA, WM_SIZE), Posted(kB, WM_CLOSE)}, true},
      {"parameters that agree",
       {Sent(kA, WM_CREATE), Sent(kA, WM_SIZE).Mp2(MPFROM2SHORT(10, 20)), Posted(kB, WM_CLOSE)},
       true},
      {"an optional row absent",
       {Sent(kA, WM_CREATE), Sent(kB, WM_ACTIVATE).Optional(), Sent(kA, WM_SIZE), Posted(kB, WM_CLOSE)},
       true},
      {"an optional row present",
       {Sent(kA, WM_CREATE).Optional(), Sent(kA, WM_SIZE), Posted(kB, WM_CLOSE)},
       true},
      {"a row missing", {Sent(kA, WM_CREATE), Posted(kB, WM_CLOSE)}, false},
      {"a row too many",
       {Sent(kA, WM_CREATE), Sent(kA, WM_SIZE), Posted(kB, WM_CLOSE), Sent(kB, WM_DESTROY)},
       false},
      {"nothing expected", {}, false},
      {"another window", {Sent(kB, WM_CREATE), Sent(kA, WM_SIZE), Posted(kB, WM_CLOSE)}, false},
      {"sent, not posted", {Sent(kA, WM_CREATE), Sent(kA, WM_SIZE), Sent(kB, WM_CLOSE)}, false},
      {"a parameter that differs",
       {Sent(kA, WM_CREATE), Sent(kA, WM_SIZE).Mp1(MPFROM2SHORT(10, 20)), Posted(kB, WM_CLOSE)},
       false},
      {"out of order", {Sent(kA, WM_SIZE), Sent(kA, WM_CREATE), Posted(kB, WM_CLOSE)}, false},
  };
  // The case's name is printed on failure, since the table gives no other hint of which entry went
  // wrong.
  for (const auto& c : cases)
    EXPECT_EQ(static_cast<bool>(test::SequenceIs(got, c.expected)), c.matches) << c.name;
}

// Both sequences by name, side by side, the first difference marked.
TEST(SequenceIs, AMismatchPrintsBothSequencesByName) {
  // Row 1 matches and row 2 does not, so the rows part at index 1, printed as 2. The remainder is
  // paired by position: WM_DESTROY lands beside WM_CLOSE, and the last expected row has nothing
  // beside it.
  const std::vector<Received> got = {{kA, WM_CREATE, nullptr, nullptr, test::Via::Sent},
                                     {kA, WM_DESTROY, nullptr, nullptr, test::Via::Sent}};
  const std::string message =
      test::SequenceIs(got, {Sent(kA, WM_CREATE), Posted(kA, WM_CLOSE), Sent(kA, WM_DESTROY)},
                       {{kA, "frame"}})
          .message();
  // The widest left cell has 21 characters, so the right column starts 24 characters after the row
  // number.
  EXPECT_EQ(message,
            "the messages differ from row 2 on:\n"
            "      expected                received\n"
            "    1 frame WM_CREATE sent    frame WM_CREATE sent\n"
            ">   2 frame WM_CLOSE posted   frame WM_DESTROY sent\n"
            "    3 frame WM_DESTROY sent   -\n");
}

class MessageLogTest : public test::PmTest {};

// A log records from its making to its end; one made inside another takes nothing
// from it, and the outer one records on after the inner one has gone.
TEST_F(MessageLogTest, LogsNestAndEndWithTheirScope) {
  // The window is made before either log, so the messages of its creation appear in neither.
  const HWND w = MakeParent();
  test::MessageLog outer;
  outer.Watch(w, "w").Ignore({WM_PAINT});
  {
    test::MessageLog inner;
    // The inner log drops WM_USER + 1 for itself only: its hook calls the outer one before it
    // applies its own filters.
    inner.Watch(w, "w").Ignore({WM_USER + 1, WM_PAINT});
    WinSendMsg(w, WM_USER + 1, nullptr, nullptr);
    WinPostMsg(w, WM_USER + 2, nullptr, nullptr);
    // A posted message reaches the window only when the queue runs. Pumping may also paint, which
    // is why both logs ignore WM_PAINT.
    Pump();
    EXPECT_TRUE(inner.Matches({Posted(w, WM_USER + 2)}));
  }
  // The inner log has put the outer hook back by now, so this message is recorded by the outer log
  // alone.
  WinSendMsg(w, WM_USER + 3, nullptr, nullptr);
  EXPECT_TRUE(outer.Matches({Sent(w, WM_USER + 1), Posted(w, WM_USER + 2), Sent(w, WM_USER + 3)}));
}

}  // namespace
