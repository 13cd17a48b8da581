// The seam between the framework and a backend that realises its controls. The program's code
// never sees it: it sets and reads properties and handles events. A backend creates a peer for
// each control, draws the control from its properties, and reports the user's actions through
// vcl::Input, which runs the handlers in the framework's order inside the error guard.
#pragma once

#include "vcl/controls.h"
#include "vcl/forms.h"
#include "vcl/stdctrls.h"

#include <windows.h>

#include <memory>
#include <string>

namespace vcl {

class UserServices;

// What a property setter changed on a realised control.
enum class Change {
    Bounds,     // Left, Top, Width, Height
    Visible,
    Enabled,
    Caption,
    Text,       // of an edit, a combo box or a memo
    Hint,       // Hint, ShowHint
    Color,      // also ParentColor
    Font,
    Look,       // bevels, border style and width, Ctl3D
    Options,    // AutoSize, Center, MaxLength, PasswordChar, ReadOnly, TabOrder, ItemHeight
    Items,      // the items of a combo box
    ItemIndex,
    Checked,
    Selection,  // of a memo
    Picture,
    Focus,      // the control became its form's active control
};

class Peer {
public:
    virtual ~Peer() = default;
    virtual void Changed(Change what) = 0;
};

struct Box {
    HWND owner;  // nullptr: no owner window
    std::string text;
    std::string caption;
    UINT style;  // MB_OK with one of the MB_ICON... values, or none for the simple dialog
};

class Backend {
public:
    virtual ~Backend() = default;

    // Called when a form is first shown, for the form and then for each control below it,
    // parents before children and siblings lowest first; the peer is stored in the control.
    // Peers are destroyed with their controls, and always children before their parents.
    // A form's window parameters are in TForm::WindowParams(); a form positioned
    // poDesktopCenter is already centred in DesktopRect().
    virtual std::unique_ptr<Peer> Realize(TControl& control) = 0;

    // Waits for the next user action and reports it through vcl::Input; false once no action can
    // ever come (the last window closed, or a test's script ended).
    virtual bool ProcessEvent() = 0;

    // A modal box; returns the button pressed (IDOK).
    virtual int ShowBox(const Box& box) = 0;

    // The pressed control loses the mouse: its release will not be reported.
    virtual void ReleaseCapture() = 0;
    // A left press on the caption: the window follows the mouse until the button is released,
    // and reports its new place through Input::FormMoved.
    virtual void BeginMove(TForm& form) = 0;

    virtual TRect DesktopRect() const = 0;
};

// The backend that the linked backend library provides; main() runs the program on it.
Backend& DefaultBackend();

// The user's actions, reported by the backend. Coordinates are relative to the control. Each
// action runs its handlers inside the error guard (Application->HandleException).
class Input {
public:
    // The control takes the mouse until the release. A left press arms the click.
    static void MouseDown(TControl& control, TMouseButton button, TShiftState shift, int x, int y);
    // Only for the control that holds the mouse: a left release inside it clicks (OnClick)
    // before OnMouseUp; a release outside gives OnMouseUp alone.
    static void MouseUp(TControl& control, TMouseButton button, TShiftState shift, int x, int y);
    // The control holding the mouse, or nullptr.
    static TControl* Captured();

    // The whole new text of the field; an edit keeps at most MaxLength bytes of it. In a combo
    // box the item of the same text (ignoring ASCII case) becomes chosen, or none.
    static void TextTyped(TEdit& edit, const std::string& text);
    static void TextTyped(TComboBox& combo, const std::string& text);
    static void ItemChosen(TComboBox& combo, int index);
    // The user clicked the box: its state flips and OnClick runs.
    static void CheckBoxClicked(TCheckBox& box);
    static void FocusMoved(TWinControl& control);
    static void FormMoved(TForm& form, int left, int top);

private:
    friend class ::TControl;
    friend class UserServices;
    static void Forget(TControl& control);
    static void Release();
};

}  // namespace vcl
