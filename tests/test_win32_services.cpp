#include "private_places.h"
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
    void SetUp() override {
        if (!EnterPrivateRuntime()) GTEST_SKIP() << "no private mount namespace here";
    }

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

// The places of the lock as a case arranges them, in a child of its own: the user's runtime folder
// missing, the home and /tmp empty file systems.
enum class Place { Runtime, Home, Temporary, None };

std::string FolderOf(Place place) {
    switch (place) {
    case Place::Runtime: return RuntimeFolder();
    case Place::Home: return DatabaseHome() + "/.win32-mutex";
    case Place::Temporary: return "/tmp/win32-" + std::to_string(getuid());
    case Place::None: break;
    }
    return {};
}

bool MadeAt(Place place, mode_t mode) {
    const std::string folder = FolderOf(place);
    return mkdir(folder.c_str(), mode) == 0 && chmod(folder.c_str(), mode) == 0;
}

bool ReadOnlyHome() {
    return mount(nullptr, DatabaseHome().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

TEST(MutexPlaceTest, TheFirstPrivatePlaceOfTheUserServesWhateverTheEnvironmentSays) {
    struct Case {
        const char* name;
        bool (*arrange)();
        Place expected;
    } cases[] = {
        {"runtime folder", [] { return MadeAt(Place::Runtime, 0700); }, Place::Runtime},
        {"runtime folder at 0755", [] { return MadeAt(Place::Runtime, 0755); }, Place::Runtime},
        {"another user's runtime folder",
         [] { return MadeAt(Place::Runtime, 0700) && MakeForeign(FolderOf(Place::Runtime)); }, Place::Home},
        {"no runtime folder", [] { return true; }, Place::Home},
        {"home folder at 0755", [] { return MadeAt(Place::Home, 0755); }, Place::Home},
        {"another user's temporary folder",
         [] { return MadeAt(Place::Temporary, 0700) && MakeForeign(FolderOf(Place::Temporary)); }, Place::Home},
        {"home folder left to root", [] { return MadeAt(Place::Home, 0700) && MakeForeign(FolderOf(Place::Home)); },
         Place::Temporary},
        {"read-only home", ReadOnlyHome, Place::Temporary},
        {"read-only home, temporary folder at 0755", [] { return ReadOnlyHome() && MadeAt(Place::Temporary, 0755); },
         Place::Temporary},
        {"read-only home, another user's temporary folder",
         [] { return ReadOnlyHome() && MadeAt(Place::Temporary, 0700) && MakeForeign(FolderOf(Place::Temporary)); },
         Place::None},
    };
    const char* name = "Install Wizard can only run once!";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const pid_t child = fork();
        if (child == 0) {
            if (!EnterPrivateMounts() || !EmptyRuntimeFolders(false) || !MountEmpty("/tmp", "mode=1777") ||
                DatabaseHome().empty() || !MountEmpty(DatabaseHome(), "mode=700"))
                _exit(254);
            if (!c.arrange()) _exit(253);
            // The first holder without the runtime variable and with another home...
            unsetenv("XDG_RUNTIME_DIR");
            setenv("HOME", "/tmp", 1);
            HANDLE mutex = CreateMutexA(nullptr, FALSE, name);
            if (c.expected == Place::None)
                _exit(mutex == nullptr && GetLastError() == static_cast<DWORD>(ERROR_ACCESS_DENIED) ? 0 : 1);
            if (mutex == nullptr || GetLastError() != static_cast<DWORD>(ERROR_SUCCESS)) _exit(2);
            const std::string folder = FolderOf(c.expected);
            struct stat info;
            if (stat((folder + "/mutex-" + name).c_str(), &info) != 0) _exit(3);
            if (stat(folder.c_str(), &info) != 0 || (info.st_mode & 0777) != 0700) _exit(4);
            // ...meets the second with a private runtime folder of its own in the variable.
            const pid_t second = fork();
            if (second == 0) {
                mkdir("/tmp/runtime", 0700);
                setenv("XDG_RUNTIME_DIR", "/tmp/runtime", 1);
                unsetenv("HOME");
                HANDLE again = CreateMutexA(nullptr, FALSE, name);
                _exit(again != nullptr && GetLastError() == static_cast<DWORD>(ERROR_ALREADY_EXISTS) ? 0 : 1);
            }
            int status = 0;
            waitpid(second, &status, 0);
            _exit(WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 5);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        if (WEXITSTATUS(status) == 254) GTEST_SKIP() << "no private mount namespace here";
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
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
