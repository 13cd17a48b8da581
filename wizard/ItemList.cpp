// The item list: the plug-in's configurations of the current language, bound by name each time.
#include "MainMenu.h"

namespace {

typedef int (*GetItemCountProc)(int nLanguage);
typedef int (*GetItemTitleProc)(int nLanguage, int nIndex, char* pszTitle, int nTitleLen);

}  // namespace

// Both functions are looked up by name on each call. A missing GetItemCount ends the application;
// a missing GetItemTitle throws a string literal before the list is cleared.
void TForm1::FillItemList() {
    auto getItemCount = reinterpret_cast<GetItemCountProc>(GetProcAddress(PluginModule, "GetItemCount"));
    if (getItemCount == nullptr) {
        Application->Terminate();
        return;
    }
    int count = getItemCount(CurrentLanguage);

    auto getItemTitle = reinterpret_cast<GetItemTitleProc>(GetProcAddress(PluginModule, "GetItemTitle"));
    if (getItemTitle == nullptr) throw "Can't Get Proc Address!";

    CB_ChooseItem->Items().Clear();
    char title[1024];
    for (int i = 0; i < count; ++i) {
        // The buffer's size is passed so the plug-in can bound the title it writes.
        getItemTitle(CurrentLanguage, i, title, sizeof title);
        CB_ChooseItem->Items().Add(title);
    }
    // Nothing stays selected. In English the first item is selected when there is one, and
    // otherwise the prompt text is shown; in Turkish the prompt text is always shown.
    CB_ChooseItem->SetItemIndex(-1);

    if (CurrentLanguage == 0) {
        if (CB_ChooseItem->Items().Count() > 0)
            CB_ChooseItem->SetItemIndex(0);
        else
            CB_ChooseItem->SetText("Choose your required configuration");
    } else if (CurrentLanguage == 1) {
        CB_ChooseItem->SetText("Gerekli yapilandirmayi secin");
    }
}
