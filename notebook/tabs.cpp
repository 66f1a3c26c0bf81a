/* tabs.cpp - tab dimensions from the longest tab texts in the notebook's font. */
#include <cstring>

#include "notebook.h"
#include "shell.h"

static USHORT ErrorFor(HWND hwnd)
{
  return ERRORIDERROR(WinGetLastError(WinQueryAnchorBlock(hwnd)));
}

// The notebook takes one size for all major tabs and one for all minor tabs, so the widest text of
// each kind sets the width. Both kinds share the height.
BOOL SetTabDimensions(HWND hwndNB)
{
  HPS         hps;
  FONTMETRICS fm;
  LONG        iSize;
  LONG        iLongestMajText = 0;
  LONG        iLongestMinText = 0;
  LONG        lTabHeight;
  BOOL        fSuccess = TRUE;
  LONG        i;

  hps = WinGetPS(hwndNB);
  if (!hps)
  {
    Msg("SetTabDimensions WinGetPS RC(%X)", (unsigned)ErrorFor(hwndNB));
    return FALSE;
  }

  std::memset(&fm, 0, sizeof fm);
  // A font with a line height of 16 gives 16 + 12 = 28. Failing metrics cost only the exact
  // height: the default is used and the work goes on, so the presentation space is still released
  // below.
  if (GpiQueryFontMetrics(hps, sizeof fm, &fm))
    lTabHeight = fm.lMaxBaselineExt + TAB_HEIGHT_MARGIN;
  else
  {
    lTabHeight = TAB_HEIGHT_DEFAULT;
    Msg("SetTabDimensions GpiQueryFontMetrics RC(%X)", (unsigned)ErrorFor(hwndNB));
  }

  for (i = 0; i < PAGE_COUNT; i++)
  {
    // A text that can't be measured counts as 0 and so can't become the longest.
    iSize = GetStringSize(hps, hwndNB, nbpage[i].szTabText);
    if (nbpage[i].usTabType == BKA_MAJOR)
    {
      if (iSize > iLongestMajText)
        iLongestMajText = iSize;
    }
    else if (iSize > iLongestMinText)
      iLongestMinText = iSize;
  }

  WinReleasePS(hps);

  // The margin is added to a found width only, so that 0 still means "no tab of this kind" and
  // skips the message below.
  if (iLongestMajText)
    iLongestMajText += TAB_MARGIN;
  if (iLongestMinText)
    iLongestMinText += TAB_MARGIN;

  if (iLongestMajText)
  {
    fSuccess = WinSendMsg(hwndNB, BKM_SETDIMENSIONS, MPFROM2SHORT(iLongestMajText, lTabHeight),
                          MPFROMSHORT(BKA_MAJORTAB)) != 0;
    if (!fSuccess)
      Msg("BKM_SETDIMENSIONS(MAJOR) RC(%X)", (unsigned)ErrorFor(hwndNB));
  }

  if (fSuccess && iLongestMinText)
  {
    fSuccess = WinSendMsg(hwndNB, BKM_SETDIMENSIONS, MPFROM2SHORT(iLongestMinText, lTabHeight),
                          MPFROMSHORT(BKA_MINORTAB)) != 0;
    if (!fSuccess)
      Msg("BKM_SETDIMENSIONS(MINOR) RC(%X)", (unsigned)ErrorFor(hwndNB));
  }

  return fSuccess;
}

LONG GetStringSize(HPS hps, HWND hwndNB, PCSZ szString)
{
  POINTL aptl[TXTBOX_COUNT];

  if (!GpiQueryTextBox(hps, (LONG)std::strlen(szString), (PCH)szString, TXTBOX_COUNT, aptl))
  {
    Msg("GetStringSize GpiQueryTextBox RC(%X)", (unsigned)ErrorFor(hwndNB));
    return 0;
  }

  // The concatenation point is where a following string would start, so its x is the advance width
  // of the text.
  return aptl[TXTBOX_CONCAT].x;
}
