// Starting and ending a session: the one place that knows every layer and wires them
// together (the settings, the backend, the scale, the classes, the accessibility bridge).
#pragma once

namespace pm {

// Reads the harness settings for a new session, dropping what an earlier failed start
// left; false with the reason on standard error when a setting is malformed.
bool ReadSettings();
// Opens the display the settings ask for and loads the default font; false, with the
// reason on standard error, when either cannot be had.
bool OpenDisplay();
// Brings the window system up on the open display: the desktop and the predefined classes.
void StartSystem();
// Takes the system down for good (WinTerminate).
void StopSystem();

}  // namespace pm
