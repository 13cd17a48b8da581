#include "focus.h"

#include <FL/Fl.H>
#include <FL/x.H>

namespace vcl::fltk {

void TakeKeyboard(Fl_Window& window, unsigned long time) {
    // The display refuses the focus to a window that is not mapped.
    if (!window.shown() || !window.visible()) return;
    // A request older than the last change of the focus is dropped, so that a late one cannot
    // take the keyboard from where the user has moved it since.
    XSetInputFocus(fl_display, fl_xid(&window), RevertToParent, time);
    // Sent now, with the closing of what had the focus, before the next key can come.
    XFlush(fl_display);
}

unsigned long EventTime() { return fl_event_time; }

void GiveFocus(Fl_Widget& widget) {
    widget.take_focus();
    if (Fl_Window* window = widget.top_window()) TakeKeyboard(*window, fl_event_time);
}

bool LostKeyboard(int event) {
    if (event != FL_UNFOCUS || fl_xevent == nullptr || fl_xevent->type != FocusOut) return false;
    const XFocusChangeEvent& change = fl_xevent->xfocus;
    return (change.mode == NotifyNormal || change.mode == NotifyWhileGrabbed) && change.detail != NotifyInferior &&
           change.detail != NotifyPointer;
}

}  // namespace vcl::fltk
