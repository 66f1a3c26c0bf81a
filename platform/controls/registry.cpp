/*
 * Registers the window class of each control in one call.
 */
#include "controls/controls.h"

namespace pm {

void RegisterControlClasses() {
  RegisterButtonClass();
  RegisterStaticClass();
  RegisterListBoxClass();
  RegisterComboBoxClass();
  // Can precede the entry field class, which it needs only when a spin button is created.
  RegisterSpinButtonClass();
  RegisterSliderClass();
  RegisterValueSetClass();
  RegisterContainerClass();
  RegisterEntryFieldClass();
  RegisterMleClass();
  RegisterNotebookClass();
}

}  // namespace pm
