/*
 * Tests what the wizard shows at startup. Each test writes ini files into the fixture's CD folder,
 * picks a plug-in library and the item titles it serves for each language index, then calls Start,
 * or creates the form directly in the last test. It then checks the captions, layout, item list,
 * wireless presets, message boxes and whether the wizard ends at the next turn. Parameterized
 * suites vary the USB button flag, the channel preset and the way the English picture is
 * unreadable. Items and Captions flatten window state into vectors that gmock matchers compare in
 * a fixed order.
 */
#include "wizard_fixture.h"

#include <gmock/gmock.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

// Reads the combo's entries in index order, so duplicates and empty titles show up as they are; an
// empty combo gives an empty vector.
std::vector<std::string> Items(const TComboBox& combo) {
    std::vector<std::string> items;
    for (int i = 0; i < combo.Items().Count(); ++i) items.push_back(combo.Items()[i]);
    return items;
}

// The order is the choose label, the two field labels, then the manual, driver and save panels;
// every ElementsAre over Captions in this file lists texts in this order.
std::vector<std::string> Captions() {
    return {Form1->Lb_ChooseItem->Caption(), Form1->Lb_Username->Caption(),   Form1->Lb_Password->Caption(),
            Form1->Pn_ReadManual->Caption(), Form1->Pn_InstallUSBDriver->Caption(), Form1->Pn_SaveConfig->Caption()};
}

// The [Other] section holds the USB button flag, and the two language sections have the same keys,
// with CRLF line ends. Byte escapes are split into separate adjacent literals so that a following
// hex-digit letter, as in "\xE7" "e", is not read as part of the escape.
const char* const LanguageIni =
    "[Other]\r\nUSB_InstBtn=YES\r\n"
    "[EN]\r\nlanguage=English\r\nLb_Choose=Pick one:\r\nLb_Username=User:\r\nLb_Password=Pass:\r\n"
    "Btn_Read=Manual\r\nBtn_Install=Driver\r\nBtn_Save=Save\r\n"
    "[TU]\r\nlanguage=T\xFC" "rk\xE7" "e\r\nLb_Choose=Se\xE7" "in:\r\nLb_Username=Kullan\xFD" "c\xFD:\r\n"
    "Lb_Password=\xDE" "ifre:\r\nBtn_Read=K\xFD" "lavuz\r\nBtn_Install=S\xFC" "r\xFC" "c\xFC\r\nBtn_Save=Kaydet\r\n";

TEST_F(WizardTest, ShowPreparesTheEnglishWindowFromTheIniFiles) {
    // At 40 characters the value must reach both WirelessSSID and the edit uncut, as the checks
    // near the end confirm.
    std::string ssid(40, 's');  // longer than the edit lets anyone type
    cd.Write("English/index.ini", "[wireless_settings]\r\ndefault_ssid=" + ssid + "\r\ndefault_channel=6\r\n");
    cd.Write("language.ini", LanguageIni);
    UsePlugin("fixture_items.dll");
    SetItems(0, {"Home", "Office"});
    Start();

    EXPECT_THAT(Captions(), ElementsAre("Pick one:", "User:", "Pass:", "Manual", "Driver", "Save"));
    EXPECT_EQ(Form1->Image_Eng->Hint(), "English");
    EXPECT_EQ(Form1->Image_Tu->Hint(), "T\xFC" "rk\xE7" "e");
    // The built-in defaults put this panel at 95, and only a value of NO moves it there; "YES"
    // keeps it at 120.
    EXPECT_EQ(Form1->Pn_SaveConfig->Left(), 120);  // "YES" moves nothing
    EXPECT_FALSE(Form1->Pn_InstallUSBDriver->Visible());
    EXPECT_EQ(Form1->Image1->Width(), 480);
    EXPECT_EQ(Form1->Image1->Height(), 240);
    EXPECT_EQ(CurrentLanguage, 0);
    EXPECT_THAT(Items(*Form1->CB_ChooseItem), ElementsAre("Home", "Office"));
    EXPECT_EQ(Form1->CB_ChooseItem->ItemIndex(), 0);
    EXPECT_EQ(Form1->CB_ChooseItem->Text(), "Home");
    EXPECT_TRUE(Form1->Pn_Settings->Visible());
    EXPECT_FALSE(Form1->Memo_Info->Visible());
    EXPECT_FALSE(Form1->Pn_WirelessSetting->Visible());
    EXPECT_EQ(Form1->ActiveControl(), Form1->Ed_Username);
    EXPECT_EQ(Form1->WirelessSSID, ssid);
    EXPECT_EQ(Form1->Edit_PrimarySSID->Text(), ssid);
    EXPECT_EQ(Form1->WirelessChannel, "6");
    EXPECT_TRUE(Form1->WirelessEnable);
    EXPECT_TRUE(Form1->CB_WirelessEnable->Checked());
    EXPECT_EQ(Form1->ComboBox_WirelessChannel->Text(), "6");
    // No message box, and the wizard keeps running after the show.
    EXPECT_THAT(BoxTexts(), IsEmpty());
    EXPECT_FALSE(EndsAtNextTurn());
}

// With no language.ini the layout matches USB_InstBtn=NO: save panel at 95 and the driver button
// hidden.
TEST_F(WizardTest, WithoutLanguageIniTheBuiltInTextsApply) {
    UsePlugin("fixture_items.dll");
    Start();
    // The profile reading drops the trailing blanks of the defaults.
    EXPECT_THAT(Captions(), ElementsAre(" Choose your required configuration", "Username:", "Password:", "Read Manual",
                                        "Install/Uninstall USB Driver", "Save config to device"));
    EXPECT_EQ(Form1->Image_Eng->Hint(), "All configurations (English)");
    EXPECT_EQ(Form1->Image_Tu->Hint(), "T\xFC" "rkiye");
    EXPECT_EQ(Form1->Pn_SaveConfig->Left(), 95);
    EXPECT_EQ(Form1->Pn_ReadManual->Left(), 25);
    EXPECT_EQ(Form1->Pn_ReadManual->Width(), 161);
    EXPECT_FALSE(Form1->Pn_InstallUSBDriver->Visible());

    // Without language.ini, switching to Turkish also uses built-in texts instead of profile
    // values.
    Form1->Image_TuClick(Form1);
    EXPECT_THAT(Captions(), ElementsAre(" Gerekli Yap\xFD" "land\xFD" "rmay?Se\xE7" "in", "Kullan\xFD" "c?Ad?",
                                        "\xDE" "ifre:", "Kullan\xFD" "m K\xFD" "lavuzu", "USB S\xFC" "r\xFC" "c?Kurulumu",
                                        "Yap\xFD" "land\xFD" "rmay?Kaydet"));
}

// One USB_InstBtn value, and the Left that the save panel must have with it.
struct UsbButtonCase {
    const char* value;
    int saveLeft;
};

// Lets gtest print the case as its quoted value in failure messages.
void PrintTo(const UsbButtonCase& c, std::ostream* os) {
    *os << '"' << c.value << '"';
}

class UsbButtonTest : public WizardTest, public testing::WithParamInterface<UsbButtonCase> {};

TEST_P(UsbButtonTest, NoInAnyCaseHidesTheDriverButtonAndMovesTheOthers) {
    // Uses LF-only line ends, unlike LanguageIni's CRLF, so both ends are exercised.
    cd.Write("language.ini", std::string("[Other]\nUSB_InstBtn=") + GetParam().value + "\n");
    UsePlugin("fixture_items.dll");
    Start();
    EXPECT_EQ(Form1->Pn_SaveConfig->Left(), GetParam().saveLeft);
    EXPECT_FALSE(Form1->Pn_InstallUSBDriver->Visible());
}

// Only NO in any letter case counts as no. "NO!" is handled like YES and leaves the panel at 120,
// so the match covers the whole value.
INSTANTIATE_TEST_SUITE_P(Values, UsbButtonTest,
                         testing::Values(UsbButtonCase{"NO", 95}, UsbButtonCase{"no", 95}, UsbButtonCase{"No", 95},
                                         UsbButtonCase{"YES", 120}, UsbButtonCase{"NO!", 120}));

struct ChannelCase {
    const char* value;
    int itemIndex;
};

void PrintTo(const ChannelCase& c, std::ostream* os) {
    *os << '"' << c.value << '"';
}

class ChannelPresetTest : public WizardTest, public testing::WithParamInterface<ChannelCase> {};

// The expected index is the leading number minus one for 1 to 13, for example "3x" gives 3 and
// then index 2. Empty, 0, 14, negative, non-numeric or overflowing text selects nothing (-1),
// while WirelessChannel keeps the raw text in every case.
TEST_P(ChannelPresetTest, LeadingNumberChoosesTheChannelOrNone) {
    cd.Write("English/index.ini", std::string("[wireless_settings]\ndefault_channel=") + GetParam().value + "\n");
    UsePlugin("fixture_items.dll");
    Start();
    EXPECT_EQ(Form1->ComboBox_WirelessChannel->ItemIndex(), GetParam().itemIndex);
    EXPECT_EQ(Form1->WirelessChannel, GetParam().value);
    EXPECT_THAT(BoxTexts(), IsEmpty());
    EXPECT_FALSE(EndsAtNextTurn());
}

INSTANTIATE_TEST_SUITE_P(Values, ChannelPresetTest,
                         testing::Values(ChannelCase{"6", 5}, ChannelCase{"1", 0}, ChannelCase{"13", 12},
                                         ChannelCase{"3x", 2}, ChannelCase{"", -1}, ChannelCase{"0", -1},
                                         ChannelCase{"14", -1}, ChannelCase{"abc", -1}, ChannelCase{"-2", -1},
                                         ChannelCase{"99999999999", -1}));

// The Turkish list comes from the plug-in's item set 1 with its duplicate kept, and nothing is
// chosen, so the combo shows the Turkish prompt. The typed user name and the SSID read at start
// are untouched.
TEST_F(WizardTest, TurkishSwitchReplacesPictureCaptionsAndListOnly) {
    cd.Write("language.ini", LanguageIni);
    UsePlugin("fixture_items.dll");
    SetItems(0, {"Home"});
    SetItems(1, {"Ev", "\xDE" "irket", "Ev"});
    Start();
    Form1->Ed_Username->SetText("admin");

    Form1->Image_TuClick(Form1);
    EXPECT_EQ(CurrentLanguage, 1);
    EXPECT_EQ(Form1->Image1->Width(), 470);
    EXPECT_THAT(Captions(), ElementsAre("Se\xE7" "in:", "Kullan\xFD" "c\xFD:", "\xDE" "ifre:", "K\xFD" "lavuz",
                                        "S\xFC" "r\xFC" "c\xFC", "Kaydet"));
    EXPECT_THAT(Items(*Form1->CB_ChooseItem), ElementsAre("Ev", "\xDE" "irket", "Ev"));
    EXPECT_EQ(Form1->CB_ChooseItem->ItemIndex(), -1);
    EXPECT_EQ(Form1->CB_ChooseItem->Text(), "Gerekli yapilandirmayi secin");
    EXPECT_EQ(Form1->Ed_Username->Text(), "admin");
    EXPECT_EQ(Form1->WirelessSSID, "HomeNet");

    // Switching back refills from item set 0 and selects its first entry again.
    Form1->Image_EngClick(Form1);  // asks the plug-in afresh
    EXPECT_THAT(Items(*Form1->CB_ChooseItem), ElementsAre("Home"));
    EXPECT_EQ(Form1->CB_ChooseItem->Text(), "Home");
}

// Titles are neither merged nor filtered: the empty one and the repeated one stay, and the first
// is selected.
TEST_F(WizardTest, ItemListTakesEveryTitleAsItIs) {
    UsePlugin("fixture_items.dll");
    SetItems(0, {"Same", "", "Same"});
    Start();
    EXPECT_THAT(Items(*Form1->CB_ChooseItem), ElementsAre("Same", "", "Same"));
    EXPECT_EQ(Form1->CB_ChooseItem->ItemIndex(), 0);

    // An empty list leaves no selection, and the combo shows the English prompt as its text.
    SetItems(0, {});
    Form1->FillItemList();
    EXPECT_THAT(Items(*Form1->CB_ChooseItem), IsEmpty());
    EXPECT_EQ(Form1->CB_ChooseItem->ItemIndex(), -1);
    EXPECT_EQ(Form1->CB_ChooseItem->Text(), "Choose your required configuration");

    // Setting the language index directly, without a click, is enough for FillItemList to use the
    // Turkish prompt.
    CurrentLanguage = 1;  // Turkish prompts whether or not the list has items
    Form1->FillItemList();
    EXPECT_EQ(Form1->CB_ChooseItem->Text(), "Gerekli yapilandirmayi secin");
}

TEST_F(WizardTest, TitleLongerThanTheBufferArrivesCutTo1023Bytes) {
    // The title is 1026 bytes long: the first 1023 'a' bytes arrive and the trailing "cut" is
    // lost.
    std::string title = std::string(1023, 'a') + "cut";
    UsePlugin("fixture_items.dll");
    SetItems(0, {title.c_str()});
    Start();
    EXPECT_THAT(Items(*Form1->CB_ChooseItem), ElementsAre(std::string(1023, 'a')));
}

TEST_F(WizardTest, OtherLanguageChangesNoCaption) {
    UsePlugin("fixture_items.dll");
    Start();
    std::vector<std::string> before = Captions();
    // Index 2 is neither 0 nor 1, and it leaves every caption as it was.
    Form1->ApplyLanguageTexts(2);
    EXPECT_EQ(Captions(), before);
}

// A picture that is no regular file, or declares a size no picture comes near, counts as missing:
// the window comes at once, and the process does not fill its memory.
struct PictureCase {
    // Used both as the printed value and as the test name suffix.
    const char* name;
    // Puts something at the picture's path after the real file has been removed; the "Missing"
    // case does nothing.
    void (*replace)(const std::filesystem::path& picture);
};

void PrintTo(const PictureCase& c, std::ostream* os) {
    *os << c.name;
}

class EnglishPictureTest : public WizardTest, public testing::WithParamInterface<PictureCase> {};

TEST_P(EnglishPictureTest, UnreadablePictureLeavesTheBuiltInWindow) {
    const std::filesystem::path picture = cd.path() / "English/pics/E_FACE.JPG";
    std::filesystem::remove(picture);
    // The fixture's picture is removed first, so each case starts from an absent file.
    GetParam().replace(picture);
    UsePlugin("fixture_items.dll");
    SetItems(0, {"Home"});
    Start();
    ASSERT_EQ(backend.Boxes().size(), 1u);
    // The box names the picture by its CD-relative path with backslashes, in quotes.
    EXPECT_THAT(backend.Boxes()[0].text, HasSubstr("\"English\\pics\\E_FACE.JPG\""));
    EXPECT_EQ(backend.Boxes()[0].style, MB_OK | MB_ICONERROR);
    EXPECT_TRUE(Form1->Visible());
    // 495 x 250 is the built-in background, so the window keeps its design-time size and captions.
    EXPECT_EQ(Form1->Image1->Width(), 495);
    EXPECT_EQ(Form1->Image1->Height(), 250);
    EXPECT_THAT(Captions(), ElementsAre(" Choose your required configuration:", "Username:", "Password:", "Read Manual",
                                        "Install USB Driver", "Save Config"));
    // The show stopped at the picture error, so the item list was never filled and the combo keeps
    // its design-time prompt.
    EXPECT_THAT(Items(*Form1->CB_ChooseItem), IsEmpty());
    EXPECT_EQ(Form1->CB_ChooseItem->Text(), "Choose your required configuration");
    EXPECT_EQ(Form1->ActiveControl(), nullptr);  // the show ended before the focus
    EXPECT_FALSE(EndsAtNextTurn());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, EnglishPictureTest,
    testing::Values(PictureCase{"Missing", [](const std::filesystem::path&) {}},
                    PictureCase{"Fifo", [](const std::filesystem::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
                    PictureCase{"LinkToDevZero",
                                [](const std::filesystem::path& p) { std::filesystem::create_symlink("/dev/zero", p); }},
                    PictureCase{"Declares65000By65000",
                                [](const std::filesystem::path& p) {
                                    std::ofstream(p, std::ios::binary) << JpegOfSize(65000, 65000);
                                }}),
    [](const testing::TestParamInfo<PictureCase>& info) { return std::string(info.param.name); });

// A missing Turkish picture makes the switch stop before anything changes: one error box, language
// 0, and the English captions, list and 480 width stay.
TEST_F(WizardTest, MissingTurkishPictureKeepsTheWizardEnglish) {
    std::filesystem::remove(cd.path() / "Turkish/pics/T_FACE.JPG");
    UsePlugin("fixture_items.dll");
    SetItems(0, {"Home"});
    SetItems(1, {"Ev"});
    Start();
    std::vector<std::string> captions = Captions();
    // The hotspot lies under the background, so dispatch its click as the framework would.
    vcl::Input::MouseDown(*Form1->Image_Tu, mbLeft, 0, 1, 1);
    vcl::Input::MouseUp(*Form1->Image_Tu, mbLeft, 0, 1, 1);
    ASSERT_EQ(backend.Boxes().size(), 1u);
    EXPECT_THAT(backend.Boxes()[0].text, HasSubstr("\"Turkish\\pics\\T_FACE.JPG\""));
    EXPECT_EQ(CurrentLanguage, 0);
    EXPECT_EQ(Captions(), captions);
    EXPECT_THAT(Items(*Form1->CB_ChooseItem), ElementsAre("Home"));
    EXPECT_EQ(Form1->Image1->Width(), 480);
}

// A missing index.ini gives a plain MB_OK box, leaves the wireless presets empty and lets the show
// finish, after which the wizard ends at the next turn.
TEST_F(WizardTest, MissingEnglishIndexIniEndsTheWizardAfterTheShow) {
    std::filesystem::remove(cd.path() / "English/index.ini");
    UsePlugin("fixture_items.dll");
    SetItems(0, {"Home"});
    Start();
    EXPECT_THAT(BoxTexts(), ElementsAre("Can not find index.ini under current path"));
    EXPECT_EQ(backend.Boxes()[0].style, MB_OK);
    EXPECT_EQ(Form1->WirelessSSID, "");
    EXPECT_EQ(Form1->WirelessChannel, "");
    EXPECT_EQ(Form1->CB_ChooseItem->Text(), "Home");  // the show ran to its end
    EXPECT_EQ(Form1->ActiveControl(), Form1->Ed_Username);
    EXPECT_TRUE(EndsAtNextTurn());
}

// A plug-in without the title function raises the generic notice once; the list stays empty but
// the captions are still set, and the wizard goes on.
TEST_F(WizardTest, MissingGetItemTitleShowsTheGenericNoticeAndGoesOn) {
    UsePlugin("fixture_countonly.dll");
    Start();
    EXPECT_THAT(BoxTexts(), ElementsAre(ExternalExceptionNotice));
    EXPECT_THAT(Items(*Form1->CB_ChooseItem), IsEmpty());
    EXPECT_EQ(Form1->CB_ChooseItem->Text(), "Choose your required configuration");
    EXPECT_EQ(Form1->Pn_SaveConfig->Caption(), "Save config to device");
    EXPECT_FALSE(EndsAtNextTurn());
}

TEST_F(WizardTest, WithoutPluginTheWindowIsShownOnceAndTheWizardEnds) {
    // No UsePlugin call precedes this, so creating the form already reports the missing DLL,
    // before any show.
    app->CreateForm(Form1);
    EXPECT_THAT(BoxTexts(), ElementsAre("Can not find DLL file!"));
    EXPECT_EQ(PluginModule, nullptr);
    EXPECT_TRUE(EndsAtNextTurn());  // Run shows the form first
    EXPECT_TRUE(Form1->Visible());
    EXPECT_EQ(Form1->Pn_SaveConfig->Caption(), "Save config to device");
    EXPECT_EQ(Form1->ActiveControl(), Form1->Ed_Username);
    // Showing the form adds no second box; the only box is the one from creation.
    EXPECT_THAT(BoxTexts(), ElementsAre("Can not find DLL file!"));
}

}  // namespace
