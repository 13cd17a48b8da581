// The user-interface services of the win32 layer, realised by the application's backend.
#include "vcl/backend.h"

namespace vcl {

class UserServices : public win32::UserInterface {
public:
    int MessageBox(HWND owner, const char* text, const char* caption, UINT type) override {
        // Without an application no box is shown and 0 is returned.
        if (Application == nullptr) return 0;
        return Application->Backend().ShowBox({owner, text, caption, type});
    }

    bool ReleaseCapture() override {
        // The input capture is released even without an application, and the result is always
        // true.
        Input::Release();
        if (Application != nullptr) Application->Backend().ReleaseCapture();
        return true;
    }

    LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM) override {
        // Only a left press on a form's caption is acted on, starting a backend move of that form;
        // every message returns 0.
        if (message != WM_NCLBUTTONDOWN || wParam != HTCAPTION || Application == nullptr) return 0;
        if (auto* form = dynamic_cast<TForm*>(TWinControl::FromHandle(window)))
            Application->Backend().BeginMove(*form);
        return 0;
    }
};

void InstallUserServices(bool install) {
    // One static instance serves every install; false removes it from the win32 layer.
    static UserServices services;
    win32::SetUserInterface(install ? &services : nullptr);
}

}  // namespace vcl
