#include "focus.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

namespace vcl::fltk {

void GiveFocus(Fl_Widget& widget) {
    widget.take_focus();
    Fl_Window* window = widget.top_window();
    // The display refuses the focus to a window that is not mapped.
    if (window == nullptr || !window->shown() || !window->visible()) return;
    XSetInputFocus(fl_display, fl_xid(window), RevertToParent, CurrentTime);
    // Sent now, with the closing of what had the focus, before the next key can come.
    XFlush(fl_display);
}

}  // namespace vcl::fltk
