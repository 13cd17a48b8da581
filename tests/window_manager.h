// What a window manager does with the program's windows: it takes the keyboard for its own keys
// (Alt+F4), and sends the close request of the window protocols when the user closes a window.
#pragma once

#include <string>

// Whether a window manager could take the keyboard now, that is no client holds it; on the
// display of DISPLAY.
bool KeyboardFree();

// Sends the close request to the window (its id as xdotool prints it); whether it went out.
bool RequestClose(const std::string& window);
