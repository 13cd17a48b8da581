#include "taskbar.h"

#include <FL/x.H>

#include <algorithm>
#include <memory>
#include <vector>

namespace vcl::fltk {
namespace {

constexpr long kRemove = 0;       // the window manager's action that drops a state
constexpr long kApplication = 1;  // the request comes from the program itself

struct XFreeDeleter {
    void operator()(unsigned char* data) const { XFree(data); }
};

// The window's states as the property holds them.
std::vector<Atom> States(Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(fl_display, window, property, 0, 64, False, XA_ATOM, &type, &format, &count, &left,
                           &data) != Success)
        return {};
    const std::unique_ptr<unsigned char, XFreeDeleter> held(data);
    if (type != XA_ATOM || format != 32 || data == nullptr) return {};
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    return {atoms, atoms + count};
}

}  // namespace

void ShowInTaskbar(Fl_Window& window) {
    const Window xid = fl_xid(&window);
    if (xid == 0) return;
    const Atom state = XInternAtom(fl_display, "_NET_WM_STATE", False);
    const Atom skip = XInternAtom(fl_display, "_NET_WM_STATE_SKIP_TASKBAR", False);
    // What a window manager reads when it takes the window on.
    std::vector<Atom> states = States(xid, state);
    states.erase(std::remove(states.begin(), states.end(), skip), states.end());
    XChangeProperty(fl_display, xid, state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(states.data()), static_cast<int>(states.size()));
    // And the request to one that has already taken it on.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = xid;
    event.xclient.message_type = state;
    event.xclient.format = 32;
    event.xclient.data.l[0] = kRemove;
    event.xclient.data.l[1] = static_cast<long>(skip);
    event.xclient.data.l[3] = kApplication;
    XSendEvent(fl_display, RootWindow(fl_display, fl_screen), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
    XFlush(fl_display);
}

}  // namespace vcl::fltk
