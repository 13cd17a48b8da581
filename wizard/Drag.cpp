// Dragging the borderless window by its background: a left press there acts as a press on the
// caption that the window does not have.
#include "MainMenu.h"

namespace {

void DragWindow(TForm& form) {
    ReleaseCapture();
    SendMessageA(form.Handle(), WM_NCLBUTTONDOWN, HTCAPTION, 0);
}

}  // namespace

void TForm1::Image1MouseDown(TObject*, TMouseButton Button, TShiftState, int, int) {
    if (Button == mbLeft) DragWindow(*this);
}

void TForm1::FormMouseDown(TObject*, TMouseButton Button, TShiftState, int, int) {
    if (Button == mbLeft) DragWindow(*this);
}

void TForm1::Pn_SettingsMouseDown(TObject*, TMouseButton Button, TShiftState, int, int) {
    if (Button == mbLeft) DragWindow(*this);
}
