/*
 * Ties framework controls to toolkit widgets. Each ControlPeer records its widget in a
 * widget-to-peer map, inserts the widget into its parent's child group, places it relative to the
 * window, and mirrors the control's visibility, enabled state and hint. Changed applies each later
 * change, lets the subclass react in Update, then redraws and flushes. FocusedControl walks up
 * from the focused widget through the map to find its control, and ReportFocus tells the framework
 * each time that focus moves. RouteMouse turns presses and releases into framework mouse calls,
 * with coordinates local to the control.
 */
#include "peer.h"

#include "cp1254.h"
#include "fonts.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <unordered_map>

namespace vcl::fltk {

Fl_Color ToFlColor(TColor color) {
    const TColor rgb = ColorToRGB(color);
    // The low byte is red, the next green, the next blue: 0x0000FF80 gives red 0x80, green 0xFF
    // and blue 0.
    return fl_rgb_color(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

std::string Display(const std::string& text) { return Cp1254ToUtf8(text); }

Fl_Font FontOf(const TFont& font) { return FontFor(font.Name, (font.Style & fsBold) != 0); }

int SizeOf(const TFont& font) { return PixelSize(font.Size); }

void UseFont(const TFont& font) {
    fl_font(FontOf(font), SizeOf(font));
    fl_color(ToFlColor(font.Color));
}

// The control keeps its peer untyped, and the pointer is cast back without a check.
ControlPeer* PeerOf(const TControl& control) { return static_cast<ControlPeer*>(control.Peer()); }

namespace {

// The peers by their widgets, to find the control that holds the focused widget.
std::unordered_map<const Fl_Widget*, ControlPeer*>& PeersByWidget() {
    static std::unordered_map<const Fl_Widget*, ControlPeer*> peers;
    return peers;
}

}  // namespace

TWinControl* FocusedControl() {
    // Walking up the parents finds the control that owns the nearest registered ancestor when
    // focus is on an inner widget.
    for (const Fl_Widget* w = Fl::focus(); w != nullptr; w = w->parent()) {
        auto found = PeersByWidget().find(w);
        // The first registered widget decides the result: if its control is not a TWinControl,
        // null is returned without looking further up.
        if (found != PeersByWidget().end()) return dynamic_cast<TWinControl*>(&found->second->Control());
    }
    return nullptr;
}

void ReportFocus() {
    static const Fl_Widget* reported = nullptr;  // only compared, never followed
    const Fl_Widget* focus = Fl::focus();
    // The same focus as last time reports nothing, so each move is reported once. A move to a
    // widget that has no control is recorded but not reported.
    if (focus == reported) return;
    reported = focus;
    if (TWinControl* control = FocusedControl()) Input::FocusMoved(*control);
}

ControlPeer::ControlPeer(TControl& control, Fl_Widget* widget) : control_(control), widget_(widget) {
    PeersByWidget()[widget_] = this;
    if (TWinControl* parent = control.Parent()) {
        // The parent's peer must exist already, so a parent's peer is made before its children's.
        Fl_Group* group = PeerOf(*parent)->Children();
        // Windowed controls lie above every picture and label of their parent.
        int at = group->children();
        // A non-windowed control goes after the other non-windowed siblings that have peers. With
        // a label and an image already placed, a new label goes at index 2, before the windowed
        // controls.
        if (dynamic_cast<TWinControl*>(&control) == nullptr) {
            at = 0;
            for (int i = 0; i < parent->ControlCount(); ++i) {
                TControl* sibling = parent->Controls(i);
                if (sibling != &control && sibling->Peer() != nullptr && dynamic_cast<TWinControl*>(sibling) == nullptr)
                    ++at;
            }
        }
        group->insert(*widget_, at);
    }
    // This virtual call reaches ControlPeer::Place, not a subclass's version.
    Place();
    if (!control.Visible()) widget_->hide();
    if (!control.Enabled()) widget_->deactivate();
    ShowHint();
}

ControlPeer::~ControlPeer() {
    // Taken out of the map before deletion, so FocusedControl never finds the peer of a deleted
    // widget.
    PeersByWidget().erase(widget_);
    if (Fl_Group* parent = widget_->parent()) parent->remove(widget_);
    delete widget_;
}

// Sums Left and Top over the control and each ancestor below the form. An edit at (5, 6) in a
// panel at (10, 20) on a form lands at (15, 26).
void ControlPeer::PlaceInWindow(const TControl& control, int& x, int& y) {
    x = 0;
    y = 0;
    for (const TControl* c = &control; c->Parent() != nullptr; c = c->Parent()) {
        x += c->Left();
        y += c->Top();
    }
}

void ControlPeer::Place() {
    int x = control_.Left(), y = control_.Top();  // a form's place is on the desktop
    if (control_.Parent() != nullptr) PlaceInWindow(control_, x, y);
    widget_->resize(x, y, control_.Width(), control_.Height());
}

void ControlPeer::ShowHint() {
    // copy_tooltip keeps its own copy, because the converted string ends with this statement.
    if (control_.ShowHint() && !control_.Hint().empty())
        widget_->copy_tooltip(Display(control_.Hint()).c_str());
    else
        widget_->tooltip(nullptr);
}

void ControlPeer::Changed(Change what) {
    switch (what) {
    case Change::Bounds:
        Place();
        break;
    case Change::Visible:
        if (control_.Visible())
            widget_->show();
        else
            widget_->hide();
        break;
    case Change::Enabled:
        if (control_.Enabled())
            widget_->activate();
        else
            widget_->deactivate();
        break;
    case Change::Hint:
        ShowHint();
        break;
    default:
        break;
    }
    // Runs after the common handling, so the subclass sees the new bounds, visibility and state.
    Update(what);
    // What the widget uncovers or leaves belongs to the parent's drawing.
    if (what == Change::Bounds || what == Change::Visible) {
        if (Fl_Group* parent = widget_->parent()) parent->redraw();
    }
    widget_->redraw();
    // Drawn at once, as a native control draws a changed state, so that a handler that runs for
    // long (the save) shows its progress; the flush draws damaged windows and takes no input.
    Fl::flush();
}

namespace {

TMouseButton ButtonOf(int button) {
    switch (button) {
    // The left button and any other button map to mbLeft.
    case FL_RIGHT_MOUSE:
        return mbRight;
    case FL_MIDDLE_MOUSE:
        return mbMiddle;
    default:
        return mbLeft;
    }
}

TShiftState ShiftOf(int state) {
    TShiftState shift = 0;
    if (state & FL_SHIFT) shift |= ssShift;
    if (state & FL_ALT) shift |= ssAlt;
    if (state & FL_CTRL) shift |= ssCtrl;
    if (state & FL_BUTTON1) shift |= ssLeft;
    if (state & FL_BUTTON3) shift |= ssRight;
    if (state & FL_BUTTON2) shift |= ssMiddle;
    return shift;
}

}  // namespace

ContainerWidget::ContainerWidget(TControl& control) : Fl_Group(0, 0, 0, 0), control_(control) {
    // end() keeps later widgets from joining this group on their own, and resizable(nullptr)
    // leaves children where Place puts them when the group is resized.
    end();
    resizable(nullptr);
    clip_children(1);
}

void ContainerWidget::draw() {
    // When only children are damaged, the face is not repainted.
    if (damage() & ~FL_DAMAGE_CHILD) DrawFace();
    draw_children();
}

int ContainerWidget::handle(int event) {
    // Children get each event first; only events they leave reach the control's mouse routing.
    if (Fl_Group::handle(event)) return 1;
    return RouteMouse(control_, event) ? 1 : 0;
}

bool RouteMouse(TControl& control, int event) {
    int x, y;
    ControlPeer::PlaceInWindow(control, x, y);
    // Event coordinates are relative to the window. A click at (40, 50) on a control placed at
    // (15, 26) reports (25, 24).
    x = Fl::event_x() - x;
    y = Fl::event_y() - y;
    switch (event) {
    case FL_PUSH:
        Input::MouseDown(control, ButtonOf(Fl::event_button()), ShiftOf(Fl::event_state()), x, y);
        return true;
    case FL_RELEASE:
        // The release reports the buttons still held besides the one let go.
        Input::MouseUp(control, ButtonOf(Fl::event_button()), ShiftOf(Fl::event_state()), x, y);
        return true;
    case FL_DRAG:
    case FL_ENTER:
    case FL_LEAVE:
    case FL_MOVE:
        // Claimed without a report, so the toolkit keeps pointer events with this widget between
        // press and release.
        return true;
    default:
        return false;
    }
}

}  // namespace vcl::fltk
