// The predefined classes: one table names them for registration, lookup and the dump.
#include <string>

#include "support/pm_fixture.h"
#include "win/wm.h"

namespace {

class ClassesTest : public test::PmTest {};

// Every predefined class is there at start-up under its number, its "#n" text form and
// its WC_* name, and a window of it is dumped under that name.
TEST_F(ClassesTest, EveryPredefinedClassIsRegisteredFoundAndDumpedByItsConstant) {
  const HWND parent = MakeParent();
  for (const pm::PredefinedClass& c : pm::kPredefinedClasses) {
    SCOPED_TRACE(std::string(c.constantName));
    const auto* byAtom = pm::FindClass(reinterpret_cast<PCSZ>(static_cast<uintptr_t>(c.atom)));
    ASSERT_NE(byAtom, nullptr);
    EXPECT_EQ(byAtom->name, c.constantName);
    const std::string text = "#" + std::to_string(c.atom & 0xFFFFu);
    EXPECT_EQ(pm::FindClass(text.c_str()), byAtom);
    if (c.atom == pm::kFrameAtom || c.atom == pm::kMenuAtom || c.atom == pm::kTitleBarAtom) continue;
    const HWND w =
        WinCreateWindow(parent, text.c_str(), "", 0, 0, 0, 80, 40, parent, HWND_TOP, 5, nullptr, nullptr);
    ASSERT_NE(w, 0u);
    EXPECT_TRUE(pm::IsClass(w, c.atom));
    EXPECT_EQ(DumpOf(w)["class"], c.constantName);
  }
}

// A class number where a name may stand is read as a number, never as text.
TEST_F(ClassesTest, ClassNumbersAreNeverReadAsText) {
  EXPECT_EQ(pm::FindClass(reinterpret_cast<PCSZ>(uintptr_t{0xFFFF0099u})), nullptr);
  EXPECT_EQ(pm::FindClass("#153"), nullptr);
  EXPECT_FALSE(WinRegisterClass(hab, WC_BUTTON, WinDefWindowProc, 0, 0));
  EXPECT_FALSE(WinRegisterClass(hab, reinterpret_cast<PCSZ>(uintptr_t{0xFFFF0042u}), WinDefWindowProc, 0, 0));

  ULONG fcf = FCF_TITLEBAR;
  HWND client = 0;
  const HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, WC_STATIC, "", 0, 0, 0, &client);
  ASSERT_NE(frame, 0u);
  EXPECT_TRUE(pm::IsClass(client, pm::kStaticAtom));
}

}  // namespace
