// The manual and USB driver buttons: programs on the CD, started and left to run.
#include "MainMenu.h"
#include "MsgTexts.h"

#include <string>

void TForm1::Pn_ReadManualClick(TObject*) {
    std::string manual;
    {
        TIniFile ini(".\\msg.ini");
        manual = ReadMsgText(ini, CurrentLanguage, "Manual");
    }
    // Quoted so that the file name reaches the reader as one argument whatever it holds.
    std::string command = "Acrobat\\Reader\\AcroRd32.exe  " + win32::QuoteArgument("Manual\\" + manual);
    WinExec(command.c_str(), SW_SHOWNORMAL);
}

void TForm1::Pn_InstallUSBDriverClick(TObject*) {
    WinExec("\"USB Driver\\Setup.exe\"", SW_SHOW);
}
