#include "win32/tempfile.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "scratch_dir.h"
#include "win32/file.h"
#include "win32/path.h"
#include "win32/tempfile_cleanup.h"

namespace fs = std::filesystem;

namespace {

class TempFile : public ::testing::Test {
protected:
    ScratchDir scratch_;
    const fs::path& dir_ = scratch_.path();
    const std::string windowsDir_ = win32::ToWindowsPath(dir_.string());
};

TEST_F(TempFile, TempPathFromTmpdirInWindowsForm)
{
    const char* saved = std::getenv("TMPDIR");
    const std::string previous = saved ? saved : "";

    char buffer[MAX_PATH];
    setenv("TMPDIR", dir_.c_str(), 1);
    EXPECT_EQ(GetTempPathA(sizeof buffer, buffer), windowsDir_.size() + 1);
    EXPECT_EQ(buffer, windowsDir_ + "\\");

    std::memset(buffer, 'X', sizeof buffer);
    EXPECT_EQ(GetTempPathA(static_cast<DWORD>(windowsDir_.size() + 1), buffer), windowsDir_.size() + 2);
    EXPECT_EQ(buffer[0], 'X');  // too small: the size needed, nothing written

    unsetenv("TMPDIR");
    EXPECT_EQ(GetTempPathA(sizeof buffer, buffer), 5u);
    EXPECT_STREQ(buffer, "\\tmp\\");

    if (saved)
        setenv("TMPDIR", previous.c_str(), 1);
}

TEST_F(TempFile, CreatesNewOwnerOnlyFiles)
{
    struct Case {
        const char* prefix;
        const char* shown;
    } cases[] = {{"cfgpak", "cfg"}, {"qz", "qz"}, {"", ""}};
    for (const Case& c : cases) {
        std::set<std::string> names;
        for (int i = 0; i < 20; ++i) {
            char name[MAX_PATH];
            const UINT unique = GetTempFileNameA(windowsDir_.c_str(), c.prefix, 0, name);
            ASSERT_NE(unique, 0u);
            char hex[16];
            std::snprintf(hex, sizeof hex, "%X", unique);
            EXPECT_EQ(name, windowsDir_ + "\\" + c.shown + hex + ".tmp");
            names.insert(name);

            struct stat status;
            ASSERT_EQ(stat(win32::ToPosixPath(name).c_str(), &status), 0) << name;
            EXPECT_EQ(status.st_mode & 0777, 0600u);
            EXPECT_EQ(status.st_size, 0);
        }
        EXPECT_EQ(names.size(), 20u) << c.prefix;
        for (const std::string& name : names)
            EXPECT_TRUE(DeleteFileA(name.c_str())) << name;
    }
}

TEST_F(TempFile, GivenNumberOnlyFormsTheName)
{
    char name[MAX_PATH];
    EXPECT_EQ(GetTempFileNameA((windowsDir_ + "\\").c_str(), "abcd", 0x1BEEF, name), 0x1BEEFu);
    EXPECT_EQ(name, windowsDir_ + "\\abcBEEF.tmp");
    EXPECT_FALSE(fs::exists(win32::ToPosixPath(name)));
}

TEST_F(TempFile, Failures)
{
    char name[MAX_PATH];
    EXPECT_EQ(GetTempFileNameA((windowsDir_ + "\\missing").c_str(), "qz", 0, name), 0u);
    const std::string longest(MAX_PATH - 14, 'p');
    EXPECT_EQ(GetTempFileNameA((longest + "p").c_str(), "qz", 1, name), 0u);
    EXPECT_NE(GetTempFileNameA(longest.c_str(), "qzz", 0xFFFF, name), 0u);  // the longest name fits
    EXPECT_EQ(std::strlen(name), longest.size() + 1 + 3 + 4 + 4);
}

// A child that makes two temporary files, deletes the first and puts a file of someone else under
// its name, then gets the signal. Its wait status.
int MakeFilesAndSignal(const std::string& windowsDir, int signalNumber, bool ignoredBefore)
{
    const pid_t child = fork();
    if (child == 0) {
        if (ignoredBefore)
            signal(signalNumber, SIG_IGN);
        win32::DeleteTempFilesOnSignals();
        char deleted[MAX_PATH], live[MAX_PATH];
        if (GetTempFileNameA(windowsDir.c_str(), "qz", 0, deleted) == 0 || !DeleteFileA(deleted) ||
            GetTempFileNameA(windowsDir.c_str(), "cfgpak", 0, live) == 0)
            _exit(2);
        std::ofstream(win32::ToPosixPath(deleted)) << "not ours";
        raise(signalNumber);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

TEST_F(TempFile, TerminationSignalDeletesTheLiveFilesAndEndsTheProcessByThatSignal)
{
    struct Case {
        int signalNumber;
        bool ignoredBefore;
    } cases[] = {{SIGTERM, false}, {SIGINT, false}, {SIGHUP, false}, {SIGHUP, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << strsignal(c.signalNumber) << (c.ignoredBefore ? ", ignored" : ""));
        ScratchDir folder;
        const int status =
            MakeFilesAndSignal(win32::ToWindowsPath(folder.path().string()), c.signalNumber, c.ignoredBefore);
        std::set<std::string> left;
        for (const auto& entry : fs::directory_iterator(folder.path()))
            left.insert(entry.path().filename().string().substr(0, 2));
        if (c.ignoredBefore) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            EXPECT_EQ(left, (std::set<std::string>{"cf", "qz"}));
        } else {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signalNumber) << status;
            // The file under the deleted one's name is another's: it stays.
            EXPECT_EQ(left, (std::set<std::string>{"qz"}));
        }
    }
}

}  // namespace
