/* nbpage.cpp - the page table: one row per page, in insertion order. */
#include "folvex.h"
#include "notebook.h"
#include "pages.h"

const NBPAGE nbpage[PAGE_COUNT] =
{
  { wpPage1,  "Page 1",  "Page ~1",  DLG_PAGE1,  EF_PAGE1,  FALSE, BKA_MAJOR },
  { NULL,     "Page 2",  "Page ~2",  0,          0,         TRUE,  BKA_MAJOR },
  { wpPage2A, "Page 2A", "Page 2~A", DLG_PAGE2A, EF_PAGE2A, FALSE, BKA_MINOR },
  { wpPage2B, "Page 2B", "Page 2~B", DLG_PAGE2B, EF_PAGE2B, FALSE, BKA_MINOR },
  { wpPage3,  "Page 3",  "Page ~3",  DLG_PAGE3,  EF_PAGE3,  FALSE, BKA_MAJOR }
};
