/*
 * X11 helpers for tests that act as a window manager. Each function or object opens its own
 * connection to the display named by the environment, and DisplayPtr closes that connection on
 * scope exit. KeyboardFree probes with a grab that it releases at once, and KeyboardGrab holds a
 * grab for its lifetime. RequestClose sends the WM_DELETE_WINDOW client message. OtherWindow
 * creates a small mapped window and keeps the server time of its naming, so TakeFocus can set the
 * focus with that timestamp.
 */
#include "window_manager.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <memory>

namespace {

// unique_ptr never calls its deleter on null, so a failed XOpenDisplay is never closed.
struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

}  // namespace

bool KeyboardFree() {
    const DisplayPtr display(XOpenDisplay(nullptr));
    if (display == nullptr) return false;
    // The grab fails when another client already holds the keyboard.
    const int grabbed = XGrabKeyboard(display.get(), DefaultRootWindow(display.get()), False, GrabModeAsync,
                                      GrabModeAsync, CurrentTime);
    // Releases at once, so the probe itself leaves the keyboard free.
    if (grabbed == GrabSuccess) XUngrabKeyboard(display.get(), CurrentTime);
    XSync(display.get(), False);
    return grabbed == GrabSuccess;
}

// The grab ends as the connection closes.
struct KeyboardGrab::State {
    DisplayPtr display;
    // Stays false when the display could not be opened or the grab was refused.
    bool held = false;
};

KeyboardGrab::KeyboardGrab() : state_(std::make_unique<State>()) {
    state_->display.reset(XOpenDisplay(nullptr));
    Display* display = state_->display.get();
    if (display == nullptr) return;
    state_->held = XGrabKeyboard(display, DefaultRootWindow(display), False, GrabModeAsync, GrabModeAsync,
                                 CurrentTime) == GrabSuccess;
    XSync(display, False);
}

KeyboardGrab::~KeyboardGrab() = default;

bool KeyboardGrab::Held() const { return state_->held; }

bool RequestClose(const std::string& window) {
    const DisplayPtr display(XOpenDisplay(nullptr));
    if (display == nullptr) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    // Parses the id as decimal, the form Id writes; text that does not parse gives 0.
    event.xclient.window = std::strtoul(window.c_str(), nullptr, 10);
    event.xclient.message_type = XInternAtom(display.get(), "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display.get(), "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // A nonzero result means the request went out, not that the window closed.
    const bool sent = XSendEvent(display.get(), event.xclient.window, False, NoEventMask, &event) != 0;
    XSync(display.get(), False);
    return sent;
}

struct OtherWindow::State {
    DisplayPtr display;
    Window window = None;
    // Stays CurrentTime until a PropertyNotify supplies a server time.
    Time made = CurrentTime;
};

OtherWindow::OtherWindow() : state_(std::make_unique<State>()) {
    state_->display.reset(XOpenDisplay(nullptr));
    Display* display = state_->display.get();
    if (display == nullptr) return;
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
    XSelectInput(display, window, StructureNotifyMask | PropertyChangeMask);
    XMapWindow(display, window);
    // Its name, whose change brings the display's time.
    XStoreName(display, window, "other");
    bool mapped = false, named = false;
    // Blocks until both the MapNotify and the PropertyNotify from XStoreName have come for this
    // window.
    while (!mapped || !named) {
        XEvent event;
        XWindowEvent(display, window, StructureNotifyMask | PropertyChangeMask, &event);
        mapped = mapped || event.type == MapNotify;
        if (event.type == PropertyNotify) {
            state_->made = event.xproperty.time;
            named = true;
        }
    }
    // Set only after both events, so if the display failed to open the window stays None and every
    // member returns false.
    state_->window = window;
}

OtherWindow::~OtherWindow() = default;

bool OtherWindow::TakeFocus() {
    if (state_->window == None) return false;
    // The server ignores a focus request older than its last focus change, so a focus change after
    // the window was made leaves HasFocus false.
    XSetInputFocus(state_->display.get(), state_->window, RevertToPointerRoot, state_->made);
    return HasFocus();
}

bool OtherWindow::Managed() const {
    if (state_->window == None) return false;
    Display* display = state_->display.get();
    Atom type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, state_->window, XInternAtom(display, "WM_STATE", False), 0, 2, False, AnyPropertyType,
                       &type, &format, &count, &left, &data);
    if (data != nullptr) XFree(data);
    // A type of None means the WM_STATE property is absent.
    return type != None;
}

std::string OtherWindow::Id() const { return std::to_string(state_->window); }

bool OtherWindow::HasFocus() const {
    if (state_->window == None) return false;
    Window focus = None;
    int revert = 0;
    XGetInputFocus(state_->display.get(), &focus, &revert);
    return focus == state_->window;
}
