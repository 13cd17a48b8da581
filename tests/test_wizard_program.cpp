// The whole program on the headless backend (wizard_driver), started in a fixture CD with the
// real Plugin.dll beside it, as a user starts setup from the CD root.
#include "jpeg_of_size.h"
#include "private_places.h"
#include "read_to_the_end.h"
#include "scratch_dir.h"

#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

using testing::HasSubstr;
using testing::Not;

namespace {

// exitCode is -1 when the pipe cannot be made or the child does not exit normally; output is
// everything the child wrote to stdout.
struct Outcome {
    int exitCode;
    std::string output;
};

class ProgramTest : public testing::Test {
protected:
    // The driver is copied in as "setup". Each language gets an index.ini, and both get a 495 by
    // 250 face picture. English also gets the wireless defaults.
    ProgramTest() {
        std::filesystem::copy_file(WIZARD_DRIVER, cd.path() / "setup");
        cd.Write("English/index.ini",
                 "[index]\r\nItemCount=2\r\nTitle1=Home gateway\r\nTitle2=Office\r\n"
                 "[wireless_settings]\r\ndefault_ssid=HomeNet\r\ndefault_channel=11\r\n");
        cd.Write("Turkish/index.ini", "[index]\r\nItemCount=1\r\nTitle1=Ev a\xF0\xFD\r\n");
        cd.Write("English/pics/E_FACE.JPG", JpegOfSize(495, 250));
        cd.Write("Turkish/pics/T_FACE.JPG", JpegOfSize(495, 250));
    }

    void SetUp() override {
        // When entering the private places failed, SkipOrFail decides the outcome before any
        // program starts.
        if (!privatePlaces) return SkipOrFail(privatePlaces);
    }

    // Copies the real plug-in library beside setup under the name Plugin.dll.
    void WithPlugin() { std::filesystem::copy_file(PLUGIN_LIBRARY, cd.path() / "Plugin.dll"); }

    // Starts setup in the CD root with the script on its standard input and waits for its end.
    Outcome Start(const std::string& script) {
        // The script is opened by relative name after the child's chdir, so it must be written
        // into the CD folder.
        cd.Write("script.txt", script);
        int out[2];
        if (pipe(out) != 0) return {-1, ""};
        pid_t child = fork();
        if (child == 0) {
            // Exit codes 126, 125 and 127 mark a failed chdir, failed place arrangement and failed
            // exec, so setup never ran.
            if (chdir(cd.path().c_str()) != 0) _exit(126);
            // The CD stays reachable as the working folder whatever the mounts then hide.
            if (arrangePlaces != nullptr && !(EnterPrivateMounts() && arrangePlaces())) {
                std::perror("arranging the lock's places");
                _exit(125);
            }
            // The started copy's temporary files go into the runtime scratch folder.
            setenv("TMPDIR", runtime.path().c_str(), 1);
            int in = open("script.txt", O_RDONLY);
            dup2(in, 0);
            dup2(out[1], 1);
            // The child closes its read end, so only the parent holds it.
            close(out[0]);
            execl("./setup", "setup", static_cast<char*>(nullptr));
            _exit(127);
        }
        // The parent must close its write end before reading, or ReadToTheEnd would never see end
        // of file.
        close(out[1]);
        const std::string output = ReadToTheEnd(out[0]);
        int status = 0;
        waitpid(child, &status, 0);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
    }

    static int CountOf(const std::string& text, const std::string& part) {
        int count = 0;
        // The search resumes one byte past each match, so overlapping matches count: "aa" occurs
        // twice in "aaa".
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
        return count;
    }

    // The single-instance lock in places of the test's own, entered before the scratch folders
    // are made in its /tmp.
    const Entry privatePlaces = EnterPrivatePlaces();
    ScratchDir runtime;
    bool (*arrangePlaces)() = nullptr;  // in the started copy, before its exec
    ScratchDir cd;
};

// The output is split at the first "terminated": the English state is checked before it and the
// Turkish state after it.
TEST_F(ProgramTest, ListsThePluginsItemsInEnglishAndTurkish) {
    WithPlugin();
    Outcome run = Start("dump\nturkish\n");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_THAT(run.output, Not(HasSubstr("box ")));
    std::string english = run.output.substr(0, run.output.find("terminated"));
    EXPECT_THAT(english, HasSubstr("CB_ChooseItem visible=1 left=10 caption= index=0 text=Home gateway "
                                   "items=Home gateway|Office|"));
    EXPECT_THAT(english, HasSubstr("ComboBox_WirelessChannel visible=1 left=102 caption= index=10 text=11"));
    EXPECT_THAT(english, HasSubstr("focus Ed_Username"));
    std::string turkish = run.output.substr(run.output.find("terminated"));
    EXPECT_THAT(turkish, HasSubstr("language 1"));
    EXPECT_THAT(turkish, HasSubstr("index=-1 text=Gerekli yapilandirmayi secin items=Ev a\xF0\xFD|"));
}

// Without Plugin.dll and English/index.ini, exactly two boxes appear in this order: the missing
// DLL, then the missing index. The program reports "terminated 1".
TEST_F(ProgramTest, WithoutPluginDllTheShowCompletesAndTheProgramEnds) {
    std::filesystem::remove(cd.path() / "English/index.ini");
    Outcome run = Start("dump\n");
    EXPECT_EQ(run.exitCode, 0);
    // Only the two messages: the item list adds none.
    EXPECT_EQ(CountOf(run.output, "box "), 2);
    std::size_t dll = run.output.find("box caption=setup text=Can not find DLL file! style=0");
    std::size_t index = run.output.find("box caption=setup text=Can not find index.ini under current path style=0");
    ASSERT_NE(dll, std::string::npos);
    ASSERT_NE(index, std::string::npos);
    EXPECT_LT(dll, index);
    EXPECT_THAT(run.output, HasSubstr("terminated 1"));
    EXPECT_EQ(CountOf(run.output, "focus "), 1);  // the queued dump never ran
    EXPECT_THAT(run.output, HasSubstr("focus Ed_Username"));
    EXPECT_THAT(run.output, HasSubstr("Pn_SaveConfig visible=1 left=95 caption=Save config to device"));
}

TEST_F(ProgramTest, SecondCopyEndsAtOnceAndShowsNothing) {
    WithPlugin();
    // The child inherits the environment at fork, so the first round runs without XDG_RUNTIME_DIR.
    unsetenv("XDG_RUNTIME_DIR");
    ASSERT_NE(CreateMutexA(nullptr, FALSE, "Install Wizard can only run once!"), nullptr);
    // ERROR_SUCCESS shows that this process created the mutex rather than finding an existing one.
    ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    // The same user's second copy, whatever its runtime variable says.
    for (bool variable : {false, true}) {
        SCOPED_TRACE(variable ? "with XDG_RUNTIME_DIR" : "without XDG_RUNTIME_DIR");
        if (variable) setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        Outcome run = Start("dump\n");
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.output, "terminated 0\nexit 0\n");
    }
}

// NoPrivatePlace runs in the child before exec. The expected output equals the second-copy case:
// no box, then "terminated 0" and "exit 0".
TEST_F(ProgramTest, MutexThatCannotBeCreatedEndsAtOnceAndShowsNothing) {
    WithPlugin();
    arrangePlaces = NoPrivatePlace;
    Outcome run = Start("dump\n");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "terminated 0\nexit 0\n");
}

TEST_F(ProgramTest, ExceptionLeavingTheEventLoopIsShownAndTheProgramEnds) {
    WithPlugin();
    struct GuardCase {
        const char* command;
        const char* box;
    };
    // Style 16 is MB_ICONERROR. "raise Broken" shows its message, while "throw" shows an empty
    // text.
    for (GuardCase c : {GuardCase{"raise Broken", "box caption=setup text=Broken style=16\n"},
                        GuardCase{"throw", "box caption=setup text= style=16\n"}}) {
        SCOPED_TRACE(c.command);
        Outcome run = Start(std::string(c.command) + "\ndump\n");
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(CountOf(run.output, "box "), 1);
        EXPECT_THAT(run.output, HasSubstr(c.box));
        EXPECT_THAT(run.output, HasSubstr("terminated 0"));
        EXPECT_EQ(CountOf(run.output, "focus "), 1);  // the dump after it never ran
    }
}

// The close click ends the program with "terminated 1" before the queued dump runs, and no box
// appears.
TEST_F(ProgramTest, CloseButtonEndsTheProgram) {
    WithPlugin();
    Outcome run = Start("click Pn_Close\ndump\n");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_THAT(run.output, HasSubstr("terminated 1"));
    EXPECT_EQ(CountOf(run.output, "focus "), 1);
    EXPECT_THAT(run.output, Not(HasSubstr("box ")));
}

}  // namespace
