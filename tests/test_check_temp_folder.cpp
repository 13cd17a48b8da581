// The demo's check of its temporary folder: the plug-in's rule, applied by the tool to TMPDIR.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "scratch_dir.h"

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int status;  // the exit status, -1 when it did not exit
    std::string said;
};

// Runs the tool with TMPDIR at the folder; what it writes to standard error goes to `said`.
Outcome CheckTempFolder(const fs::path& folder, const fs::path& said)
{
    const pid_t child = fork();
    if (child == 0) {
        const int error = open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (error < 0 || dup2(error, 2) < 0 || setenv("TMPDIR", folder.c_str(), 1) != 0)
            _exit(126);
        execl(CHECK_TEMP_FOLDER, CHECK_TEMP_FOLDER, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, FileBytes(said)};
}

// It passes the folder exactly where a save could make its files, and leaves nothing in it.
TEST(CheckTempFolder, PassesOnlyAWayNoOneElseCanChange)
{
    struct Case {
        const char* name;
        mode_t wayMode;  // of the folder on the way to the temporary folder
        bool passed;
    } cases[] = {
        {"a private way", 0700, true},
        {"a way through a shared sticky folder", 01777, true},
        {"a way through a shared folder without the sticky bit", 0777, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir scratch;
        const fs::path temp = scratch.path() / "way" / "temp";
        fs::create_directories(temp);
        ASSERT_EQ(chmod(temp.c_str(), 0700), 0);
        ASSERT_EQ(chmod(temp.parent_path().c_str(), c.wayMode), 0);
        const Outcome outcome = CheckTempFolder(temp, scratch.path() / "said");
        EXPECT_EQ(outcome.status, c.passed ? 0 : 1);
        if (c.passed)
            EXPECT_EQ(outcome.said, "");
        else
            EXPECT_NE(outcome.said.find(temp.string() + "/: refused: someone other than you and root"),
                      std::string::npos)
                << outcome.said;
        EXPECT_TRUE(fs::is_empty(temp));
    }
}

// Another user's folder on the way, which a user namespace shows as root's, is refused here.
TEST(CheckTempFolder, RefusesAnotherUsersFolderOnTheWay)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "giving a folder to another user (nobody, 65534) needs root";
    ScratchDir scratch;
    const fs::path theirs = scratch.path() / "theirs";
    const fs::path temp = theirs / "temp";
    fs::create_directories(temp);
    ASSERT_EQ(chmod(temp.c_str(), 0700), 0);
    ASSERT_EQ(chmod(theirs.c_str(), 0755), 0);
    ASSERT_EQ(chown(theirs.c_str(), 65534, 65534), 0) << std::strerror(errno);
    const Outcome outcome = CheckTempFolder(temp, scratch.path() / "said");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.said.find("refused"), std::string::npos) << outcome.said;
    EXPECT_TRUE(fs::is_empty(temp));
}

}  // namespace
