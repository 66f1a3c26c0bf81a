// Presentation spaces and the drawing and text functions of os2.h.
#include <cstring>
#include <memory>

#include "gpi/look.h"
#include "gpi/painter.h"
#include "win/presentation_space.h"
#include "gpi/palette.h"
#include "harness/api_call.h"
#include "win/system.h"

using namespace pm;

namespace {

// The table belongs to the running system, so callers make sure of Initialized() before they touch
// it.
HandleTable<PresentationSpace>& Spaces() { return Sys().spaces; }

// A space can outlive its window. Its handle is then still in the table but refused here with
// PMERR_INVALID_HPS, so drawing never reaches a window that is gone.
PresentationSpace* FindPs(HPS hps) {
  PresentationSpace* ps = Spaces().find(hps);
  if (!ps || !Find(ps->hwnd)) {
    SetError(PMERR_INVALID_HPS);
    return nullptr;
  }
  return ps;
}

// The table takes over ownership of the space, and the space owns its paint session. The handle
// stays in use until WinReleasePS or WinEndPaint removes it.
HPS MakePs(HWND hwnd, PaintSession::Mode mode) {
  auto ps = std::make_unique<PresentationSpace>();
  ps->hwnd = hwnd;
  ps->session = std::make_unique<PaintSession>(hwnd, mode);
  return Spaces().add(std::move(ps));
}

// RECTL holds edges, Rect an origin and a size: left 10, bottom 5, right 50, top 25 become x 10, y
// 5, width 40, height 20.
Rect ToRect(const RECTL& r) { return {r.xLeft, r.yBottom, r.xRight - r.xLeft, r.yTop - r.yBottom}; }

}  // namespace

HPS WinGetPS(HWND hwnd) {
  ApiCall call("WinGetPS");
  if (call.failed() || !Initialized()) return call.done(0);
  if (!Find(hwnd)) {
    SetError(PMERR_INVALID_HWND);
    return call.done(0);
  }
  // Direct mode is what tells this space from one made by WinBeginPaint; the handle and table are
  // the same.
  return call.done(MakePs(hwnd, PaintSession::Mode::Direct));
}

BOOL WinReleasePS(HPS hps) {
  ApiCall call("WinReleasePS");
  if (call.failed() || !Initialized()) return call.done(FALSE);
  // Does not go through FindPs, so a space whose window has been destroyed can still be released.
  // An unknown handle gives FALSE and records no error here.
  return call.done(Spaces().remove(hps) ? TRUE : FALSE);
}

// The caller's own presentation space is ignored and a new one is made, so the returned handle is
// the one to draw with and to pass to WinEndPaint.
HPS WinBeginPaint(HWND hwnd, HPS, PRECTL prclPaint) {
  ApiCall call("WinBeginPaint");
  if (call.failed() || !Initialized()) return call.done(0);
  if (!Find(hwnd)) {
    SetError(PMERR_INVALID_HWND);
    return call.done(0);
  }
  const HPS hps = MakePs(hwnd, PaintSession::Mode::Paint);
  if (prclPaint) {
    // The area comes from the session just made and is turned back from origin and size into
    // edges.
    const Rect a = Spaces().find(hps)->session->area();
    *prclPaint = {a.x, a.y, a.right(), a.top()};
  }
  return call.done(hps);
}

BOOL WinEndPaint(HPS hps) {
  ApiCall call("WinEndPaint");
  if (call.failed() || !Initialized()) return call.done(FALSE);
  // The same removal as in WinReleasePS; what sets the end of painting apart is the mode the
  // session was made with.
  return call.done(Spaces().remove(hps) ? TRUE : FALSE);
}

BOOL WinFillRect(HPS hps, const RECTL* prcl, LONG lColor) {
  ApiCall call("WinFillRect");
  // The space is looked up after the fault plan and Initialized() have been asked, because FindPs
  // uses the system's table.
  PresentationSpace* ps = call.failed() || !Initialized() ? nullptr : FindPs(hps);
  if (!ps || !prcl) return call.done(FALSE);
  ps->session->painter().fill(ToRect(*prcl), palette::FromIndex(lColor));
  return call.done(TRUE);
}

LONG WinDrawText(HPS hps, LONG cchText, PCSZ lpchText, PRECTL prcl, LONG clrFore, LONG clrBack, ULONG flCmd) {
  ApiCall call("WinDrawText");
  PresentationSpace* ps = call.failed() || !Initialized() ? nullptr : FindPs(hps);
  if (!ps || !prcl || !lpchText) return call.done(0);
  // A negative length means the text ends at its null; otherwise exactly that many bytes are taken
  // and no terminator is needed.
  const std::string_view text(lpchText, cchText < 0 ? std::strlen(lpchText) : static_cast<size_t>(cchText));
  Painter& p = ps->session->painter();
  // Erasing comes before both measuring and drawing, so it covers the caller's rectangle as it was
  // passed in.
  if (flCmd & DT_ERASERECT) p.fill(ToRect(*prcl), palette::FromIndex(clrBack));
  if (flCmd & DT_QUERYEXTENT) {
    const FontMetrics& fm = p.look().font;
    // Measuring keeps the left and top edges and moves the other two: with top 100 and a font
    // height of 16, the bottom becomes 84. Nothing is drawn in this case.
    prcl->xRight = prcl->xLeft + TextWidth(p.look(), text, (flCmd & DT_MNEMONIC) != 0);
    prcl->yBottom = prcl->yTop - fm.height;
    return call.done(static_cast<LONG>(text.size()));
  }
  p.textIn(ToRect(*prcl), text, palette::FromIndex(clrFore), flCmd);
  return call.done(static_cast<LONG>(text.size()));
}

BOOL WinDrawBorder(HPS hps, const RECTL* prcl, LONG cx, LONG cy, LONG clrFore, LONG clrBack, ULONG flCmd) {
  ApiCall call("WinDrawBorder");
  PresentationSpace* ps = call.failed() || !Initialized() ? nullptr : FindPs(hps);
  if (!ps || !prcl) return call.done(FALSE);
  Painter& p = ps->session->painter();
  const Rect r = ToRect(*prcl);
  // The interior is filled first so that the frames drawn next lie on top of it.
  if (flCmd & DB_INTERIOR) p.fill(r, palette::FromIndex(clrBack));
  const Rgb fore = palette::FromIndex(clrFore);
  // Draws nested frames from the outside in: with cx and cy both 2, one at inset 0 and one at
  // inset 1. With both 0 there is none.
  for (LONG i = 0; i < std::max<LONG>(cx, cy); ++i) p.frame(r.inset(std::min(i, cx), std::min(i, cy)), fore);
  return call.done(TRUE);
}

BOOL GpiQueryFontMetrics(HPS hps, LONG lMetricsLength, PFONTMETRICS pfmMetrics) {
  ApiCall call("GpiQueryFontMetrics");
  PresentationSpace* ps = call.failed() || !Initialized() ? nullptr : FindPs(hps);
  if (!ps) return call.done(FALSE);
  if (!pfmMetrics || lMetricsLength <= 0) {
    SetError(PMERR_INVALID_PARAMETERS);
    return call.done(FALSE);
  }
  const FontMetrics& fm = ps->session->painter().look().font;
  // Zeroed, so fields not set below read as 0 and the names, copied one byte short of their
  // arrays, stay terminated.
  FONTMETRICS m{};
  std::strncpy(m.szFamilyname, "Helvetica", sizeof m.szFamilyname - 1);
  std::strncpy(m.szFacename, "Helv", sizeof m.szFacename - 1);
  m.usCodePage = 437;
  m.lEmHeight = fm.emHeight;
  m.lMaxAscender = fm.ascent;
  m.lMaxDescender = fm.descent;
  m.lLowerCaseAscent = fm.ascent;
  m.lLowerCaseDescent = fm.descent;
  m.lAveCharWidth = fm.aveCharWidth;
  m.lMaxCharInc = fm.maxCharWidth;
  m.lEmInc = fm.maxCharWidth;
  m.lMaxBaselineExt = fm.height;
  m.sNominalPointSize = 100;
  m.sXDeviceRes = m.sYDeviceRes = 96;
  m.usWeightClass = 5;
  m.usWidthClass = 5;
  m.lUnderscoreSize = 1;
  m.lUnderscorePosition = 1;
  // Copies no more than the caller says it has room for, so a short buffer receives just the
  // leading fields.
  std::memcpy(pfmMetrics, &m, std::min(sizeof m, static_cast<size_t>(lMetricsLength)));
  return call.done(TRUE);
}

BOOL GpiQueryTextBox(HPS hps, LONG lCount1, PCH pchString, LONG lCount2, PPOINTL aptlPoints) {
  ApiCall call("GpiQueryTextBox");
  PresentationSpace* ps = call.failed() || !Initialized() ? nullptr : FindPs(hps);
  if (!ps) return call.done(FALSE);
  if (lCount1 < 0 || (lCount1 > 0 && !pchString) || lCount2 < 0 || (lCount2 > 0 && !aptlPoints)) {
    SetError(PMERR_INVALID_PARAMETERS);
    return call.done(FALSE);
  }
  const std::string_view text(static_cast<const char*>(pchString), static_cast<size_t>(lCount1));
  const Look& look = ps->session->painter().look();
  const FontMetrics& fm = look.font;
  const LONG w = TextWidth(look, text);
  // Points are relative to the start of the text on its baseline, in the order of the TXTBOX
  // indices. A width of 40, ascent 12 and descent 3 give (0,12), (0,-3), (40,12), (40,-3) and,
  // where the next text would start, (40,0).
  const POINTL box[TXTBOX_COUNT] = {
      {0, fm.ascent}, {0, -fm.descent}, {w, fm.ascent}, {w, -fm.descent}, {w, 0}};
  // A caller asking for 2 points gets the two left corners; asking for more than there are leaves
  // the rest of its array untouched.
  for (LONG i = 0; i < lCount2 && i < TXTBOX_COUNT; ++i) aptlPoints[i] = box[i];
  return call.done(TRUE);
}
