// The program's entry: the application object on the linked backend, then WinMain. The forms are
// destroyed after WinMain returns, with the application object.
#include "vcl/backend.h"

#include <windows.h>

int main() {
    TApplication application(vcl::DefaultBackend());
    Application = &application;
    static char commandLine[] = "";
    return WinMain(nullptr, nullptr, commandLine, SW_SHOWNORMAL);
}
