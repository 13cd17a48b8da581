// What every control's peer shares: its toolkit widget in the parent's group, in the stacking
// order of the framework, and the mouse reported back in the framework's order.
#pragma once

#include "vcl/backend.h"

#include <FL/Enumerations.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Widget.H>

#include <string>

namespace vcl::fltk {

Fl_Color ToFlColor(TColor color);

// The control's text for the toolkit, in UTF-8.
std::string Display(const std::string& text);

// Sets the current drawing font from a framework font.
void UseFont(const TFont& font);
Fl_Font FontOf(const TFont& font);
int SizeOf(const TFont& font);

class ControlPeer : public Peer {
public:
    // Takes the widget (made with no current group) and puts it into the parent's group.
    ControlPeer(TControl& control, Fl_Widget* widget);
    ~ControlPeer() override;
    ControlPeer(const ControlPeer&) = delete;
    ControlPeer& operator=(const ControlPeer&) = delete;

    void Changed(Change what) override;
    // A key pressed while the control has the focus, before its widget sees it; true if taken.
    virtual bool Key() { return false; }

    // The group that holds the widgets of the control's children.
    virtual Fl_Group* Children() { return nullptr; }

    TControl& Control() const { return control_; }
    Fl_Widget& Widget() const { return *widget_; }

    // The control's place in the window: its Left and Top added up over its parents.
    static void PlaceInWindow(const TControl& control, int& x, int& y);

protected:
    // What a kind of control adds to the common changes; called after them.
    virtual void Update(Change) {}
    // Moves and sizes the widget to the control's bounds.
    virtual void Place();

private:
    void ShowHint();

    TControl& control_;
    Fl_Widget* widget_;
};

// A control whose widget holds its children's widgets.
class GroupPeer : public ControlPeer {
public:
    GroupPeer(TControl& control, Fl_Group* group) : ControlPeer(control, group), group_(group) {}
    Fl_Group* Children() override { return group_; }

private:
    Fl_Group* group_;
};

// The widget of a control that holds others: its own face under its children, who are clipped
// to it, and the mouse reported where no child takes it.
class ContainerWidget : public Fl_Group {
public:
    explicit ContainerWidget(TControl& control);

    void draw() override;
    int handle(int event) override;

protected:
    virtual void DrawFace() = 0;

private:
    TControl& control_;
};

// The peer of a control, or nullptr while it has none.
ControlPeer* PeerOf(const TControl& control);

// The control whose widget holds the keyboard focus, or nullptr.
TWinControl* FocusedControl();

// Whether the key at hand is Tab or Shift+Tab, the keys that move the focus.
bool IsTab();

// Whether the key at hand is Return or the keypad's Enter.
bool IsEnter();

// A key for the focused control, before its widget has it: Tab and Shift+Tab move the focus to
// the next and the previous tab stop of the form, other keys go to the control's peer. True
// when the key was taken.
bool TakeKey(int event);

// Tells the framework when the keyboard focus has moved to another control, whether the user
// clicked, tabbed or the program set it.
void ReportFocus();

// Reports a mouse event on the control to the framework; true when the event was one.
bool RouteMouse(TControl& control, int event);

// The same for a toolkit widget that works the mouse itself (handle() is its own handling):
// the framework hears of a press before the widget and of a release after it.
template <class Handle>
int RouteMouseAround(TControl& control, int event, Handle handle) {
    if (event == FL_PUSH) {
        RouteMouse(control, event);
        return handle() | 1;
    }
    if (event == FL_RELEASE) {
        const int taken = handle();
        RouteMouse(control, event);
        return taken | 1;
    }
    return handle() | (RouteMouse(control, event) ? 1 : 0);
}

}  // namespace vcl::fltk
