// The flat panel buttons: lowered while the left button holds them, raised after every release.
#include "MainMenu.h"

// A null panel is ignored, which covers the Sender-based handlers, where dynamic_cast yields null
// for a sender that is not a TPanel.
void TForm1::SetButtonLook(TPanel* Panel, int State) {
    if (Panel == nullptr) return;
    if (State == 0)
        Panel->SetBevelOuter(bvLowered);
    else if (State == 1)
        Panel->SetBevelOuter(bvRaised);
}

// These handlers change only the panel they are named for, whatever Sender is, and only for the
// left button; other buttons leave the look as it is.
void TForm1::Pn_ReadManualMouseDown(TObject*, TMouseButton Button, TShiftState, int, int) {
    if (Button == mbLeft) SetButtonLook(Pn_ReadManual, 0);
}

void TForm1::Pn_ReadManualMouseUp(TObject*, TMouseButton Button, TShiftState, int, int) {
    if (Button == mbLeft) SetButtonLook(Pn_ReadManual, 1);
}

void TForm1::Pn_InstallUSBDriverMouseDown(TObject*, TMouseButton Button, TShiftState, int, int) {
    if (Button == mbLeft) SetButtonLook(Pn_InstallUSBDriver, 0);
}

void TForm1::Pn_InstallUSBDriverMouseUp(TObject*, TMouseButton Button, TShiftState, int, int) {
    if (Button == mbLeft) SetButtonLook(Pn_InstallUSBDriver, 1);
}

void TForm1::Pn_SaveConfigMouseDown(TObject*, TMouseButton Button, TShiftState, int, int) {
    if (Button == mbLeft) SetButtonLook(Pn_SaveConfig, 0);
}

void TForm1::Pn_SaveConfigMouseUp(TObject*, TMouseButton Button, TShiftState, int, int) {
    if (Button == mbLeft) SetButtonLook(Pn_SaveConfig, 1);
}

void TForm1::Pn_CloseMouseDown(TObject*, TMouseButton Button, TShiftState, int, int) {
    if (Button == mbLeft) SetButtonLook(Pn_Close, 0);
}

void TForm1::Pn_CloseMouseUp(TObject*, TMouseButton Button, TShiftState, int, int) {
    if (Button == mbLeft) SetButtonLook(Pn_Close, 1);
}

// Uses Sender, so the same pair of handlers can serve any panel it is attached to.
void TForm1::Panel2MouseDown(TObject* Sender, TMouseButton Button, TShiftState, int, int) {
    if (Button == mbLeft) SetButtonLook(dynamic_cast<TPanel*>(Sender), 0);
}

void TForm1::Panel2MouseUp(TObject* Sender, TMouseButton Button, TShiftState, int, int) {
    if (Button == mbLeft) SetButtonLook(dynamic_cast<TPanel*>(Sender), 1);
}

void TForm1::Pn_WirelessOKMouseDown(TObject* Sender, TMouseButton Button, TShiftState, int, int) {
    if (Button == mbLeft) SetButtonLook(dynamic_cast<TPanel*>(Sender), 0);
}

void TForm1::Pn_WirelessOKMouseUp(TObject* Sender, TMouseButton Button, TShiftState, int, int) {
    if (Button == mbLeft) SetButtonLook(dynamic_cast<TPanel*>(Sender), 1);
}
