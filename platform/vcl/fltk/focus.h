// The keyboard focus for a window or widget that the user's action brought up or back: the
// toolkit's, and the display's, so that typing goes there also where no window manager hands the
// focus on.
#pragma once

#include <FL/Fl_Widget.H>
#include <FL/Fl_Window.H>

namespace vcl::fltk {

// The shown window takes the display's focus as of the X server time of the user's action that
// led here (0 where there was none: the time of the request).
void TakeKeyboard(Fl_Window& window, unsigned long time);

// The X server time of the event at hand; 0 where there is none.
unsigned long EventTime();

// A top-level window that takes the display's keyboard when it is first drawn after it was shown,
// so on the screen then, as of the user's action that showed it.
template <class Base>
class KeyboardWindow : public Base {
public:
    using Base::Base;

    void show() override {
        time_ = EventTime();
        Base::show();
    }
    void hide() override {
        drawn_ = false;
        Base::hide();
    }
    void draw() override {
        if (!drawn_) TakeKeyboard(*this, time_);
        drawn_ = true;
        Base::draw();
    }

private:
    unsigned long time_ = 0;
    bool drawn_ = false;
};

// The widget takes the toolkit's focus and its window the display's, as of the event at hand.
void GiveFocus(Fl_Widget& widget);

// The pop-up window gets the program's events, as the toolkit's grab routes them. The display's
// keyboard stays with the window that has it, so that the window manager's keys (Alt+F4, Alt+Tab)
// work as ever; the pop-up holds the display's pointer, to hear of presses in other programs'
// windows, only where no window manager runs. Where one runs, PressedElsewhere tells of them.
void GrabEvents(Fl_Window& popup);

// Ends what GrabEvents began: the pop-up's grab, where it still has it, and the hearing of presses.
void ReleaseEvents(Fl_Window& popup);

// Whether the system event at hand (an XEvent), while a pop-up has the program's events but not
// the display's pointer, is the press of a mouse button in none of the program's windows: in
// another program's, in one of the window manager's own (its taskbar) or on the bare desktop.
// The toolkit hears of none of these, and the keyboard may stay where it is.
bool PressedElsewhere(void* event);

// Whether the event at hand tells that the display's keyboard focus has left the window: for
// another window, or for another client's grab (a window manager's, for its switch key), not for
// the program's own.
bool LostKeyboard(int event);

}  // namespace vcl::fltk
