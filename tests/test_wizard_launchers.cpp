// The manual and USB driver buttons start the programs on the CD with their command lines; a
// recorder program stands in for both.
#include "argv_records.h"
#include "wizard_fixture.h"

#include <gmock/gmock.h>

#include <cstdlib>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

class LauncherTest : public WizardTest {
protected:
    // The variable is set for the fixture's whole lifetime, so each recorder copy started from the
    // CD writes under cd/record.
    LauncherTest() { setenv("ARGV_RECORD", (cd.path() / "record").c_str(), 1); }
    ~LauncherTest() override { unsetenv("ARGV_RECORD"); }

    // copy_file throws if the target exists, so each program can be placed only once per test.
    void PlaceProgram(const std::string& relative) {
        std::filesystem::create_directories((cd.path() / relative).parent_path());
        std::filesystem::copy_file(ARGV_RECORDER, cd.path() / relative);
    }
    void StartAndPlaceTheReader() {
        UsePlugin("fixture_items.dll");
        Start();
        // Clears the boxes left by startup, so later checks see only boxes from the launchers.
        backend.ClearBoxes();
        PlaceProgram("Acrobat/Reader/AcroRd32.exe");
    }
    // The buttons are out of the user's reach; their click handlers run all the same.
    static void Press(TPanel* button) { button->OnClick(button); }
    std::vector<ArgvRecord> Records(std::size_t count) { return WaitForArgvRecords(cd.path() / "record", count); }
};

// For each case, the reader gets one argument: Manual/ plus the file name for the current
// language. The name comes from msg.ini's section when present, else from the built-in default.
// Turkish with no TU section uses the default TU file, not the EN entry. Backslashes become
// slashes, and blanks, quotes and shell marks stay inside the single argument.
TEST_F(LauncherTest, ReaderGetsTheManualOfTheLanguageAsOneArgument) {
    const struct {
        const char* name;
        int language;
        const char* msgIni;  // nullptr: no msg.ini
        std::string argument;
    } cases[] = {
        {"English default", 0, nullptr, "Manual/Manual-EN.pdf"},
        {"Turkish default", 1, nullptr, "Manual/Manual-TU.pdf"},
        {"Turkish without a TU section", 1, "[EN]\r\nManual=English.pdf\r\n", "Manual/Manual-TU.pdf"},
        {"blanks inside", 0, "[EN]\r\nManual=My Guide  v2.pdf\r\n", "Manual/My Guide  v2.pdf"},
        {"quotes and shell marks inside", 0, "[EN]\r\nManual=a\" & touch made; \"b $(touch made).pdf\r\n",
         "Manual/a\" & touch made; \"b $(touch made).pdf"},
        {"trailing backslash", 0, "[EN]\r\nManual=folder\\\r\n", "Manual/folder/"},
    };
    StartAndPlaceTheReader();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove("msg.ini");
        // Removes earlier record files, so Records(1) sees only this press.
        for (const auto& entry : std::filesystem::directory_iterator(cd.path()))
            if (entry.path().filename().string().rfind("record.", 0) == 0) std::filesystem::remove(entry.path());
        if (c.msgIni != nullptr) cd.Write("msg.ini", c.msgIni);
        c.language == 1 ? Form1->Image_TuClick(Form1) : Form1->Image_EngClick(Form1);

        Press(Form1->Pn_ReadManual);

        EXPECT_THAT(Records(1), ElementsAre(ElementsAre("Acrobat/Reader/AcroRd32.exe", c.argument)));
    }
    // No "made" file means nothing passed the argument through a shell.
    EXPECT_FALSE(std::filesystem::exists("made"));
    EXPECT_THAT(BoxTexts(), IsEmpty());
}

// Each of the two presses starts its own copy, which receives only its program name.
TEST_F(LauncherTest, DriverInstallerStartsWithoutArgumentsAtEachPress) {
    StartAndPlaceTheReader();
    PlaceProgram("USB Driver/Setup.exe");
    Press(Form1->Pn_InstallUSBDriver);
    Press(Form1->Pn_InstallUSBDriver);
    EXPECT_THAT(Records(2), ElementsAre(ElementsAre("USB Driver/Setup.exe"), ElementsAre("USB Driver/Setup.exe")));
}

// Neither program is placed, and pressing both buttons still shows no box.
TEST_F(LauncherTest, MissingProgramsGiveNoMessage) {
    UsePlugin("fixture_items.dll");
    Start();
    backend.ClearBoxes();
    Press(Form1->Pn_ReadManual);
    Press(Form1->Pn_InstallUSBDriver);
    EXPECT_THAT(BoxTexts(), IsEmpty());
}

}  // namespace
