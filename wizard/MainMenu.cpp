#include "MainMenu.h"

TForm1* Form1 = nullptr;
int CurrentLanguage = 0;
HMODULE PluginModule = nullptr;

TForm1::TForm1(TComponent* Owner) : TForm(Owner) {
    CreateControls();
    if (PluginModule == nullptr) PluginModule = LoadLibraryA("Plugin.dll");
    if (PluginModule == nullptr) {
        ShowMessage("Can not find DLL file!");
        Application->Terminate();
    }
}

// The members go in reverse order (WirelessChannel, then WirelessSSID); the base form then frees
// the controls.
TForm1::~TForm1() = default;

void TForm1::CreateParams(TCreateParams& Params) {
    TForm::CreateParams(Params);
    Params.Style &= ~WS_CAPTION;
}

void TForm1::FormDestroy(TObject*) {
    if (PluginModule != nullptr && !FreeLibrary(PluginModule)) throw "Can't Free";
}

void TForm1::Pn_CloseClick(TObject*) {
    Application->Terminate();
}
