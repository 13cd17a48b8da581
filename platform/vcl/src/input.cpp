/*
 * Turns backend input into control state and events: mouse press and release with a single
 * capture, typed text for edits and combo boxes, chosen items, check box clicks, and focus and
 * form moves. Disabled controls ignore input, and handlers run under the error guard. The captured
 * pointer is shared state: MouseDown sets it, and MouseUp, Release and a control's destruction
 * clear it.
 */
#include "guard.h"
#include "vcl/backend.h"

namespace vcl {

namespace {

TControl* captured = nullptr;

bool EqualIgnoringAsciiCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

void Input::MouseDown(TControl& control, TMouseButton button, TShiftState shift, int x, int y) {
    if (!control.Enabled()) return;
    // The capture goes to the pressed control for any button, so the release is matched to it even
    // after the pointer leaves.
    captured = &control;
    if (button == mbLeft) control.clicked_ = true;
    Guarded([&] {
        if (control.OnMouseDown) control.OnMouseDown(&control, button, shift, x, y);
    });
}

void Input::MouseUp(TControl& control, TMouseButton button, TShiftState shift, int x, int y) {
    // A release on a control that did not take the press is ignored.
    if (captured != &control) return;
    captured = nullptr;
    TRect rect = control.ClientRect();
    // A click needs a left press and a left release inside the client rectangle; in a 75 x 25
    // control, x = 75 is already outside.
    bool click = button == mbLeft && control.clicked_ && x >= rect.Left && x < rect.Right && y >= rect.Top &&
                 y < rect.Bottom;
    if (button == mbLeft) control.clicked_ = false;
    // One guard for the whole release: a click handler that throws skips OnMouseUp too.
    Guarded([&] {
        if (click) control.Click();
        if (control.OnMouseUp) control.OnMouseUp(&control, button, shift, x, y);
    });
}

TControl* Input::Captured() {
    return captured;
}

void Input::Forget(TControl& control) {
    if (captured == &control) captured = nullptr;
}

void Input::Release() {
    if (captured != nullptr) captured->clicked_ = false;
    captured = nullptr;
}

void Input::TextTyped(TEdit& edit, const std::string& text) {
    if (!edit.Enabled()) return;
    // A MaxLength of 0 or less keeps the whole text; a MaxLength of 5 cuts hello world to hello.
    std::size_t limit = edit.MaxLength() > 0 ? static_cast<std::size_t>(edit.MaxLength()) : text.size();
    Guarded([&] { edit.SetText(text.substr(0, limit)); });
}

void Input::TextTyped(TComboBox& combo, const std::string& text) {
    if (!combo.Enabled()) return;
    Guarded([&] {
        // Writes the fields directly, not through SetText, and picks the first item equal to the
        // text ignoring ASCII case, or -1 if none matches.
        combo.text_ = text;
        combo.itemIndex_ = -1;
        for (int i = 0; i < combo.Items().Count(); ++i)
            if (EqualIgnoringAsciiCase(combo.Items().Get(i), text)) {
                combo.itemIndex_ = i;
                break;
            }
        combo.Changed(Change::Text);
        combo.Changed(Change::ItemIndex);
    });
}

void Input::ItemChosen(TComboBox& combo, int index) {
    if (!combo.Enabled()) return;
    Guarded([&] { combo.SetItemIndex(index); });
}

void Input::CheckBoxClicked(TCheckBox& box) {
    if (!box.Enabled()) return;
    // Toggles through SetChecked, so OnClick runs for the change.
    Guarded([&] { box.SetChecked(!box.Checked()); });
}

void Input::FocusMoved(TWinControl& control) {
    // Only records the active control; no change is sent back to the peer.
    if (TForm* form = control.ParentForm()) form->activeControl_ = &control;
}

void Input::FormMoved(TForm& form, int left, int top) {
    form.SetBounds(left, top, form.Width(), form.Height());
}

}  // namespace vcl
