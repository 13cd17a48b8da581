#include "taskbar.h"

// The toolkit's record of a window's X window, to make that window ourselves.
#define FL_INTERNALS
#include <FL/x.H>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace vcl::fltk {
namespace {

// The events the toolkit takes on its top-level windows.
constexpr long kEvents = ExposureMask | StructureNotifyMask | KeyPressMask | KeyReleaseMask | KeymapStateMask |
                         FocusChangeMask | ButtonPressMask | ButtonReleaseMask | EnterWindowMask | LeaveWindowMask |
                         PropertyChangeMask | PointerMotionMask;
constexpr long kDropVersion = 4;  // the drag-and-drop protocol's version the toolkit speaks

void SetCardinal(Window xid, const char* name, Atom type, long value) {
    XChangeProperty(fl_display, xid, XInternAtom(fl_display, name, False), type, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&value), 1);
}

// The class the desktop groups the program's windows by: the name, and the name capitalised.
void SetClass(Window xid, const char* name) {
    std::string instance = name, kind = name;
    const auto upper = [](char& c) { c = static_cast<char>(std::toupper(static_cast<unsigned char>(c))); };
    if (!kind.empty()) upper(kind[0]);
    // As "XTerm" for "xterm".
    if (kind.size() > 1 && kind[0] == 'X') upper(kind[1]);
    XClassHint hint{instance.data(), kind.data()};
    XSetClassHint(fl_display, xid, &hint);
}

}  // namespace

void MakeListedWindow(Fl_Window& window) {
    fl_open_display();
    XSetWindowAttributes attributes{};
    attributes.event_mask = kEvents;
    attributes.colormap = fl_colormap;
    attributes.border_pixel = 0;
    attributes.bit_gravity = ForgetGravity;
    const Window xid = XCreateWindow(fl_display, RootWindow(fl_display, fl_screen), window.x(), window.y(),
                                     static_cast<unsigned>(std::max(window.w(), 1)),
                                     static_cast<unsigned>(std::max(window.h(), 1)), 0, fl_visual->depth, InputOutput,
                                     fl_visual->visual, CWBorderPixel | CWColormap | CWEventMask | CWBitGravity,
                                     &attributes);
    Fl_X* made = Fl_X::set_xid(&window, xid);
    // What the toolkit tells the window manager: machine and locale, process, title, the close
    // request, size, place and frame, class, drops, input and icon.
    XSetWMProperties(fl_display, xid, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr);
    SetCardinal(xid, "_NET_WM_PID", XA_CARDINAL, getpid());
    window.label(window.label(), window.iconlabel());
    Atom close = XInternAtom(fl_display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(fl_display, xid, &close, 1);
    made->sendxjunk();
    SetClass(xid, window.xclass());
    SetCardinal(xid, "XdndAware", XA_ATOM, kDropVersion);
    XWMHints hints{};
    hints.flags = InputHint;
    hints.input = True;
    XSetWMHints(fl_display, xid, &hints);
    made->set_icons();
}

}  // namespace vcl::fltk
