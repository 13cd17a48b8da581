// What a window manager does with the program's windows: it takes the keyboard for its own keys
// (Alt+F4), sends the close request of the window protocols when the user closes a window, and
// gives the keyboard focus to another window when the user switches to it (Alt+Tab).
#pragma once

#include <memory>
#include <string>

// Whether a window manager could take the keyboard now, that is no client holds it; on the
// display of DISPLAY.
bool KeyboardFree();

// Another client's grab of the keyboard, as a window manager takes it for its own keys, held while
// the object lives.
class KeyboardGrab {
public:
    KeyboardGrab();
    ~KeyboardGrab();
    KeyboardGrab(const KeyboardGrab&) = delete;
    KeyboardGrab& operator=(const KeyboardGrab&) = delete;

    bool Held() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Sends the close request to the window (its id as xdotool prints it); whether it went out.
bool RequestClose(const std::string& window);

// Another program's window, which the window manager gives the keyboard focus when the user
// switches to it. The user's switch is taken to come when the window is made: the program may
// have had newer events by the time the focus moves.
class OtherWindow {
public:
    OtherWindow();
    ~OtherWindow();
    OtherWindow(const OtherWindow&) = delete;
    OtherWindow& operator=(const OtherWindow&) = delete;

    // Gives it the keyboard focus as of its making; whether the display did.
    bool TakeFocus();
    bool HasFocus() const;
    // Whether a window manager has taken the window on: set its state.
    bool Managed() const;
    // Its id as xdotool prints it.
    std::string Id() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};
