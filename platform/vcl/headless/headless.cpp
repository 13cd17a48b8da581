/*
 * Runs the framework with no screen: each peer ignores changes, the event loop runs queued actions
 * one per turn, and boxes are recorded and answered IDOK. The mouse is simulated in form client
 * coordinates: PressAt finds the topmost control, turns the point into that control's own
 * coordinates and reports the press through Input. It also remembers the form and point, so a
 * later Release or ReleaseOutside can replay there, and ReleaseAt either ends a move begun by
 * BeginMove or gives the release to the captured control.
 */
#include "vcl/headless.h"

namespace vcl {

namespace {

class HeadlessPeer : public Peer {
public:
    void Changed(Change) override {}
};

// The control's top-left corner in its form's client coordinates.
void OriginInForm(const TControl& control, int& x, int& y) {
    x = 0;
    y = 0;
    // The loop stops at the control without a parent, so the form's own Left and Top are never
    // added: an edit at 10,5 in a panel at 20,30 gives 30,35.
    for (const TControl* c = &control; c->Parent() != nullptr; c = c->Parent()) {
        x += c->Left();
        y += c->Top();
    }
}

// The point is in the parent's client coordinates; the right and bottom edges are outside, so Left
// 10 and Width 20 cover x from 10 to 29.
bool Contains(const TControl& control, int x, int y) {
    return x >= control.Left() && x < control.Left() + control.Width() && y >= control.Top() &&
           y < control.Top() + control.Height();
}

// Windowed controls lie above graphic ones; within each sort the later sibling lies on top.
TControl* ChildAt(TWinControl& parent, int x, int y) {
    for (bool windowed : {true, false})
        for (int i = parent.ControlCount() - 1; i >= 0; --i) {
            TControl* child = parent.Controls(i);
            bool isWindowed = dynamic_cast<TWinControl*>(child) != nullptr;
            if (isWindowed != windowed || !child->Visible() || !Contains(*child, x, y)) continue;
            if (auto* window = dynamic_cast<TWinControl*>(child)) {
                // Windowed children are searched first and the search goes down into them with the
                // point shifted to their own coordinates; the child itself is hit when none of its
                // children is.
                TControl* inner = ChildAt(*window, x - child->Left(), y - child->Top());
                return inner != nullptr ? inner : child;
            }
            return child;
        }
    return nullptr;
}

}  // namespace

std::unique_ptr<Peer> HeadlessBackend::Realize(TControl&) {
    return std::make_unique<HeadlessPeer>();
}

bool HeadlessBackend::ProcessEvent() {
    if (actions_.empty()) return false;
    std::function<void()> action = std::move(actions_.front());
    actions_.pop_front();
    action();
    return true;
}

int HeadlessBackend::ShowBox(const Box& box) {
    boxes_.push_back(box);
    if (OnBox) OnBox(box);
    return IDOK;
}

void HeadlessBackend::ReleaseCapture() {}

void HeadlessBackend::BeginMove(TForm& form) {
    moving_ = &form;
}

TRect HeadlessBackend::DesktopRect() const {
    return {0, 0, 1024, 768};
}

void HeadlessBackend::Queue(std::function<void()> action) {
    actions_.push_back(std::move(action));
}

TControl* HeadlessBackend::ControlAt(TForm& form, int x, int y) {
    if (x < 0 || y < 0 || x >= form.Width() || y >= form.Height()) return nullptr;
    TControl* control = ChildAt(form, x, y);
    return control != nullptr ? control : &form;
}

void HeadlessBackend::PressAt(TForm& form, int x, int y, TMouseButton button) {
    pressForm_ = &form;
    pressX_ = x;
    pressY_ = y;
    TControl* target = ControlAt(form, x, y);
    if (target == nullptr) return;
    int originX, originY;
    OriginInForm(*target, originX, originY);
    Input::MouseDown(*target, button, 0, x - originX, y - originY);
}

void HeadlessBackend::ReleaseAt(TForm& form, int x, int y, TMouseButton button) {
    if (moving_ != nullptr) {
        TForm& moved = *moving_;
        moving_ = nullptr;
        // The form moves by the distance from the press point: a press at 50,10 and a release at
        // 80,25 move it 30 right and 15 down, and no MouseUp is reported.
        Input::FormMoved(moved, moved.Left() + x - pressX_, moved.Top() + y - pressY_);
        return;
    }
    TControl* target = Input::Captured();
    // Only the control holding the mouse hears the release, even when the point lies outside it.
    if (target == nullptr || target->ParentForm() != &form) return;
    int originX, originY;
    OriginInForm(*target, originX, originY);
    Input::MouseUp(*target, button, 0, x - originX, y - originY);
}

void HeadlessBackend::Press(TControl& control, TMouseButton button) {
    TForm* form = control.ParentForm();
    if (form == nullptr) return;
    int x, y;
    OriginInForm(control, x, y);
    // The centre is found with integer halves: a 75 x 25 control at 8,8 is pressed at 45,20.
    PressAt(*form, x + control.Width() / 2, y + control.Height() / 2, button);
}

void HeadlessBackend::Release(TMouseButton button) {
    if (pressForm_ != nullptr) ReleaseAt(*pressForm_, pressX_, pressY_, button);
}

void HeadlessBackend::ReleaseOutside(TMouseButton button) {
    TControl* target = Input::Captured();
    if (pressForm_ == nullptr || target == nullptr) return;
    int x, y;
    OriginInForm(*target, x, y);
    // Five pixels past the bottom-right corner, so the release falls outside the captured control.
    ReleaseAt(*pressForm_, x + target->Width() + 5, y + target->Height() + 5, button);
}

}  // namespace vcl
