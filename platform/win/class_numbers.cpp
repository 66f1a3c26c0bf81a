// The class numbers of win/classes.h are the API header's WC_* constants: read here as
// the numbers the resource compiler sees, so that the build fails if the two part.
#define RC_INVOKED
#include <os2.h>

#include "win/classes.h"

namespace pm {

static_assert(WC_FRAME == kFrameAtom);
static_assert(WC_COMBOBOX == kComboBoxAtom);
static_assert(WC_BUTTON == kButtonAtom);
static_assert(WC_MENU == kMenuAtom);
static_assert(WC_STATIC == kStaticAtom);
static_assert(WC_ENTRYFIELD == kEntryFieldAtom);
static_assert(WC_LISTBOX == kListBoxAtom);
static_assert(WC_TITLEBAR == kTitleBarAtom);
static_assert(WC_MLE == kMleAtom);
static_assert(WC_SPINBUTTON == kSpinButtonAtom);
static_assert(WC_CONTAINER == kContainerAtom);
static_assert(WC_SLIDER == kSliderAtom);
static_assert(WC_VALUESET == kValueSetAtom);
static_assert(WC_NOTEBOOK == kNotebookAtom);

}  // namespace pm
