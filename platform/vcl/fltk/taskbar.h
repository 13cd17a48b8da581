// The program's window as the desktop's taskbar lists it.
#pragma once

#include <FL/Fl_Window.H>

namespace vcl::fltk {

// The toolkit leaves a window without frame out of the taskbar; this puts a shown window back.
void ShowInTaskbar(Fl_Window& window);

}  // namespace vcl::fltk
