#include "window_manager.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <memory>

namespace {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

}  // namespace

bool KeyboardFree() {
    const DisplayPtr display(XOpenDisplay(nullptr));
    if (display == nullptr) return false;
    const int grabbed = XGrabKeyboard(display.get(), DefaultRootWindow(display.get()), False, GrabModeAsync,
                                      GrabModeAsync, CurrentTime);
    if (grabbed == GrabSuccess) XUngrabKeyboard(display.get(), CurrentTime);
    XSync(display.get(), False);
    return grabbed == GrabSuccess;
}

bool RequestClose(const std::string& window) {
    const DisplayPtr display(XOpenDisplay(nullptr));
    if (display == nullptr) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = std::strtoul(window.c_str(), nullptr, 10);
    event.xclient.message_type = XInternAtom(display.get(), "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display.get(), "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(display.get(), event.xclient.window, False, NoEventMask, &event) != 0;
    XSync(display.get(), False);
    return sent;
}
