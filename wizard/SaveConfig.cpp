/*
 * Checks the settings pane's input and then calls the plug-in's SaveConfigToDevice export. The
 * call receives the chosen item's index, the copied user name and password buffers, the confirmed
 * wireless values, and LogPluginMessage as a progress callback. All texts are read from msg.ini
 * first. The settings pane and the message pane swap places around the call, and the result
 * decides which pane stays visible.
 */
#include "SaveConfig.h"

#include "MainMenu.h"
#include "MsgTexts.h"
#include "mainupdate.h"

#include <cstring>
#include <string>

// These buffers are filled by CopyShortText before the character checks run. A later failed check
// leaves the copied text in place.
char UsernameBuffer[64];
char PasswordBuffer[64];
const char AllowedChars[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_- =+.@%";

namespace {

// Only the type: the export is bound by name at each press.
using SaveConfigToDeviceProc = decltype(&SaveConfigToDevice);

// Shows a modal OK box over the form's window, with the given icon.
void Box(const std::string& text, const std::string& caption, UINT icon) {
    MessageBoxA(Form1->Handle(), text.c_str(), caption.c_str(), MB_OK | icon);
}

// Copies the text with its NUL when it fits the 64-byte buffer; false when it is 64 bytes or more.
bool CopyShortText(const std::string& text, char (&buffer)[64]) {
    // A text of 63 bytes fits together with its NUL. A text of 64 bytes is refused.
    if (text.size() >= sizeof buffer) return false;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

}  // namespace

int HasIllegalChars(const char* text) {
    // An empty text counts as illegal, so an empty user name or password is refused. Each byte is
    // otherwise looked up in AllowedChars.
    if (*text == '\0') return 1;
    for (; *text != '\0'; ++text)
        if (std::strchr(AllowedChars, *text) == nullptr) return 1;
    return 0;
}

// The context argument is ignored. The caret moves to the end so that the text is appended with no
// added line break.
void LogPluginMessage(int, const char* pszMessage) {
    TMemo* pane = Form1->Memo_Info;
    pane->SetSelStart(static_cast<int>(pane->Text().size()));
    pane->SetSelText(pszMessage);
}

void TForm1::Pn_SaveConfigClick(TObject*) {
    std::string unameSize, pwdSize, bytes, unameWrong, pwdWrong, unameHint, pwdHint, error, note, commProblem,
        waitReboot;
    {
        // The ini file object lives only inside this block, where all eleven texts are read.
        TIniFile ini(".\\msg.ini");
        auto text = [&](const char* key) { return ReadMsgText(ini, CurrentLanguage, key); };
        unameSize = text("Uname_size");
        pwdSize = text("Pwd_size");
        bytes = text("Bytes");
        unameWrong = text("Uname_wrong");
        pwdWrong = text("Pwd_wrong");
        unameHint = text("Uname_hint");
        pwdHint = text("Pwd_hint");
        error = text("Error");
        note = text("Note");
        commProblem = text("Comm_problem");
        waitReboot = text("Wait_reboot");
    }
    // This prompt is fixed in code and is not read from msg.ini.
    const char* noConfiguration =
        CurrentLanguage == 1 ? "Gerekli yapilandirmayi secin!" : "Please choose your required configuration!";

    // The checks run in order: item chosen, then lengths, then characters. The first failure shows
    // its box and ends the press. An index of -1 means no item was picked.
    int index = CB_ChooseItem->ItemIndex();
    if (index == -1) return Box(noConfiguration, note, MB_ICONWARNING);
    if (!CopyShortText(Ed_Username->Text(), UsernameBuffer))
        return Box(unameSize + " 64 " + bytes, unameWrong, MB_ICONWARNING);
    if (!CopyShortText(Ed_Password->Text(), PasswordBuffer))
        return Box(pwdSize + " 64 " + bytes, pwdWrong, MB_ICONWARNING);
    if (HasIllegalChars(UsernameBuffer) == 1) return Box(unameHint, unameWrong, MB_ICONWARNING);
    if (HasIllegalChars(PasswordBuffer) == 1) return Box(pwdHint, pwdWrong, MB_ICONWARNING);

    // The panes swap before the call, so the plug-in's progress texts are visible while it runs.
    Pn_Settings->Hide();
    Memo_Info->Lines().Clear();
    Memo_Info->Show();

    auto saveConfigToDevice =
        reinterpret_cast<SaveConfigToDeviceProc>(GetProcAddress(PluginModule, "SaveConfigToDevice"));
    // When the export is missing, the save stops with a thrown text after the panes have already
    // swapped.
    if (saveConfigToDevice == nullptr) throw "Can't Get Proc Address!";
    // bWirelessEnable travels as one byte, 1 or 0, in its 32-bit slot.
    int result = saveConfigToDevice(CurrentLanguage, index, UsernameBuffer, PasswordBuffer,
                                    WirelessEnable ? 1 : 0, WirelessSSID.c_str(), WirelessChannel.c_str(), 0,
                                    LogPluginMessage);

    // Results 1 to 4 add the communication box. Any nonzero result, such as 5, restores the
    // settings pane with no box. Only 0 keeps the message pane and adds the reboot text.
    if (result >= 1 && result <= 4) Box(commProblem, error, MB_ICONERROR);
    if (result != 0) {
        Memo_Info->Hide();
        Memo_Info->Lines().Clear();
        Pn_Settings->Show();
    } else {
        Memo_Info->Lines().Add(waitReboot);
    }
}
