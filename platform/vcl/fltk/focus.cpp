#include "focus.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/extensions/XInput2.h>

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

// The input extension's major opcode, where the display speaks version 2.1 of it or later, from
// which on the raw events come whatever grab another client holds; -1 elsewhere.
int RawEventsOpcode() {
    static const int opcode = [] {
        int major = 0, event = 0, error = 0;
        if (!XQueryExtension(fl_display, "XInputExtension", &major, &event, &error)) return -1;
        int version = 2, revision = 2;
        if (XIQueryVersion(fl_display, &version, &revision) != Success || (version == 2 && revision < 1)) return -1;
        return major;
    }();
    return opcode;
}

// Whether the raw presses of the display's buttons come to the program: while a pop-up that leaves
// the pointer free has its events.
bool hearingPresses = false;

void HearPresses(bool hear) {
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    if (hear) XISetMask(bits, XI_RawButtonPress);
    XIEventMask mask{XIAllMasterDevices, sizeof bits, bits};
    XISelectEvents(fl_display, RootWindow(fl_display, fl_screen), &mask, 1);
    hearingPresses = hear;
}

// Whether the pointer lies in one of the program's windows, seen from the top of the stack down.
bool PointerInProgram() {
    Window root = None, child = None;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int buttons = 0;
    for (Window at = RootWindow(fl_display, fl_screen);
         XQueryPointer(fl_display, at, &root, &child, &rootX, &rootY, &x, &y, &buttons) && child != None; at = child)
        if (fl_find(child) != nullptr) return true;
    return false;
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
    if (!WindowManagerRuns()) return;
    XUngrabPointer(fl_display, fl_event_time);
    if (RawEventsOpcode() >= 0) HearPresses(true);
}

void ReleaseEvents(Fl_Window& popup) {
    if (Fl::grab() == &popup) Fl::grab(nullptr);
    if (hearingPresses) HearPresses(false);
}

bool PressedElsewhere(void* event) {
    XGenericEventCookie& cookie = static_cast<XEvent*>(event)->xcookie;
    if (!hearingPresses || cookie.type != GenericEvent || cookie.extension != RawEventsOpcode() ||
        cookie.evtype != XI_RawButtonPress || !XGetEventData(fl_display, &cookie))
        return false;
    // Buttons 4 to 7 are the wheel's notches, no presses.
    const int button = static_cast<const XIRawEvent*>(cookie.data)->detail;
    XFreeEventData(fl_display, &cookie);
    if (button >= 4 && button <= 7) return false;
    // A press in the program's own windows comes to the pop-up as well.
    return !PointerInProgram();
}

bool LostKeyboard(int event) {
    if (event != FL_UNFOCUS || fl_xevent == nullptr || fl_xevent->type != FocusOut) return false;
    const XFocusChangeEvent& change = fl_xevent->xfocus;
    if (change.detail == NotifyInferior || change.detail == NotifyPointer) return false;
    return change.mode == NotifyNormal || change.mode == NotifyWhileGrabbed ||
           (change.mode == NotifyGrab && change.serial >= ownGrabEnd);
}

}  // namespace vcl::fltk
