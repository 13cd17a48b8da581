/*
 * Implements the application object. The constructor takes the program title from the executable's
 * path and installs the user-interface services; the destructor destroys the owned forms and then
 * uninstalls them. Run shows the main form and pumps the backend until it sees a quit request or
 * the backend runs out of events. The error and message boxes go through the backend, captioned
 * with the title.
 */
#include "vcl/forms.h"

#include "vcl/backend.h"
#include "vcl/dialogs.h"

#include <unistd.h>

TApplication* Application = nullptr;

const char* const ExternalExceptionNotice = "External exception E06D7363";

namespace vcl {
void InstallUserServices(bool install);
}

namespace {

// The program's file name without folder and extension.
std::string ProgramTitle() {
    char path[4096];
    // One byte is held back and readlink writes no terminator, so the returned length is what
    // builds the string.
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return {};
    std::string name(path, static_cast<std::size_t>(length));
    // For /opt/app/viewer.bin this gives viewer.bin and then viewer; with no slash, rfind gives
    // npos and npos + 1 wraps to 0, so the whole path stays.
    name = name.substr(name.rfind('/') + 1);
    // With no dot, rfind gives npos and substr keeps the whole name.
    return name.substr(0, name.rfind('.'));
}

}  // namespace

TApplication::TApplication(vcl::Backend& backend) : TComponent(nullptr), backend_(backend), title_(ProgramTitle()) {
    vcl::InstallUserServices(true);
}

TApplication::~TApplication() {
    DestroyComponents();
    vcl::InstallUserServices(false);
    if (Application == this) Application = nullptr;
}

void TApplication::Run() {
    if (mainForm_ != nullptr) mainForm_->Show();
    while (true) {
        // The flag is checked before each event, so a Terminate called from a handler ends the
        // loop once that event returns.
        if (quitRequested_) {
            terminated_ = true;
            return;
        }
        if (!backend_.ProcessEvent()) return;
    }
}

void TApplication::ShowException(const Exception& E) {
    backend_.ShowBox({nullptr, E.Message(), title_, MB_OK | MB_ICONERROR});
}

void TApplication::HandleException() {
    try {
        // Rethrows the exception being handled; called outside a catch block this ends in
        // std::terminate.
        throw;
    } catch (const Exception& e) {
        ShowException(e);
    } catch (...) {
        ShowException(Exception(ExternalExceptionNotice));
    }
}

void ShowMessage(const std::string& Msg) {
    // Without an application object there is no backend, so the message is dropped.
    if (Application == nullptr) return;
    Application->Backend().ShowBox({nullptr, Msg, Application->Title(), MB_OK});
}
