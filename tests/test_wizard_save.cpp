// The save button: the input checks in their order, what the plug-in receives, the progress texts
// in the message pane and what each result leads to.
#include "save_fixture.h"

#include "SaveConfig.h"

#include <gmock/gmock.h>

using testing::ElementsAre;

namespace {

// The English line added to the message pane after a result of 0.
const std::string kWaitReboot = "After 30 seconds you can check your connection and close Inatall Wizard.";

// HasIllegalChars returns 1 for the empty string and for any byte that is not a digit, an ASCII
// letter or one of _ - blank = + . @ %. Tabs, line ends and bytes from 0x80 are therefore illegal.
TEST(HasIllegalChars, AllowsDigitsAsciiLettersAndEightMarksOnly) {
    const struct {
        const char* text;
        int illegal;
    } cases[] = {
        {"", 1},
        {"user.name_01", 0},
        {"pass word", 0},
        {"_- =+.@%", 0},
        {"0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ", 0},
        {"a,b", 1},
        {"semi;colon", 1},
        {"quote\"", 1},
        {"kullan\xFD" "c\xFD", 1},
        {"high\x80", 1},
        {"tab\tbed", 1},
        {"new\nline", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(HasIllegalChars(c.text), c.illegal) << c.text;
}

// The rows fix the order of checks. A chosen item comes first, then the user name's length, where
// 64 bytes fails, then the password's length, which is checked before the user name's characters,
// then the user name's characters, then the password's. Each failure gives one warning box owned
// by the form and no plug-in call. With a TU section, keys it lacks fall back to the built-in
// English text. Turkish without a TU section ignores the EN section.
TEST_F(SaveTest, ChecksStopAtTheFirstFailureWithOneWarningBox) {
    const std::string long64(64, 'a');
    const struct {
        const char* name;
        int language;
        bool itemChosen;
        std::string username, password;
        const char* msgIni;  // nullptr: no msg.ini
        std::string text, caption;
    } cases[] = {
        {"no item, whatever the inputs", 0, false, "", "", nullptr, "Please choose your required configuration!",
         "Note:"},
        {"user name of 64 bytes", 0, true, long64, "secret", nullptr, "Username must be less than 64 Bytes.",
         "Invalid Username:"},
        {"password length before a bad user name", 0, true, "bad,name", std::string(64, 'p'), nullptr,
         "Password must be less than 64 Bytes.", "Invalid Password:"},
        {"both empty: the user name's box only", 0, true, "", "", nullptr,
         "Username may be empty or contains illegal characters.", "Invalid Username:"},
        {"comma in the user name", 0, true, "a,b", "secret", nullptr,
         "Username may be empty or contains illegal characters.", "Invalid Username:"},
        {"Turkish letter in the user name", 0, true, "kullan\xFD" "c\xFD", "secret", nullptr,
         "Username may be empty or contains illegal characters.", "Invalid Username:"},
        {"empty password", 0, true, "user", "", nullptr, "Password may be empty or contains illegal characters.",
         "Invalid Password:"},
        {"byte from 0x80 in the password", 0, true, "user", "pass\x80", nullptr,
         "Password may be empty or contains illegal characters.", "Invalid Password:"},
        {"texts of msg.ini", 0, true, "a,b", "secret", "[EN]\r\nUname_wrong=Wrong name:\r\nUname_hint=Letters only.\r\n",
         "Letters only.", "Wrong name:"},
        {"empty Bytes keeps the blank before it", 0, true, long64, "secret", "[EN]\r\nBytes=\r\n",
         "Username must be less than 64 ", "Invalid Username:"},
        {"Turkish without a TU section", 1, false, "", "", "[EN]\r\nNote=Remark:\r\n",
         "Gerekli yapilandirmayi secin!", "Note:"},
        {"Turkish with a TU section", 1, true, "", "", "[EN]\r\nUname_wrong=Wrong:\r\n[TU]\r\nUname_wrong=Ge\xE7" "ersiz:\r\n",
         "Username may be empty or contains illegal characters.", "Ge\xE7" "ersiz:"},
    };
    StartWithSavePlugin();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove("msg.ini");
        if (c.msgIni != nullptr) cd.Write("msg.ini", c.msgIni);
        c.language == 1 ? Form1->Image_TuClick(Form1) : Form1->Image_EngClick(Form1);
        // Type puts text in the box without choosing an item, which fails the first check.
        if (c.itemChosen)
            backend.Choose(*Form1->CB_ChooseItem, 1);
        else
            backend.Type(*Form1->CB_ChooseItem, "typed, not chosen");
        // Clears boxes left by earlier steps, so exactly one box from this Save is expected.
        backend.ClearBoxes();

        Save(c.username, c.password);

        ASSERT_EQ(backend.Boxes().size(), 1u);
        const vcl::Box& box = backend.Boxes()[0];
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(box.caption, c.caption);
        EXPECT_EQ(box.style, MB_OK | MB_ICONWARNING);
        EXPECT_EQ(box.owner, Form1->Handle());
        EXPECT_TRUE(calls.empty());
        EXPECT_TRUE(Form1->Pn_Settings->Visible());
        EXPECT_FALSE(Form1->Memo_Info->Visible());
    }
}

// A 63-byte user name is accepted. The plug-in receives the form's own UsernameBuffer and
// PasswordBuffer pointers, the wireless values, context 0 and LogPluginMessage as the callback.
TEST_F(SaveTest, PluginGetsTheInputsTheWirelessFieldsAndTheCallback) {
    StartWithSavePlugin();
    backend.Choose(*Form1->CB_ChooseItem, 1);
    const std::string username(63, 'u');
    Save(username, "pass word");

    ASSERT_EQ(calls.size(), 1u);
    const FixtureSaveCall& call = calls[0];
    EXPECT_EQ(call.nLanguage, 0);
    EXPECT_EQ(call.nIndex, 1);
    EXPECT_EQ(call.username, username);
    EXPECT_EQ(call.password, "pass word");
    EXPECT_EQ(call.usernamePointer, UsernameBuffer);
    EXPECT_EQ(call.passwordPointer, PasswordBuffer);
    EXPECT_EQ(call.wirelessSlot, 1u);
    EXPECT_EQ(call.ssid, "HomeNet");
    EXPECT_EQ(call.channel, "6");
    EXPECT_EQ(call.nContext, 0);
    EXPECT_EQ(call.callback, &LogPluginMessage);
    EXPECT_TRUE(backend.Boxes().empty());
}

TEST_F(SaveTest, EmptyWirelessValuesArriveAsEmptyTexts) {
    // This index.ini has no wireless section. The SSID and channel still arrive as non-null, empty
    // texts.
    cd.Write("English/index.ini", "[index]\r\nItemCount=2\r\n");
    StartWithSavePlugin();
    Save("user", "secret");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(calls[0].ssidNull);
    EXPECT_FALSE(calls[0].channelNull);
    EXPECT_EQ(calls[0].ssid, "");
    EXPECT_EQ(calls[0].channel, "");
}

// The panes as the plug-in and the boxes saw them.
struct PaneView {
    bool paneVisible = false;
    bool settingsVisible = false;
    std::string paneText;
};
PaneView Panes() {
    return {Form1->Memo_Info->Visible(), Form1->Pn_Settings->Visible(), Form1->Memo_Info->Text()};
}
// A global rather than a capture, so the captureless lambda in script.during can write it.
PaneView duringCall;

struct OutcomeCase {
    int result;
    bool commProblemBox;
};

class SaveOutcome : public SaveTest, public testing::WithParamInterface<OutcomeCase> {};

// The pane is shown during the call with the settings hidden. Results 1 to 4 show the
// communication box over the progress text. Result 0 appends the wait line and keeps the pane. Any
// other result clears and hides the pane and returns to the settings with the inputs kept.
TEST_P(SaveOutcome, ResultDecidesBoxAndPane) {
    const OutcomeCase c = GetParam();
    // The first text has no line end: the second continues its line.
    script.messages = {"Checking the gateway ...", " it answers.\r\n", "bare line\n"};
    script.result = c.result;
    script.during = [] { duringCall = Panes(); };
    const std::string progress = "Checking the gateway ... it answers.\r\nbare line\n";
    StartWithSavePlugin();
    std::vector<PaneView> underBoxes;
    // Takes a snapshot of the panes at the moment each box appears.
    backend.OnBox = [&](const vcl::Box&) { underBoxes.push_back(Panes()); };
    // Reset, so a snapshot from an earlier run cannot satisfy the checks.
    duringCall = {};

    Save("user", "secret");

    EXPECT_TRUE(duringCall.paneVisible);
    EXPECT_FALSE(duringCall.settingsVisible);
    EXPECT_EQ(duringCall.paneText, progress);  // the built-in line was cleared first
    if (c.commProblemBox) {
        ASSERT_EQ(backend.Boxes().size(), 1u);
        const vcl::Box& box = backend.Boxes()[0];
        EXPECT_EQ(box.text,
                  "Problem with communication (device is not reachable), please check your network configuration "
                  "and optionaly reset router to factory default.");
        EXPECT_EQ(box.caption, "Error:");
        EXPECT_EQ(box.style, MB_OK | MB_ICONERROR);
        EXPECT_EQ(box.owner, Form1->Handle());
        EXPECT_TRUE(underBoxes[0].paneVisible);
        EXPECT_EQ(underBoxes[0].paneText, progress);
    } else {
        EXPECT_TRUE(backend.Boxes().empty());
    }
    if (c.result == 0) {
        EXPECT_EQ(Form1->Memo_Info->Text(), progress + kWaitReboot + "\r\n");
        EXPECT_TRUE(Form1->Memo_Info->Visible());
        EXPECT_FALSE(Form1->Pn_Settings->Visible());
        return;
    }
    EXPECT_FALSE(Form1->Memo_Info->Visible());
    EXPECT_EQ(Form1->Memo_Info->Text(), "");
    EXPECT_TRUE(Form1->Pn_Settings->Visible());
    EXPECT_EQ(Form1->Ed_Username->Text(), "user");
    EXPECT_EQ(Form1->Ed_Password->Text(), "secret");
    EXPECT_EQ(Form1->CB_ChooseItem->ItemIndex(), 0);
    // Back at the settings, the next press saves again.
    backend.Click(*Form1->Pn_SaveConfig);
    EXPECT_EQ(calls.size(), 2u);
}

// Results 1 to 4 expect the communication box; 0, 5, 7 and -1 expect none.
INSTANTIATE_TEST_SUITE_P(Results, SaveOutcome,
                         testing::Values(OutcomeCase{0, false}, OutcomeCase{1, true}, OutcomeCase{2, true},
                                         OutcomeCase{3, true}, OutcomeCase{4, true}, OutcomeCase{5, false},
                                         OutcomeCase{7, false}, OutcomeCase{-1, false}),
                         [](const testing::TestParamInfo<OutcomeCase>& info) {
                             // Test names may hold only letters, digits and underscores, so -1
                             // becomes ResultMinus1.
                             return "Result" + std::string(info.param.result < 0 ? "Minus" : "") +
                                    std::to_string(info.param.result < 0 ? -info.param.result : info.param.result);
                         });

// msg.ini has only an EN section. In Turkish, the box text is the built-in Turkish one, not EN's
// Comm_problem. The caption stays "Error:" rather than EN's "Failure:", and the later success line
// is also built-in Turkish.
TEST_F(SaveTest, TurkishWithoutTUSectionTakesTheTurkishCommunicationTexts) {
    cd.Write("msg.ini", "[EN]\r\nError=Failure:\r\nWait_reboot=Wait.\r\nComm_problem=No line.\r\n");
    StartWithSavePlugin();
    Form1->Image_TuClick(Form1);
    backend.Choose(*Form1->CB_ChooseItem, 0);

    script.result = 2;
    Save("user", "secret");
    ASSERT_EQ(backend.Boxes().size(), 1u);
    EXPECT_EQ(backend.Boxes()[0].text,
              "Ba\xF0" "lant?problemi (ayg\xFD" "ta eri\xFE" "ilemiyor),l\xFC" "tfen network ayarlar\xFD" "n\xFD"
              "z?kontrol edin , gerekirse router ayarlar\xFD" "n\xFD" "z?fabrika ayarlar\xFD" "na \xE7" "evirin.");
    EXPECT_EQ(backend.Boxes()[0].caption, "Error:");

    script.result = 0;
    backend.Click(*Form1->Pn_SaveConfig);
    EXPECT_EQ(Form1->Memo_Info->Text(), "30 saniye sonra ba\xF0" "lant\xFD" "n\xFD" "z?kontrol edebilirsiniz.\r\n");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].nLanguage, 1);
}

// With fixture_items.dll as the plug-in and one item, Save shows only ExternalExceptionNotice. The
// message pane is left shown and empty, and the settings stay hidden.
TEST_F(SaveTest, MissingExportShowsTheGenericNoticeAndLeavesTheEmptyPane) {
    UsePlugin("fixture_items.dll");
    SetItems(0, {"Only item"});
    Start();
    backend.ClearBoxes();
    Save("user", "secret");
    EXPECT_THAT(BoxTexts(), ElementsAre(ExternalExceptionNotice));
    EXPECT_TRUE(Form1->Memo_Info->Visible());
    EXPECT_EQ(Form1->Memo_Info->Text(), "");
    EXPECT_FALSE(Form1->Pn_Settings->Visible());
}

}  // namespace
