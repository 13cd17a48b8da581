// The form description of TForm1: places, sizes, settings and handlers of every control.
#include "MainMenu.h"
#include "background.h"

namespace {

// Builds a font by value. The style defaults to 0, and only the close box passes fsBold.
TFont MakeFont(const char* name, TColor color, unsigned char charset, unsigned style = 0) {
    TFont font;
    font.Name = name;
    font.Color = color;
    font.Charset = charset;
    font.Style = style;
    return font;
}

template <class Control>
Control* Place(TForm1* form, TWinControl* parent, const char* name, int left, int top, int width, int height) {
    // The new control gets the form as its constructor argument. Its bounds are relative to the
    // given parent, not to the form. For example, Panel1 at (0, 31) inside Pn_Settings at (169,
    // 32) starts at form point (169, 63).
    auto* control = new Control(form);
    control->SetName(name);
    control->SetParent(parent);
    control->SetBounds(left, top, width, height);
    return control;
}

// The flat look shared by the panel buttons.
void MakeButton(TPanel* panel, int tabOrder, const char* caption) {
    // Gives a panel the flat button look. Callers then set its font and wire its handlers.
    panel->SetTabOrder(tabOrder);
    panel->SetCaption(caption);
    panel->SetColor(clInfoBk);
    panel->SetBevelOuter(bvNone);
    panel->SetBorderStyle(bsSingle);
    panel->SetCtl3D(false);
}

}  // namespace

void TForm1::CreateControls() {
    using namespace std::placeholders;
    // Both helpers bind a member handler to this form. onClick leaves the sender open, and onMouse
    // leaves all five mouse arguments open.
    auto onClick = [this](void (TForm1::*handler)(TObject*)) { return std::bind(handler, this, _1); };
    auto onMouse = [this](void (TForm1::*handler)(TObject*, TMouseButton, TShiftState, int, int)) {
        return std::bind(handler, this, _1, _2, _3, _4, _5);
    };
    // One font value is reused by the settings labels, edits and combo box, and by the Save Config
    // button.
    const TFont olive = MakeFont("MS Reference Sans Serif", clOlive, TURKISH_CHARSET);

    SetName("Form1");
    // The window is borderless, black and centred on the desktop, with a 493 by 249 client area.
    SetClientWidth(493);
    SetClientHeight(249);
    SetBorderStyle(bsNone);
    SetColor(clBlack);
    SetPosition(poDesktopCenter);
    SetFont(MakeFont("MS Sans Serif", clWindowText, DEFAULT_CHARSET));
    // OnShow and OnDestroy have the same one-argument signature as click handlers, so onClick
    // binds them too.
    OnShow = onClick(&TForm1::FormShow);
    OnDestroy = onClick(&TForm1::FormDestroy);
    OnMouseDown = onMouse(&TForm1::FormMouseDown);

    Image_Tu = Place<TImage>(this, this, "Image_Tu", 302, 220, 68, 21);
    Image_Tu->SetAutoSize(true);
    Image_Tu->SetCenter(true);
    Image_Tu->SetShowHint(true);
    Image_Tu->OnClick = onClick(&TForm1::Image_TuClick);

    // Starting at x -2 with width 495, the image reaches x 493, the client width. It is loaded
    // from the JPEG bytes compiled into the program.
    Image1 = Place<TImage>(this, this, "Image1", -2, 0, 495, 250);
    Image1->SetAutoSize(true);
    Image1->SetCenter(true);
    Image1->Picture().LoadFromJpeg(BuiltInBackground, BuiltInBackgroundSize);
    Image1->OnMouseDown = onMouse(&TForm1::Image1MouseDown);

    // Image_Eng starts hidden while Image_Tu is shown. Both show hints and take clicks.
    Image_Eng = Place<TImage>(this, this, "Image_Eng", 398, 218, 68, 22);
    Image_Eng->SetVisible(false);
    Image_Eng->SetAutoSize(true);
    Image_Eng->SetCenter(true);
    Image_Eng->SetShowHint(true);
    Image_Eng->OnClick = onClick(&TForm1::Image_EngClick);

    // The memo covers the same rectangle as Pn_Settings and starts hidden. Pn_SaveConfigClick
    // clears it before showing it, so this first line gives way to the plug-in's texts.
    Memo_Info = Place<TMemo>(this, this, "Memo_Info", 169, 32, 323, 164);
    Memo_Info->SetTabOrder(2);
    Memo_Info->SetColor(clWhite);
    Memo_Info->SetFont(MakeFont("Lucida Sans Unicode", clOlive, TURKISH_CHARSET));
    Memo_Info->SetReadOnly(true);
    Memo_Info->SetVisible(false);
    Memo_Info->Lines().Add("Preparing to save configuration ...");

    // The main settings pane, which is the parent of Panel1 and the button panels below.
    Pn_Settings = Place<TPanel>(this, this, "Pn_Settings", 169, 32, 323, 164);
    Pn_Settings->SetTabOrder(1);
    Pn_Settings->SetColor(clWhite);
    Pn_Settings->SetBevelOuter(bvNone);
    Pn_Settings->OnMouseDown = onMouse(&TForm1::Pn_SettingsMouseDown);

    // The wireless pane sits one pixel right of the settings pane. Panel2Click shows it, and its
    // OK brings the settings pane back.
    Pn_WirelessSetting = Place<TPanel>(this, this, "Pn_WirelessSetting", 170, 32, 323, 164);
    Pn_WirelessSetting->SetTabOrder(3);
    Pn_WirelessSetting->SetColor(clWhite);
    Pn_WirelessSetting->SetBevelOuter(bvRaised);
    Pn_WirelessSetting->SetFont(MakeFont("MS Sans Serif", clOlive, DEFAULT_CHARSET));

    // The close box spans x 467 to 484, inside the 493-pixel client width. It handles click, mouse
    // down and mouse up.
    Pn_Close = Place<TPanel>(this, this, "Pn_Close", 467, 7, 17, 17);
    Pn_Close->SetTabOrder(0);
    Pn_Close->SetColor(clRed);
    Pn_Close->SetCaption("X");
    Pn_Close->SetFont(MakeFont("Lucida Sans Unicode", clWhite, TURKISH_CHARSET, fsBold));
    Pn_Close->SetBevelOuter(bvRaised);
    Pn_Close->OnClick = onClick(&TForm1::Pn_CloseClick);
    Pn_Close->OnMouseDown = onMouse(&TForm1::Pn_CloseMouseDown);
    Pn_Close->OnMouseUp = onMouse(&TForm1::Pn_CloseMouseUp);

    // Panel1 holds the configuration combo box and the user name and password fields. Their
    // coordinates are relative to Panel1.
    Panel1 = Place<TPanel>(this, Pn_Settings, "Panel1", 0, 31, 351, 99);
    Panel1->SetTabOrder(0);
    Panel1->SetColor(clWhite);
    Panel1->SetBevelOuter(bvNone);
    Panel1->SetCtl3D(true);

    // Tab orders 1 to 4 order the button panels after Panel1 within Pn_Settings. Read Manual and
    // Install USB Driver start hidden, and Save Config is shown.
    Pn_ReadManual = Place<TPanel>(this, Pn_Settings, "Pn_ReadManual", 10, 137, 91, 22);
    MakeButton(Pn_ReadManual, 1, "Read Manual");
    Pn_ReadManual->SetFont(MakeFont("Microsoft Sans Serif", clOlive, TURKISH_CHARSET));
    Pn_ReadManual->SetBorderWidth(1);
    Pn_ReadManual->SetVisible(false);
    Pn_ReadManual->OnClick = onClick(&TForm1::Pn_ReadManualClick);
    Pn_ReadManual->OnMouseDown = onMouse(&TForm1::Pn_ReadManualMouseDown);
    Pn_ReadManual->OnMouseUp = onMouse(&TForm1::Pn_ReadManualMouseUp);

    Pn_SaveConfig = Place<TPanel>(this, Pn_Settings, "Pn_SaveConfig", 120, 137, 91, 22);
    MakeButton(Pn_SaveConfig, 2, "Save Config");
    Pn_SaveConfig->SetFont(olive);
    Pn_SaveConfig->OnClick = onClick(&TForm1::Pn_SaveConfigClick);
    Pn_SaveConfig->OnMouseDown = onMouse(&TForm1::Pn_SaveConfigMouseDown);
    Pn_SaveConfig->OnMouseUp = onMouse(&TForm1::Pn_SaveConfigMouseUp);

    Pn_InstallUSBDriver = Place<TPanel>(this, Pn_Settings, "Pn_InstallUSBDriver", 222, 137, 107, 22);
    MakeButton(Pn_InstallUSBDriver, 3, "Install USB Driver");
    Pn_InstallUSBDriver->SetFont(MakeFont("Microsoft Sans Serif", clOlive, TURKISH_CHARSET));
    Pn_InstallUSBDriver->SetVisible(false);
    Pn_InstallUSBDriver->OnClick = onClick(&TForm1::Pn_InstallUSBDriverClick);
    Pn_InstallUSBDriver->OnMouseDown = onMouse(&TForm1::Pn_InstallUSBDriverMouseDown);
    Pn_InstallUSBDriver->OnMouseUp = onMouse(&TForm1::Pn_InstallUSBDriverMouseUp);

    // Labelled Wireless, this panel opens the wireless pane through Panel2Click.
    Panel2 = Place<TPanel>(this, Pn_Settings, "Panel2", 10, 5, 97, 26);
    MakeButton(Panel2, 4, "Wireless");
    Panel2->SetFont(MakeFont("MS Sans Serif", clOlive, DEFAULT_CHARSET));
    Panel2->OnClick = onClick(&TForm1::Panel2Click);
    Panel2->OnMouseDown = onMouse(&TForm1::Panel2MouseDown);
    Panel2->OnMouseUp = onMouse(&TForm1::Panel2MouseUp);

    // AutoSize is off, so the label keeps its fixed 240 by 23 size.
    Lb_ChooseItem = Place<TLabel>(this, Panel1, "Lb_ChooseItem", 6, 2, 240, 23);
    Lb_ChooseItem->SetAutoSize(false);
    Lb_ChooseItem->SetCaption(" Choose your required configuration:");
    Lb_ChooseItem->SetFont(olive);

    Lb_Username = Place<TLabel>(this, Panel1, "Lb_Username", 9, 56, 63, 15);
    Lb_Username->SetCaption("Username:");
    Lb_Username->SetFont(olive);

    Lb_Password = Place<TLabel>(this, Panel1, "Lb_Password", 194, 56, 59, 15);
    Lb_Password->SetCaption("Password:");
    Lb_Password->SetFont(olive);

    Ed_Username = Place<TEdit>(this, Panel1, "Ed_Username", 10, 77, 167, 23);
    Ed_Username->SetTabOrder(0);
    Ed_Username->SetColor(clInfoBk);
    Ed_Username->SetFont(olive);

    // Typed characters show as '*'.
    Ed_Password = Place<TEdit>(this, Panel1, "Ed_Password", 192, 77, 124, 23);
    Ed_Password->SetTabOrder(1);
    Ed_Password->SetColor(clInfoBk);
    Ed_Password->SetFont(olive);
    Ed_Password->SetPasswordChar('*');

    // No items are added in this method. Until one is picked, ItemIndex is -1 and the save answers
    // with its choose-a-configuration note.
    CB_ChooseItem = Place<TComboBox>(this, Panel1, "CB_ChooseItem", 10, 25, 308, 23);
    CB_ChooseItem->SetTabOrder(2);
    CB_ChooseItem->SetColor(clInfoBk);
    CB_ChooseItem->SetFont(olive);
    CB_ChooseItem->SetItemHeight(15);
    CB_ChooseItem->SetText("Choose your required configuration");

    // The box starts checked, and the SSID and channel fields start enabled to match.
    CB_WirelessEnable = Place<TCheckBox>(this, Pn_WirelessSetting, "CB_WirelessEnable", 22, 12, 97, 17);
    CB_WirelessEnable->SetTabOrder(0);
    CB_WirelessEnable->SetCaption("Ativar Wireless");
    CB_WirelessEnable->SetChecked(true);
    CB_WirelessEnable->SetCtl3D(false);
    // Wired after the form's checked state is set, which runs no handler.
    CB_WirelessEnable->OnClick = onClick(&TForm1::CB_WirelessEnableClick);

    GroupBox1 = Place<TGroupBox>(this, Pn_WirelessSetting, "GroupBox1", 22, 35, 274, 86);
    GroupBox1->SetTabOrder(1);

    // Tab order 2 puts OK after the check box at 0 and the group box at 1.
    Pn_WirelessOK = Place<TPanel>(this, Pn_WirelessSetting, "Pn_WirelessOK", 114, 130, 81, 26);
    MakeButton(Pn_WirelessOK, 2, "OK");
    Pn_WirelessOK->OnClick = onClick(&TForm1::Pn_WirelessOKClick);
    Pn_WirelessOK->OnMouseDown = onMouse(&TForm1::Pn_WirelessOKMouseDown);
    Pn_WirelessOK->OnMouseUp = onMouse(&TForm1::Pn_WirelessOKMouseUp);

    Label1 = Place<TLabel>(this, GroupBox1, "Label1", 24, 21, 65, 13);
    Label1->SetCaption("Primary SSID:");

    Label2 = Place<TLabel>(this, GroupBox1, "Label2", 47, 49, 42, 13);
    Label2->SetCaption("Channel:");

    Edit_PrimarySSID = Place<TEdit>(this, GroupBox1, "Edit_PrimarySSID", 103, 19, 158, 21);
    Edit_PrimarySSID->SetTabOrder(0);
    Edit_PrimarySSID->SetColor(clInfoBk);
    // Typing stops at 32 characters, while Pn_WirelessOKClick accepts only names shorter than 32.
    Edit_PrimarySSID->SetMaxLength(32);

    ComboBox_WirelessChannel = Place<TComboBox>(this, GroupBox1, "ComboBox_WirelessChannel", 102, 48, 94, 21);
    ComboBox_WirelessChannel->SetTabOrder(1);
    ComboBox_WirelessChannel->SetColor(clInfoBk);
    ComboBox_WirelessChannel->SetItemHeight(13);
    // The items "1" to "13" fill indices 0 to 12. The OK handler stores the item's text, so index
    // 5 is saved as "6".
    for (int channel = 1; channel <= 13; ++channel) ComboBox_WirelessChannel->Items().Add(std::to_string(channel));
}
