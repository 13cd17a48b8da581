// The program's entry point: one copy at a time, then the window's event loop.
#include "MainMenu.h"

#include "win32/tempfile_cleanup.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // The save's temporary files hold the password: no ending of the program that runs code, be
    // it the desktop session's, Ctrl+C, a kill or a crash, may leave them behind.
    win32::DeleteTempFilesOnEveryEnding();
    try {
        // Never closed: the system drops it when the process ends.
        HANDLE mutex = CreateMutexA(nullptr, FALSE, "Install Wizard can only run once!");
        if (mutex == nullptr || GetLastError() == ERROR_ALREADY_EXISTS) return 0;
        Application->Initialize();
        Application->CreateForm(Form1);
        Application->Run();
    } catch (const Exception& exception) {
        Application->ShowException(exception);
    } catch (...) {
        Application->ShowException(Exception(""));
    }
    return 0;
}
