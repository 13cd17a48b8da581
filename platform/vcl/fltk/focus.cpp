#include "focus.h"

#include <FL/Fl.H>
#include <FL/x.H>

#include <string>

namespace vcl::fltk {
namespace {

// The number of the request that gave back the keyboard of the program's last grab: the focus
// events of that grab carry smaller ones.
unsigned long ownGrabEnd = 0;

// Whether a window manager runs on the program's screen: it holds the screen's manager selection.
bool WindowManagerRuns() {
    const std::string selection = "WM_S" + std::to_string(fl_screen);
    return XGetSelectionOwner(fl_display, XInternAtom(fl_display, selection.c_str(), False)) != None;
}

}  // namespace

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

void GrabEvents(Fl_Window& popup) {
    // The toolkit's grab takes the keyboard too, which goes back at once.
    Fl::grab(popup);
    ownGrabEnd = NextRequest(fl_display);
    XUngrabKeyboard(fl_display, fl_event_time);
    // A window manager wants the pointer for its switch key, and moves the keyboard away on a
    // press in another window, which closes the pop-up: where one runs, the pointer stays free.
    if (WindowManagerRuns()) XUngrabPointer(fl_display, fl_event_time);
}

bool LostKeyboard(int event) {
    if (event != FL_UNFOCUS || fl_xevent == nullptr || fl_xevent->type != FocusOut) return false;
    const XFocusChangeEvent& change = fl_xevent->xfocus;
    if (change.detail == NotifyInferior || change.detail == NotifyPointer) return false;
    return change.mode == NotifyNormal || change.mode == NotifyWhileGrabbed ||
           (change.mode == NotifyGrab && change.serial >= ownGrabEnd);
}

}  // namespace vcl::fltk
