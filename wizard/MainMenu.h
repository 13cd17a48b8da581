// The wizard's one window: a borderless form with the settings pane, the message pane and the
// wireless pane over a background picture.
#pragma once

#include <vcl.h>
#include <windows.h>

#include <string>

class TForm1 : public TForm {
public:
    // The controls, owned by the form.
    TImage* Image1 = nullptr;
    TPanel* Pn_Close = nullptr;
    TPanel* Pn_Settings = nullptr;
    TPanel* Panel1 = nullptr;
    TLabel* Lb_ChooseItem = nullptr;
    TLabel* Lb_Username = nullptr;
    TLabel* Lb_Password = nullptr;
    TEdit* Ed_Username = nullptr;
    TEdit* Ed_Password = nullptr;
    TPanel* Pn_ReadManual = nullptr;
    TPanel* Pn_InstallUSBDriver = nullptr;
    TPanel* Pn_SaveConfig = nullptr;
    TImage* Image_Eng = nullptr;
    TImage* Image_Tu = nullptr;
    TMemo* Memo_Info = nullptr;
    TComboBox* CB_ChooseItem = nullptr;
    TPanel* Panel2 = nullptr;
    TPanel* Pn_WirelessSetting = nullptr;
    TCheckBox* CB_WirelessEnable = nullptr;
    TGroupBox* GroupBox1 = nullptr;
    TPanel* Pn_WirelessOK = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TEdit* Edit_PrimarySSID = nullptr;
    TComboBox* ComboBox_WirelessChannel = nullptr;

    void FormDestroy(TObject* Sender);
    void Pn_ReadManualMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Pn_ReadManualMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Pn_InstallUSBDriverMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Pn_InstallUSBDriverMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Pn_SaveConfigMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Pn_SaveConfigMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Pn_CloseMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Pn_CloseMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Panel2MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Panel2MouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Pn_WirelessOKMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Pn_WirelessOKMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Image1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void FormMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Pn_SettingsMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Pn_CloseClick(TObject* Sender);
    void FormShow(TObject* Sender);
    void Image_EngClick(TObject* Sender);
    void Image_TuClick(TObject* Sender);
    void Pn_SaveConfigClick(TObject* Sender);
    void Panel2Click(TObject* Sender);
    void CB_WirelessEnableClick(TObject* Sender);
    void Pn_WirelessOKClick(TObject* Sender);
    void Pn_ReadManualClick(TObject* Sender);
    void Pn_InstallUSBDriverClick(TObject* Sender);

    // What the save sends for the wireless network.
    std::string WirelessSSID;
    std::string WirelessChannel;
    bool WirelessEnable = false;

    explicit TForm1(TComponent* Owner);
    ~TForm1() override;

    // State 0 pressed, 1 released; any other state changes nothing.
    void SetButtonLook(TPanel* Panel, int State);
    // Language 0 English, 1 Turkish; any other changes nothing.
    void ApplyLanguageTexts(int Language);
    // The plug-in's items of CurrentLanguage.
    void FillItemList();

protected:
    void CreateParams(TCreateParams& Params) override;

private:
    // The form description: every control with its place, settings and handlers.
    void CreateControls();
};

extern TForm1* Form1;
// 0 English, 1 Turkish: the plug-in's nLanguage and the INI sections "EN" / "TU".
extern int CurrentLanguage;
// The plug-in library, loaded once by the form and freed when it is destroyed.
extern HMODULE PluginModule;
