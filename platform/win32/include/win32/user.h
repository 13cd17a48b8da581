// User-interface services: message boxes, mouse capture, window messages, the GUI entry point.
// The window framework realises them (win32::SetUserInterface); without it they fail.
#pragma once

#include "win32/types.h"

#include <cstdint>

typedef struct HWND__* HWND;
typedef std::uintptr_t WPARAM;
typedef std::intptr_t LPARAM;
typedef std::intptr_t LRESULT;

#define MB_OK 0x00000000u
#define MB_ICONERROR 0x00000010u
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONWARNING 0x00000030u
#define MB_ICONINFORMATION 0x00000040u
#define MB_ICONMASK 0x000000F0u
#define IDOK 1

#define WM_NCLBUTTONDOWN 0x00A1u
#define HTCAPTION 2

#define WS_POPUP 0x80000000u
#define WS_CLIPCHILDREN 0x02000000u
#define WS_CAPTION 0x00C00000u
#define WS_SYSMENU 0x00080000u
#define WS_THICKFRAME 0x00040000u

#define SW_SHOWNORMAL 1
#define SW_SHOW 5

int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType);
BOOL WINAPI ReleaseCapture();
LRESULT WINAPI SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);

// The program's GUI entry point; the framework's main() calls it.
int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nShowCmd);

namespace win32 {

class UserInterface {
public:
    virtual ~UserInterface() = default;
    virtual int MessageBox(HWND owner, const char* text, const char* caption, UINT type) = 0;
    virtual bool ReleaseCapture() = 0;
    virtual LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

// nullptr removes it; MessageBoxA then returns 0, ReleaseCapture FALSE, SendMessageA 0.
void SetUserInterface(UserInterface* ui);

}  // namespace win32
