// The wireless pane: what its OK accepts or refuses, and what a save then sends.
#include "save_fixture.h"

#include <gmock/gmock.h>

#include <functional>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// The padding spaces belong to the expected text, because the box text is compared for exact
// equality further down.
const char* const kSsidTooLong = "SSID deve ser menor que 32         ";
const char* const kNoChannel = " Selecione um canal entre 1 e 13  ";

// Each case rebuilds the app with its own default channel, runs its pane steps, and checks any
// message box and which pane is left visible. It then saves and checks the wireless slot, SSID and
// channel that the save call received.
TEST_F(SaveTest, WirelessOkAcceptsOrRefusesAndTheSaveSendsWhatWasConfirmed) {
    using Steps = std::function<void(vcl::HeadlessBackend&)>;
    auto ok = [](vcl::HeadlessBackend& b) { b.Click(*Form1->Pn_WirelessOK); };
    auto open = [](vcl::HeadlessBackend& b) { b.Click(*Form1->Panel2); };
    const struct {
        const char* name;
        const char* defaultChannel;
        Steps steps;
        const char* message;  // nullptr: none
        bool paneOpenAfter;
        // The expected wirelessSlot is 1 in every case that ends with the enable box checked, and
        // 0 in the one case that ends unchecked.
        std::uint32_t slot;
        std::string ssid, channel;
    } cases[] = {
        {"never opened", "6", [](vcl::HeadlessBackend&) {}, nullptr, false, 1, "HomeNet", "6"},
        {"31 characters and a channel", "6",
         [&](vcl::HeadlessBackend& b) {
             open(b);
             b.Type(*Form1->Edit_PrimarySSID, std::string(31, 'x'));
             // Index 2 is expected to go out as channel "3", one above the index. Index 0 gives
             // "1" and index 10 gives "11" in the cases below.
             b.Choose(*Form1->ComboBox_WirelessChannel, 2);
             ok(b);
         },
         nullptr, false, 1, std::string(31, 'x'), "3"},
        {"32 characters", "6",
         [&](vcl::HeadlessBackend& b) {
             open(b);
             b.Type(*Form1->Edit_PrimarySSID, std::string(40, 'x'));  // the edit keeps 32
             b.Choose(*Form1->ComboBox_WirelessChannel, 2);
             // A refused OK keeps the pane open and commits nothing, so the save still sends the
             // ini defaults HomeNet and 6.
             ok(b);
         },
         kSsidTooLong, true, 1, "HomeNet", "6"},
        {"no channel chosen", "6",
         [&](vcl::HeadlessBackend& b) {
             open(b);
             b.Type(*Form1->Edit_PrimarySSID, "Net");
             // Typing "20" into the combo, instead of choosing an item, counts as no channel
             // chosen.
             b.Type(*Form1->ComboBox_WirelessChannel, "20");
             ok(b);
         },
         kNoChannel, true, 1, "HomeNet", "6"},
        {"empty network name", "6",
         [&](vcl::HeadlessBackend& b) {
             open(b);
             // An empty name is not refused, and the save sends it empty with channel "1".
             b.Type(*Form1->Edit_PrimarySSID, "");
             b.Choose(*Form1->ComboBox_WirelessChannel, 0);
             ok(b);
         },
         nullptr, false, 1, "", "1"},
        {"unchecked: only the flag changes", "6",
         [&](vcl::HeadlessBackend& b) {
             open(b);
             b.Type(*Form1->Edit_PrimarySSID, std::string(32, 'x'));
             // With the box unchecked, neither the 32-character name nor "zz" stops the OK.
             // Neither is sent, only the slot drops to 0.
             b.Type(*Form1->ComboBox_WirelessChannel, "zz");
             b.Toggle(*Form1->CB_WirelessEnable);
             ok(b);
         },
         nullptr, false, 0, "HomeNet", "6"},
        {"checked again after an unchecked OK", "6",
         [&](vcl::HeadlessBackend& b) {
             open(b);
             b.Toggle(*Form1->CB_WirelessEnable);
             ok(b);
             // After an unchecked OK, reopening, rechecking and confirming new values restores
             // slot 1 and sends them.
             open(b);
             b.Toggle(*Form1->CB_WirelessEnable);
             b.Type(*Form1->Edit_PrimarySSID, "Second");
             b.Choose(*Form1->ComboBox_WirelessChannel, 10);
             ok(b);
         },
         nullptr, false, 1, "Second", "11"},
        {"default channel 20 sent as it is", "20", [](vcl::HeadlessBackend&) {}, nullptr, false, 1, "HomeNet", "20"},
        {"default channel 20 refused by OK", "20",
         [&](vcl::HeadlessBackend& b) {
             // OK without any change still checks the default 20 and refuses it, while the save
             // keeps sending 20.
             open(b);
             ok(b);
         },
         kNoChannel, true, 1, "HomeNet", "20"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The ini is written before the application is rebuilt, so the new start reads this case's
        // default channel.
        cd.Write("English/index.ini",
                 std::string("[wireless_settings]\r\ndefault_ssid=HomeNet\r\ndefault_channel=") + c.defaultChannel + "\r\n");
        // The old application goes first, then the globals are cleared. Clearing calls makes
        // calls[0] this case's save.
        app.reset();
        calls.clear();
        Form1 = nullptr;
        PluginModule = nullptr;
        app = std::make_unique<TApplication>(backend);
        Application = app.get();
        StartWithSavePlugin();

        c.steps(backend);

        if (c.message != nullptr) {
            ASSERT_EQ(backend.Boxes().size(), 1u);
            EXPECT_EQ(backend.Boxes()[0].text, c.message);
            EXPECT_EQ(backend.Boxes()[0].style, MB_OK);
        } else {
            EXPECT_THAT(BoxTexts(), IsEmpty());
        }
        EXPECT_EQ(Form1->Pn_WirelessSetting->Visible(), c.paneOpenAfter);
        // The wireless pane and the settings panel are expected to show opposite visibility.
        EXPECT_EQ(Form1->Pn_Settings->Visible(), !c.paneOpenAfter);

        // What a save would send now (its button is out of reach while the pane is open).
        backend.Type(*Form1->Ed_Username, "user");
        backend.Type(*Form1->Ed_Password, "secret");
        Form1->Pn_SaveConfigClick(Form1->Pn_SaveConfig);
        // Exactly one save call is expected per case, since calls was emptied before the restart.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].wirelessSlot, c.slot);
        EXPECT_EQ(calls[0].ssid, c.ssid);
        EXPECT_EQ(calls[0].channel, c.channel);
    }
}

// The toggle disables both inputs right away, yet WirelessEnable stays true without an OK.
// Toggling back enables them again.
TEST_F(SaveTest, UncheckingDisablesTheInputsAtOnceButChangesNoField) {
    StartWithSavePlugin();
    backend.Click(*Form1->Panel2);
    backend.Toggle(*Form1->CB_WirelessEnable);
    EXPECT_FALSE(Form1->Edit_PrimarySSID->Enabled());
    EXPECT_FALSE(Form1->ComboBox_WirelessChannel->Enabled());
    EXPECT_TRUE(Form1->WirelessEnable);
    backend.Toggle(*Form1->CB_WirelessEnable);
    EXPECT_TRUE(Form1->Edit_PrimarySSID->Enabled());
    EXPECT_TRUE(Form1->ComboBox_WirelessChannel->Enabled());
}

}  // namespace
