// The predefined control classes. Each control registers its class here.
#pragma once

namespace pm {

// Registers every predefined control class (called once by WinInitialize).
void RegisterControlClasses();

// One per control file.
void RegisterButtonClass();
void RegisterStaticClass();
void RegisterEntryFieldClass();
void RegisterMleClass();
void RegisterListBoxClass();
void RegisterComboBoxClass();
void RegisterSpinButtonClass();
void RegisterSliderClass();
void RegisterValueSetClass();
void RegisterContainerClass();
void RegisterNotebookClass();

}  // namespace pm
