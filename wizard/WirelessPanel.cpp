// The wireless pane: what its OK confirms is what the save sends for the wireless network.
#include "MainMenu.h"

void TForm1::Panel2Click(TObject*) {
    Pn_Settings->Hide();
    Pn_WirelessSetting->Show();
}

void TForm1::CB_WirelessEnableClick(TObject*) {
    Edit_PrimarySSID->SetEnabled(CB_WirelessEnable->Checked());
    ComboBox_WirelessChannel->SetEnabled(CB_WirelessEnable->Checked());
}

void TForm1::Pn_WirelessOKClick(TObject*) {
    if (CB_WirelessEnable->Checked()) {
        if (Edit_PrimarySSID->Text().size() >= 32) {
            ShowMessage("SSID deve ser menor que 32         ");
            return;
        }
        int channel = ComboBox_WirelessChannel->ItemIndex();
        if (channel == -1) {
            ShowMessage(" Selecione um canal entre 1 e 13  ");
            return;
        }
        WirelessEnable = true;
        WirelessSSID = Edit_PrimarySSID->Text();
        WirelessChannel = ComboBox_WirelessChannel->Items()[channel];
    } else {
        // The network name and channel stay as last confirmed.
        WirelessEnable = false;
    }
    Pn_WirelessSetting->Hide();
    Pn_Settings->Show();
}
