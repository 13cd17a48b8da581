#include "peer.h"

#include "vcl/forms.h"

#include <FL/Fl.H>
#include <FL/Fl_Input_.H>

namespace vcl::fltk {
namespace {

// The toolkit's own navigation follows the stacking order and stays inside each group; the
// framework knows the tab order.
bool MoveFocusByTab(TWinControl& current) {
    if (!IsTab()) return false;
    TForm* form = current.ParentForm();
    if (form == nullptr) return false;
    TWinControl* next = form->FindNextControl(&current, (Fl::event_state() & FL_SHIFT) == 0);
    if (next == nullptr) return true;
    next->SetFocus();
    // A field entered by Tab has its whole text selected, the caret at its end.
    if (auto* input = dynamic_cast<Fl_Input_*>(Fl::focus())) input->position(input->size(), 0);
    return true;
}

}  // namespace

bool IsEnter() { return Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter; }

bool IsTab() { return Fl::event_key() == FL_Tab && (Fl::event_state() & (FL_CTRL | FL_ALT | FL_META)) == 0; }

bool TakeKey(int event) {
    // An open list has the keys itself.
    if (event != FL_KEYBOARD || Fl::grab() != nullptr) return false;
    TWinControl* current = FocusedControl();
    if (current == nullptr) return false;
    // The form has no default button: Enter changes nothing in any of its controls. The toolkit
    // would take it for a shortcut that moves the focus on.
    if (MoveFocusByTab(*current) || IsEnter()) return true;
    ControlPeer* peer = PeerOf(*current);
    return peer != nullptr && peer->Key();
}

}  // namespace vcl::fltk
