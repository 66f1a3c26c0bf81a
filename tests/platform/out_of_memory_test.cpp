// Running out of memory: where no caller can recover, one line naming what was being
// done and status 1; where a call can fail instead (a huge window text, a window whose
// set-up needs too much), it fails with PMERR_INSUFFICIENT_MEMORY and the program goes on.
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <new>
#include <string>

#include "support/pm_fixture.h"

namespace {

MRESULT HungryProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_USER) throw std::bad_alloc();
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// A window whose set-up needs more memory than there is.
MRESULT TooBigProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CREATE) throw std::bad_alloc();
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class OutOfMemory : public test::PmTest {
 protected:
  // A Hungry window runs out of memory on WM_USER; the process must end with the line.
  void ExpectTheLineWhenAHungryWindowRunsOut(HWND parent) {
    ASSERT_TRUE(WinRegisterClass(hab, "Hungry", HungryProc, 0, 0));
    const HWND hungry =
        WinCreateWindow(parent, "Hungry", "", 0, 0, 0, 10, 10, 0, HWND_TOP, 2, nullptr, nullptr);
    ASSERT_NE(hungry, 0u);
    // noexcept: nothing between the window procedure and the process catches it, as in
    // a program, where the C-style code above has no handler either.
    const auto send = [&]() noexcept { WinSendMsg(hungry, WM_USER, nullptr, nullptr); };
    EXPECT_EXIT(send(), ::testing::ExitedWithCode(1),
                "^out of memory while a Hungry window handled WM_USER\n$");
  }
};

TEST_F(OutOfMemory, UncaughtEndsWithOneLineNamingTheMessage) {
  ExpectTheLineWhenAHungryWindowRunsOut(HWND_DESKTOP);
}

TEST_F(OutOfMemory, AWindowTooBigToCreateFailsThatCallAlone) {
  ASSERT_TRUE(WinRegisterClass(hab, "TooBig", TooBigProc, 0, 0));
  const HWND parent = MakeParent();
  const HWND before = WinQueryWindow(parent, QW_TOP);
  EXPECT_EQ(
      WinCreateWindow(parent, "TooBig", "", WS_VISIBLE, 0, 0, 10, 10, parent, HWND_TOP, 1, nullptr, nullptr),
      0u);
  EXPECT_EQ(ERRORIDERROR(WinGetLastError(hab)), PMERR_INSUFFICIENT_MEMORY);
  EXPECT_EQ(WinQueryWindow(parent, QW_TOP), before) << "nothing of the window is left";
  // The program goes on, and a later shortage names its own message.
  ExpectTheLineWhenAHungryWindowRunsOut(parent);
}

#if !defined(__SANITIZE_ADDRESS__)
// A text of `blocks` blocks of 64 KiB of 'a' that costs one block of memory: the same
// block of a file mapped over and over, then a page holding the terminating zero.
const char* HugeText(size_t blocks) {
  constexpr size_t kBlock = size_t{64} << 10;
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  char* base = static_cast<char*>(
      mmap(nullptr, blocks * kBlock + page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  if (base == MAP_FAILED) return nullptr;
  FILE* backing = std::tmpfile();
  const std::string letters(kBlock, 'a');
  if (!backing || std::fwrite(letters.data(), 1, kBlock, backing) != kBlock || std::fflush(backing) != 0)
    return nullptr;
  for (size_t i = 0; i < blocks; ++i)
    if (mmap(base + i * kBlock, kBlock, PROT_READ, MAP_SHARED | MAP_FIXED, fileno(backing), 0) == MAP_FAILED)
      return nullptr;
  if (mmap(base + blocks * kBlock, page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) ==
      MAP_FAILED)
    return nullptr;
  return base;
}

// The address space this process uses now, in bytes.
rlim_t AddressSpaceInUse() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0;
  statm >> pages;
  return static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

TEST_F(OutOfMemory, AHugeWindowTextFailsThatCallAlone) {
  const HWND parent = MakeParent();
  const HWND field = WinCreateWindow(parent, WC_ENTRYFIELD, "before", WS_VISIBLE, 10, 10, 100, 20, parent,
                                     HWND_TOP, 2, nullptr, nullptr);
  ASSERT_NE(field, 0u);
  const auto tryIt = [&] {
    const char* text = HugeText(4096);  // 256 MiB
    if (!text) std::_Exit(3);
    const rlimit limit{AddressSpaceInUse() + (rlim_t{64} << 20), RLIM_INFINITY};
    if (setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(4);
    const bool failed = !WinSetWindowText(field, text);
    const bool errorLeft = ERRORIDERROR(WinGetLastError(hab)) == PMERR_INSUFFICIENT_MEMORY;
    char kept[16] = {};
    WinQueryWindowText(field, sizeof kept, kept);
    const bool stillWorks = WinSetWindowText(field, "after");
    std::_Exit(failed && errorLeft && std::string(kept) == "before" && stillWorks ? 0 : 5);
  };
  EXPECT_EXIT(tryIt(), ::testing::ExitedWithCode(0), "");
}
#endif

}  // namespace
