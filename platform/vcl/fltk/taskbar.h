// The program's window as the desktop's taskbar lists it.
#pragma once

#include <FL/Fl_Window.H>

namespace vcl::fltk {

// The toolkit marks a top-level window without frame skip-taskbar just before it maps it, and
// once mapped only the window manager may change that state. This makes the window's X window
// as the toolkit would, without that state, and leaves it unmapped: show() then maps it.
void MakeListedWindow(Fl_Window& window);

}  // namespace vcl::fltk
