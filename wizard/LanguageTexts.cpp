// The show handler, the two language switches and the captions from language.ini.
#include "MainMenu.h"

#include <climits>
#include <cstdlib>

namespace {

// The section names the INI section to read; each other field is the built-in default for one
// caption.
struct LanguageCaptions {
    const char* section;
    const char* choose;
    const char* username;
    const char* password;
    const char* read;
    const char* install;
    const char* save;
};

// Built-in captions; the Turkish ones are Windows-1254 bytes.
const LanguageCaptions Captions[2] = {
    {"EN", " Choose your required configuration ", "Username: ", "Password: ", "Read Manual",
     "Install/Uninstall USB Driver", "Save config to device"},
    {"TU", " Gerekli Yap\xFD" "land\xFD" "rmay?Se\xE7" "in ", "Kullan\xFD" "c?Ad?", "\xDE" "ifre:",
     "Kullan\xFD" "m K\xFD" "lavuzu", "USB S\xFC" "r\xFC" "c?Kurulumu", "Yap\xFD" "land\xFD" "rmay?Kaydet"},
};

// Changes only ASCII letters, so "no" and "No" both become "NO", and other bytes pass unchanged.
std::string UpperCase(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Leading blanks, an optional sign, then digits; 0 when there is no number.
long long LeadingNumber(const std::string& text) {
    // Only spaces and tabs are skipped: "  -12ab" gives -12, while "" and "abc" give 0.
    std::size_t at = text.find_first_not_of(" \t");
    if (at == std::string::npos) return 0;
    bool negative = text[at] == '-';
    if (text[at] == '+' || text[at] == '-') ++at;
    long long number = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        if (number <= INT_MAX) number = number * 10 + (text[at] - '0');
    return negative ? -number : number;
}

}  // namespace

void TForm1::FormShow(TObject* Sender) {
    {
        TIniFile languageIni(".\\language.ini");
        // A missing key reads as "NO", so the driver button shows only when language.ini sets
        // another value. The other buttons then move to fill its place.
        if (UpperCase(languageIni.ReadString("Other", "USB_InstBtn", "NO")) == "NO") {
            Pn_InstallUSBDriver->SetVisible(false);
            Pn_ReadManual->SetLeft(Pn_ReadManual->Left() + 15);
            Pn_ReadManual->SetWidth(Pn_ReadManual->Width() + 70);
            Pn_SaveConfig->SetLeft(Pn_SaveConfig->Left() - 25);
        }
        Image_Tu->SetHint(languageIni.ReadString("TU", "language", "T\xFC" "rkiye"));
        Image_Eng->SetHint(languageIni.ReadString("EN", "language", "All configurations (English)"));
    }

    // There is no return after Terminate, so the rest of this handler still runs.
    if (!FileExists(".\\English\\index.ini")) {
        ShowMessage("Can not find index.ini under current path");
        Application->Terminate();
    }
    {
        TIniFile indexIni(".\\English\\index.ini");
        WirelessSSID = indexIni.ReadString("wireless_settings", "default_ssid", "");
        WirelessChannel = indexIni.ReadString("wireless_settings", "default_channel", "");
    }
    WirelessEnable = true;

    try {
        // The channel number is 1-based: "6" selects item 5, while "", "0" or a value out of range
        // gives -1, which selects nothing.
        long long index = LeadingNumber(WirelessChannel) - 1;
        ComboBox_WirelessChannel->SetItemIndex(index >= 0 && index <= INT_MAX ? static_cast<int>(index) : -1);
    } catch (...) {
        ShowMessage("default channel value error");
        Application->Terminate();
    }

    CB_WirelessEnable->SetChecked(true);
    Edit_PrimarySSID->SetText(WirelessSSID);
    Memo_Info->Hide();
    Pn_WirelessSetting->Hide();
    // Called directly so that the form starts in English, with its picture, captions and item
    // list. The focus is set last.
    Image_EngClick(Sender);
    Ed_Username->SetFocus();
}

void TForm1::Image_EngClick(TObject*) {
    Image1->Picture().LoadFromFile("English\\pics\\E_FACE.JPG");
    // Set before the two calls, because FillItemList reads the global, not the argument.
    CurrentLanguage = 0;
    ApplyLanguageTexts(CurrentLanguage);
    FillItemList();
}

void TForm1::Image_TuClick(TObject*) {
    Image1->Picture().LoadFromFile("Turkish\\pics\\T_FACE.JPG");
    CurrentLanguage = 1;
    ApplyLanguageTexts(CurrentLanguage);
    FillItemList();
}

void TForm1::ApplyLanguageTexts(int Language) {
    // Also keeps the index within the two entries of Captions.
    if (Language != 0 && Language != 1) return;
    const LanguageCaptions& captions = Captions[Language];
    TIniFile languageIni(".\\language.ini");
    // Each caption comes from language.ini when the key is there; otherwise the built-in text is
    // used.
    Lb_ChooseItem->SetCaption(languageIni.ReadString(captions.section, "Lb_Choose", captions.choose));
    Lb_Username->SetCaption(languageIni.ReadString(captions.section, "Lb_Username", captions.username));
    Lb_Password->SetCaption(languageIni.ReadString(captions.section, "Lb_Password", captions.password));
    Pn_ReadManual->SetCaption(languageIni.ReadString(captions.section, "Btn_Read", captions.read));
    Pn_InstallUSBDriver->SetCaption(languageIni.ReadString(captions.section, "Btn_Install", captions.install));
    Pn_SaveConfig->SetCaption(languageIni.ReadString(captions.section, "Btn_Save", captions.save));
}
