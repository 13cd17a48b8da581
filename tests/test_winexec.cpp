// Command-line splitting and quoting, and WinExec starting a recorder program directly.
#include <windows.h>

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "argv_records.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;

namespace {

using Words = std::vector<std::string>;

// Each row gives a command line and the words it must split into. The empty line still yields one
// empty program name, and blanks and tabs between words yield nothing. Quotes group text but are
// not kept: in "pro\"g x\"y z", the quote after "pro" keeps the blank, the next quote closes after
// "x", and the first word is "prog xy".
TEST(SplitCommandLine, FollowsTheWindowsRules) {
    // Past the program name, backslashes are literal unless a quote follows. An even run before a
    // quote is halved and the quote groups: a\\"b c" gives a\b c. An odd run is halved and the
    // last backslash makes the quote literal. Inside quotes, "" gives one literal quote.
    const struct {
        const char* line;
        Words words;
    } cases[] = {
        {"", {""}},
        {"prog", {"prog"}},
        {"  prog\ta  b\t", {"prog", "a", "b"}},
        {R"("C:\Program Files\x.exe" a)", {R"(C:\Program Files\x.exe)", "a"}},
        {R"(pro"g x"y z)", {"prog xy", "z"}},
        // No escapes in the program name: the backslash stays and the quote closes.
        {R"("a\" b)", {R"(a\)", "b"}},
        {R"(p "a b" c)", {"p", "a b", "c"}},
        {R"(p a"b c"d)", {"p", "ab cd"}},
        {R"(p "")", {"p", ""}},
        {R"(p "open to the end)", {"p", "open to the end"}},
        {R"(p a\\b\c)", {"p", R"(a\\b\c)"}},
        {R"(p a\"b)", {"p", R"(a"b)"}},
        {R"(p a\\"b c")", {"p", R"(a\b c)"}},
        {R"(p a\\\"b)", {"p", R"(a\"b)"}},
        {R"(p "a""b" c)", {"p", R"(a"b)", "c"}},
        {R"(p "x\\" y)", {"p", R"(x\)", "y"}},
        {R"(Acrobat\Reader\AcroRd32.exe  "Manual\Manual-EN.pdf")",
         {R"(Acrobat\Reader\AcroRd32.exe)", R"(Manual\Manual-EN.pdf)"}},
        {R"("USB Driver\Setup.exe")", {R"(USB Driver\Setup.exe)"}},
    };
    // Comparing whole vectors catches wrong splits as well as extra or missing empty words.
    for (const auto& c : cases) EXPECT_EQ(win32::SplitCommandLine(c.line), c.words) << c.line;
}

// Round trip: for each text, the quoted form placed between a program name and a following word
// must split back into exactly three words, with the text unchanged in the middle. The two fixed
// checks show that backslashes not before a quote are kept as they are, and that the result is
// wrapped in quotes even when the text has no blank.
TEST(QuoteArgument, GivesBackOneArgumentWhateverItHolds) {
    for (const std::string text : {"", "plain", "a b", R"(a"b)", R"(a\)", R"(a\"b)", R"(x" "y)", R"(\\)",
                                   R"("")", R"(Manual\My Manual.pdf)", "tab\there"}) {
        const std::string quoted = win32::QuoteArgument(text);
        // The trailing "next" catches a quoted form that runs past its end, such as a final
        // backslash that escapes the closing quote.
        EXPECT_EQ(win32::SplitCommandLine(("p " + quoted + " next").c_str()), (Words{"p", text, "next"})) << quoted;
    }
    EXPECT_EQ(win32::QuoteArgument(R"(Manual\Manual-EN.pdf)"), R"("Manual\Manual-EN.pdf")");
    EXPECT_EQ(win32::QuoteArgument(R"(Manual\a b\c.pdf)"), R"("Manual\a b\c.pdf")");
}

// Runs each test in a scratch folder as the current directory, with the recorder at hand.
class WinExecTest : public ::testing::Test {
protected:
    // The old folder is saved before switching into the scratch folder. ARGV_RECORD tells each
    // recorder copy to write under scratch/record.
    void SetUp() override {
        previous_ = fs::current_path();
        fs::current_path(scratch_.path());
        setenv("ARGV_RECORD", (scratch_.path() / "record").c_str(), 1);
    }
    // Restores the folder and removes the variable, so later tests inherit neither the scratch
    // folder nor the recorder's target.
    void TearDown() override {
        fs::current_path(previous_);
        unsetenv("ARGV_RECORD");
    }
    // Makes the parent folders, then copies the recorder binary. copy_file with default options
    // throws if the target exists, so each path can be placed only once per test.
    fs::path PlaceRecorder(const fs::path& relative) {
        fs::create_directories((scratch_.path() / relative).parent_path());
        fs::copy_file(ARGV_RECORDER, scratch_.path() / relative);
        return scratch_.path() / relative;
    }
    std::vector<ArgvRecord> Records(std::size_t count) { return WaitForArgvRecords(scratch_.path() / "record", count); }

    ScratchDir scratch_;
    fs::path previous_;
};

// The expected words show that shell marks, redirections and substitutions all arrive as literal
// arguments, that c\"d becomes c"d, and that backslashes become slashes in the program path and in
// sub\file.txt. No "made", "made2" or "out" in the scratch folder means no shell ran.
TEST_F(WinExecTest, StartsTheProgramWithItsArgumentsAndNoShell) {
    PlaceRecorder("Some Folder/rec");
    UINT result = WinExec(R"("Some Folder\rec" "a b" c\"d ; $(touch made) >out `touch made2` sub\file.txt)", SW_SHOW);
    // WinExec reports success with values above 31; smaller values are error codes, as the next
    // test checks.
    EXPECT_GT(result, 31u);
    auto records = Records(1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0], (Words{"Some Folder/rec", "a b", R"(c"d)", ";", "$(touch", "made)", ">out", "`touch",
                                 "made2`", "sub/file.txt"}));
    EXPECT_FALSE(fs::exists("made"));
    EXPECT_FALSE(fs::exists("made2"));
    EXPECT_FALSE(fs::exists("out"));
}

// Error codes by case: an empty line or a missing file gives file not found, and a missing folder
// in a quoted path gives path not found. plain.txt is never made executable, so it gives access
// denied. garbage is executable but has no known format, so it gives bad format.
TEST_F(WinExecTest, ReportsWhyAProgramCannotStart) {
    std::ofstream("plain.txt") << "not a program\n";
    std::ofstream("garbage") << "\x01\x02 no format this system knows\n";
    // owner_all adds execute permission, so the failure comes from the file's content rather than
    // its mode.
    fs::permissions("garbage", fs::perms::owner_all);
    fs::create_directory("folder");
    const struct {
        const char* line;
        UINT result;
    } cases[] = {
        {"", ERROR_FILE_NOT_FOUND},
        {"folder\\missing.exe", ERROR_FILE_NOT_FOUND},
        {"\"No Folder\\Setup.exe\"", ERROR_PATH_NOT_FOUND},
        {".\\plain.txt arg", ERROR_ACCESS_DENIED},
        {".\\garbage", ERROR_BAD_FORMAT},
    };
    for (const auto& c : cases) EXPECT_EQ(WinExec(c.line, SW_SHOW), c.result) << c.line;
}

// Children of this process that have ended but were not waited for.
int Zombies() {
    int zombies = 0;
    const std::string parent = std::to_string(getpid());
    // Entries without a readable stat file, such as non-process entries, fail getline and are
    // skipped.
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // pid (comm) state ppid ...: the name may hold blanks, so read from its closing bracket.
        std::istringstream rest(line.substr(line.rfind(')') + 1));
        std::string state, ppid;
        rest >> state >> ppid;
        // Counts only processes whose parent is this test process and whose state letter is Z.
        if (ppid == parent && state == "Z") ++zombies;
    }
    return zombies;
}

// Three starts and three records make sure each child has run. Polling then allows up to 100
// rounds of 50 ms, about 5 seconds, for any leftover zombie children to be reaped.
TEST_F(WinExecTest, ReapsTheProgramsItStarted) {
    PlaceRecorder("rec");
    for (int i = 0; i < 3; ++i) ASSERT_GT(WinExec(".\\rec", SW_SHOW), 31u) << "start " << i;
    ASSERT_EQ(Records(3).size(), 3u);
    int zombies = Zombies();
    for (int turn = 0; turn < 100 && zombies > 0; ++turn) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        zombies = Zombies();
    }
    EXPECT_EQ(zombies, 0);
}

}  // namespace
