// Giving the keyboard focus back to a widget once a box or a list that had it is gone.
#pragma once

#include <FL/Fl_Widget.H>

namespace vcl::fltk {

// The widget takes the toolkit's focus and its window the display's, so that typing goes there
// also where no window manager hands the focus on.
void GiveFocus(Fl_Widget& widget);

}  // namespace vcl::fltk
