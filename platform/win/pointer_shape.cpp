#include "win/pointer_shape.h"

#include "win/classes.h"
#include "win/frame.h"
#include "win/system.h"

namespace pm {

namespace {

// System pointer handles lie apart from every other handle the platform gives out.
constexpr HPOINTER kSystemPointerBase = 0xFFFE0000u;

constexpr PointerShape kShapes[] = {
    PointerShape::Arrow,    PointerShape::Text,   PointerShape::Wait,
    PointerShape::Move,     PointerShape::Move,   PointerShape::SizeNWSE,
    PointerShape::SizeNESW, PointerShape::SizeWE, PointerShape::SizeNS,
};  // by SPTR_ARROW .. SPTR_SIZENS (SPTR_SIZE and SPTR_MOVE both move)

// The resize arrow for a frame's sizing edges (1 left, 2 right, 4 bottom, 8 top).
LONG SizePointer(unsigned edges) {
  const bool horizontal = edges & 3, vertical = edges & 12;
  if (horizontal && vertical) return (edges == (1 | 8) || edges == (2 | 4)) ? SPTR_SIZENWSE : SPTR_SIZENESW;
  return horizontal ? SPTR_SIZEWE : SPTR_SIZENS;
}

LONG OwnPointer(HWND hwnd, Point local) {
  if (IsClass(hwnd, kFrameAtom))
    if (const unsigned edges = FrameEdgesAt(hwnd, local)) return SizePointer(edges);
  if (IsClass(hwnd, kEntryFieldAtom) || IsClass(hwnd, kMleAtom)) return SPTR_TEXT;
  return SPTR_ARROW;
}

}  // namespace

HPOINTER SystemPointer(LONG id) {
  if (id < SPTR_ARROW || id > SPTR_SIZENS) return 0;
  return kSystemPointerBase + static_cast<HPOINTER>(id);
}

bool SetPointer(HPOINTER hptr) {
  const HPOINTER id = hptr - kSystemPointerBase;
  if (hptr < kSystemPointerBase || id < SPTR_ARROW || id > SPTR_SIZENS) return false;
  System& sys = Sys();
  sys.pointer = hptr;
  const HWND top = TopFrameOf(WindowFromPoint(sys.lastPointer));
  sys.display->setPointer(top, kShapes[id - SPTR_ARROW]);
  return true;
}

HPOINTER CurrentPointer() { return Sys().pointer ? Sys().pointer : SystemPointer(SPTR_ARROW); }

void ShowDefaultPointer(HWND hwnd, Point local) {
  Window* w = Find(hwnd);
  // A drag keeps the pointer it began with.
  if (!w || Capture() == hwnd) return;
  HPOINTER hptr = SystemPointer(OwnPointer(hwnd, local));
  if (w->owner && w->owner != HWND_DESKTOP)
    if (const auto answer = static_cast<HPOINTER>(
            reinterpret_cast<uintptr_t>(SendMsg(w->owner, WM_CONTROLPOINTER, MPFROMSHORT(w->id),
                                                reinterpret_cast<MPARAM>(static_cast<uintptr_t>(hptr))))))
      hptr = answer;
  SetPointer(hptr);
}

}  // namespace pm
