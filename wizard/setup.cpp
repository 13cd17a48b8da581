// The program's entry point: one copy at a time, then the window's event loop.
#include "MainMenu.h"

#include "win32/tempfile_cleanup.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // The save's temporary files hold the password: a desktop session that ends, Ctrl+C or a
    // kill must not leave them behind.
    win32::DeleteTempFilesOnSignals();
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
