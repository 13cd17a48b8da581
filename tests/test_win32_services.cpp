#include "scratch_dir.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

class MutexTest : public testing::Test {
protected:
    MutexTest() { setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1); }

    // CreateMutexA's last error as seen from a child process.
    static int ErrorInChild(const char* name) {
        pid_t child = fork();
        if (child == 0) {
            HANDLE mutex = CreateMutexA(nullptr, FALSE, name);
            _exit(mutex == nullptr ? 255 : static_cast<int>(GetLastError() & 0xFF));
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WEXITSTATUS(status);
    }

    ScratchDir runtime;
};

TEST_F(MutexTest, SecondHolderSeesAlreadyExistsUntilTheFirstProcessEnds) {
    const char* name = "Install Wizard can only run once!";
    EXPECT_EQ(ErrorInChild(name), ERROR_SUCCESS);  // the child's hold ended with it
    ASSERT_NE(CreateMutexA(nullptr, FALSE, name), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(ErrorInChild(name), ERROR_ALREADY_EXISTS & 0xFF);
    HANDLE second = CreateMutexA(nullptr, FALSE, name);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_TRUE(CloseHandle(second));
}

TEST_F(MutexTest, ClosingTheHandleLetsTheNameGo) {
    HANDLE mutex = CreateMutexA(nullptr, FALSE, "closed");
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(ErrorInChild("closed"), ERROR_ALREADY_EXISTS & 0xFF);
    EXPECT_TRUE(CloseHandle(mutex));
    EXPECT_EQ(ErrorInChild("closed"), ERROR_SUCCESS);
}

TEST_F(MutexTest, ProgramsStartedByTheHolderDoNotKeepTheName) {
    // Close-on-exec: the pipe reads its end only once the started program has left fork for exec.
    int pidPipe[2];
    ASSERT_EQ(pipe2(pidPipe, O_CLOEXEC), 0);
    pid_t holder = fork();
    if (holder == 0) {
        CreateMutexA(nullptr, FALSE, "starter");
        pid_t program = fork();
        if (program == 0) {
            execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
            _exit(127);
        }
        _exit(write(pidPipe[1], &program, sizeof program) == sizeof program ? 0 : 1);
    }
    close(pidPipe[1]);
    pid_t program = 0;
    ASSERT_EQ(read(pidPipe[0], &program, sizeof program), static_cast<ssize_t>(sizeof program));
    char rest;
    EXPECT_EQ(read(pidPipe[0], &rest, 1), 0);
    close(pidPipe[0]);
    waitpid(holder, nullptr, 0);
    EXPECT_EQ(ErrorInChild("starter"), ERROR_SUCCESS);  // the started program still runs
    kill(program, SIGKILL);
}

TEST_F(MutexTest, NamesAreKeptApartWhateverTheirBytes) {
    ASSERT_NE(CreateMutexA(nullptr, FALSE, "a/b"), nullptr);
    EXPECT_EQ(ErrorInChild("a%2Fb"), ERROR_SUCCESS);
    EXPECT_EQ(ErrorInChild("a/b"), ERROR_ALREADY_EXISTS & 0xFF);
}

// In a child of its own: /tmp becomes an empty file system of the child's mount namespace in which
// the folder /tmp/win32-<uid> belongs to another user, as if that user had made it first. As root the
// folder is handed to nobody; a user without root enters a user namespace of its own, in which a
// bind of "/" (whose real owner is not mapped there) stands in for the folder. false when the
// machine allows neither.
bool ForeignFolderInPrivateTmp() {
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (uid != 0) {
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
        std::ofstream("/proc/self/setgroups") << "deny";
        std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
        std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
    } else if (unshare(CLONE_NEWNS) != 0) {
        return false;
    }
    const std::string folder = "/tmp/win32-" + std::to_string(getuid());
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", "/tmp", "tmpfs", 0, "mode=1777") != 0 || mkdir(folder.c_str(), 0700) != 0)
        return false;
    if (uid == 0) return chown(folder.c_str(), 65534, 65534) == 0;
    struct stat root;
    return mount("/", folder.c_str(), nullptr, MS_BIND | MS_REC, nullptr) == 0 && stat(folder.c_str(), &root) == 0 &&
           root.st_uid != getuid();
}

TEST_F(MutexTest, AnotherUsersFolderDoesNotTakeTheNameAwayWithoutRuntimeFolder) {
    pid_t child = fork();
    if (child == 0) {
        // The home, too, lies in the child's own /tmp.
        if (!ForeignFolderInPrivateTmp() || mkdir("/tmp/home", 0700) != 0) _exit(254);
        unsetenv("XDG_RUNTIME_DIR");
        setenv("HOME", "/tmp/home", 1);
        const char* name = "Install Wizard can only run once!";
        if (CreateMutexA(nullptr, FALSE, name) == nullptr || GetLastError() != ERROR_SUCCESS) _exit(1);
        // The second holder still meets the first.
        if (CreateMutexA(nullptr, FALSE, name) == nullptr || GetLastError() != ERROR_ALREADY_EXISTS) _exit(2);
        struct stat folder;
        _exit(lstat("/tmp/home/.win32-mutex", &folder) == 0 && S_ISDIR(folder.st_mode) ? 0 : 3);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    if (WEXITSTATUS(status) == 254) GTEST_SKIP() << "no private mount namespace here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(LibraryTest, BareNameIsFoundInTheProgramsFolder) {
    HMODULE module = LoadLibraryA("fixture_items.dll");
    ASSERT_NE(module, nullptr);
    auto count = reinterpret_cast<int (*)(int)>(GetProcAddress(module, "GetItemCount"));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count(0), 0);
    EXPECT_EQ(GetProcAddress(module, "SaveConfigToDevice"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    EXPECT_TRUE(FreeLibrary(module));
}

TEST(LibraryTest, FailuresAreReported) {
    EXPECT_EQ(LoadLibraryA("no such library.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(GetProcAddress(nullptr, "GetItemCount"), nullptr);
    EXPECT_FALSE(FreeLibrary(nullptr));
}

TEST(UserInterfaceTest, WithoutAWindowFrameworkTheServicesFail) {
    EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", MB_OK), 0);
    EXPECT_FALSE(ReleaseCapture());
    EXPECT_EQ(SendMessageA(nullptr, WM_NCLBUTTONDOWN, HTCAPTION, 0), 0);
}

}  // namespace
