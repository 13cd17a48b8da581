/*
 * Forwards the Windows message box, capture and message calls to the UserInterface given to
 * SetUserInterface; until one is given, each call returns 0 or FALSE.
 */
#include "win32/user.h"

namespace {
win32::UserInterface* userInterface = nullptr;
}

void win32::SetUserInterface(UserInterface* ui) {
    userInterface = ui;
}

int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
    if (userInterface == nullptr) return 0;
    // A null text shows as empty and a null caption as "Error".
    return userInterface->MessageBox(hWnd, lpText != nullptr ? lpText : "",
                                     lpCaption != nullptr ? lpCaption : "Error", uType);
}

BOOL WINAPI ReleaseCapture() {
    return userInterface != nullptr && userInterface->ReleaseCapture() ? TRUE : FALSE;
}

LRESULT WINAPI SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    return userInterface != nullptr ? userInterface->SendMessage(hWnd, Msg, wParam, lParam) : 0;
}
