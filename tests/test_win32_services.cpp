/*
 * Tests a layer that provides Windows services on Linux: named mutexes from CreateMutexA, library
 * loading, and window calls. A mutex name stays held only while a holding process lives, so most
 * checks fork a child and read its last error back as an exit status. Place tests run each case in
 * a child whose lock folders are empty file systems, arrange the runtime, home and temporary
 * folders, then check which folders hold a locked "mutex-<name>" file and whether a later process
 * still meets the holder. User tests start the holder and the second process as other users, or as
 * root of a user namespace, and sync them through pipes.
 */
#include "private_places.h"
#include "scratch_dir.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

// CreateMutexA's last error as an exit code: 255 for no handle.
int ErrorCode(HANDLE mutex) { return mutex == nullptr ? 255 : static_cast<int>(GetLastError() & 0xFF); }

// CreateMutexA's last error as seen from a child process.
int ErrorInChild(const char* name) {
    pid_t child = fork();
    // The child exits right after CreateMutexA, so its hold ends with it; an exit status keeps
    // only 8 bits, so callers compare with ERROR_ALREADY_EXISTS & 0xFF.
    if (child == 0) _exit(ErrorCode(CreateMutexA(nullptr, FALSE, name)));
    int status = 0;
    waitpid(child, &status, 0);
    return WEXITSTATUS(status);
}

class MutexTest : public testing::Test {
protected:
    void SetUp() override {
        // An Entry that tests false ends the test through SkipOrFail before any mutex is made.
        if (const Entry entry = EnterPrivatePlaces(); !entry) return SkipOrFail(entry);
    }
};

TEST_F(MutexTest, SecondHolderSeesAlreadyExistsUntilTheFirstProcessEnds) {
    const char* name = "Install Wizard can only run once!";
    // A name whose only holder has exited is free again, so this process then creates it fresh.
    EXPECT_EQ(ErrorInChild(name), ERROR_SUCCESS);  // the child's hold ended with it
    ASSERT_NE(CreateMutexA(nullptr, FALSE, name), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(ErrorInChild(name), ERROR_ALREADY_EXISTS & 0xFF);
    // A second CreateMutexA in the holding process still returns a handle, with
    // ERROR_ALREADY_EXISTS; closing it leaves the first handle holding the name.
    HANDLE second = CreateMutexA(nullptr, FALSE, name);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_TRUE(CloseHandle(second));
}

TEST_F(MutexTest, ClosingTheHandleLetsTheNameGo) {
    HANDLE mutex = CreateMutexA(nullptr, FALSE, "closed");
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(ErrorInChild("closed"), ERROR_ALREADY_EXISTS & 0xFF);
    // Closing the only handle frees the name, so the next child creates it fresh.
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
        // The holder writes the program's pid and exits, leaving only the exec'd sleep that may
        // have inherited the hold.
        _exit(write(pidPipe[1], &program, sizeof program) == sizeof program ? 0 : 1);
    }
    close(pidPipe[1]);
    pid_t program = 0;
    ASSERT_EQ(read(pidPipe[0], &program, sizeof program), static_cast<ssize_t>(sizeof program));
    char rest;
    // End of file means every write end is closed: the holder's by its exit, the program's by
    // exec.
    EXPECT_EQ(read(pidPipe[0], &rest, 1), 0);
    close(pidPipe[0]);
    waitpid(holder, nullptr, 0);
    // The holder is gone and sleep still runs, yet the name is free, so the hold did not survive
    // exec.
    EXPECT_EQ(ErrorInChild("starter"), ERROR_SUCCESS);  // the started program still runs
    // Nothing else ends the 30-second sleep.
    kill(program, SIGKILL);
}

TEST_F(MutexTest, NamesAreKeptApartWhateverTheirBytes) {
    ASSERT_NE(CreateMutexA(nullptr, FALSE, "a/b"), nullptr);
    // An escaped slash does not collide with a real one.
    EXPECT_EQ(ErrorInChild("a%2Fb"), ERROR_SUCCESS);
    EXPECT_EQ(ErrorInChild("a/b"), ERROR_ALREADY_EXISTS & 0xFF);
}

// The places of the lock as a case arranges them, in a child of its own: the user's runtime folder
// missing, the home and /tmp empty file systems.
enum Place { Runtime = 1, Home = 2, Temporary = 4 };
// Order in which each case checks the places; the values are bits, so a case's mask combines them,
// e.g. Home | Temporary is 6.
const Place kPlaces[] = {Runtime, Home, Temporary};

std::string FolderOf(Place place) {
    switch (place) {
    case Runtime: return RuntimeFolder();
    // Home comes from DatabaseHome, not $HOME, which the place cases overwrite.
    case Home: return DatabaseHome() + "/.win32-mutex";
    case Temporary: return TemporaryFolder();
    }
    return {};
}

bool MadeAt(Place place, mode_t mode) {
    const std::string folder = FolderOf(place);
    // chmod after mkdir because the umask can strip bits from mkdir's mode; this way a 0755 case
    // really gets 0755.
    return mkdir(folder.c_str(), mode) == 0 && chmod(folder.c_str(), mode) == 0;
}

bool ReadOnlyHome() {
    // Remounts the home file system read-only, so no lock file can be made under it.
    return mount(nullptr, DatabaseHome().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

// Whether a holder has the name's lock file in the place locked.
bool HeldAt(Place place, const char* name) {
    const int fd = open((FolderOf(place) + "/mutex-" + name).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // flock locks belong to open file descriptions, so this fresh open conflicts with the holder's
    // lock even inside the holding process. A missing file, or a lock this call obtains, counts as
    // not held, and close releases such a lock.
    const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);
    return held;
}

// Runs the case in a child whose lock places are all empty file systems, the user's runtime
// folder missing.
ChildOutcome InEmptyPlaces(const std::function<int()>& body) {
    // With no home in the user database, the case returns -1 and an Entry with the reason, which
    // the caller passes to SkipOrFail.
    if (!HomeIsThere()) return {-1, {"the user database gives the user no home folder here", true}};
    return InChild([] { return EnterPrivatePlaces(false); }, body);
}

const char* const kName = "Install Wizard can only run once!";

TEST(MutexPlaceTest, EveryPrivatePlaceOfTheUserHoldsTheNameWhateverTheEnvironmentSays) {
    struct Case {
        const char* name;
        bool (*arrange)();
        int held;  // the places holding the name; none: no handle
    } cases[] = {
        {"runtime folder", [] { return MadeAt(Runtime, 0700); }, Runtime | Home | Temporary},
        {"runtime folder at 0755", [] { return MadeAt(Runtime, 0755); }, Runtime | Home | Temporary},
        {"another user's runtime folder", [] { return MadeAt(Runtime, 0700) && MakeForeign(FolderOf(Runtime)); },
         Home | Temporary},
        {"no runtime folder", [] { return true; }, Home | Temporary},
        {"home folder at 0755", [] { return MadeAt(Home, 0755); }, Home | Temporary},
        {"another user's temporary folder",
         [] { return MadeAt(Temporary, 0700) && MakeForeign(FolderOf(Temporary)); }, Home},
        {"home folder left to root", [] { return MadeAt(Home, 0700) && MakeForeign(FolderOf(Home)); }, Temporary},
        {"read-only home", ReadOnlyHome, Temporary},
        {"read-only home, temporary folder at 0755", [] { return ReadOnlyHome() && MadeAt(Temporary, 0755); },
         Temporary},
        {"read-only home, another user's temporary folder",
         [] { return ReadOnlyHome() && MadeAt(Temporary, 0700) && MakeForeign(FolderOf(Temporary)); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChildOutcome outcome = InEmptyPlaces([&c] {
            // 253 marks a failed arrangement; the checks return 1, 2, 3, 11–14 or 21–24 (10 or 20
            // plus the place's bit).
            if (!c.arrange()) return 253;
            // The first holder without the runtime variable and with another home...
            unsetenv("XDG_RUNTIME_DIR");
            setenv("HOME", "/tmp", 1);
            HANDLE mutex = CreateMutexA(nullptr, FALSE, kName);
            // A held mask of 0 means no place is usable, so CreateMutexA must fail with
            // ERROR_ACCESS_DENIED.
            if (c.held == 0) return mutex == nullptr && GetLastError() == static_cast<DWORD>(ERROR_ACCESS_DENIED) ? 0 : 1;
            if (mutex == nullptr || GetLastError() != static_cast<DWORD>(ERROR_SUCCESS)) return 2;
            for (Place place : kPlaces) {
                if (HeldAt(place, kName) != ((c.held & place) != 0)) return 10 + place;
                struct stat info;
                // Every holding folder must end at mode 0700, even when the case made it 0755.
                if ((c.held & place) != 0 && (stat(FolderOf(place).c_str(), &info) != 0 || (info.st_mode & 0777) != 0700))
                    return 20 + place;
            }
            // ...meets the second with a private runtime folder of its own in the variable.
            mkdir("/tmp/runtime", 0700);
            setenv("XDG_RUNTIME_DIR", "/tmp/runtime", 1);
            unsetenv("HOME");
            // The second process, in its own child, must find the holder through the places
            // despite the changed variables.
            return ErrorInChild(kName) == (ERROR_ALREADY_EXISTS & 0xFF) ? 0 : 3;
        });
        // A failed entry returns, which ends the whole test at the first case.
        if (!outcome.entry) return SkipOrFail(outcome.entry);
        EXPECT_EQ(outcome.code, 0);
    }
}

bool WritableHome() { return mount(nullptr, DatabaseHome().c_str(), nullptr, MS_REMOUNT, nullptr) == 0; }

TEST(MutexPlaceTest, TheSecondCopyMeetsTheFirstWhateverCameOrWentBetweenTheirStarts) {
    struct Case {
        const char* name;
        bool (*before)();
        bool (*between)();
    } cases[] = {
        {"runtime folder made (a login)", [] { return true; }, [] { return MadeAt(Runtime, 0700); }},
        {"runtime folder removed (the last logout)", [] { return MadeAt(Runtime, 0700); },
         [] { return std::filesystem::remove_all(FolderOf(Runtime)) > 0; }},
        {"home made writable", ReadOnlyHome, WritableHome},
        {"home replaced by a read-only one",
         [] { return true; },
         [] {
             const std::string home = DatabaseHome();
             // Detaches the home mount and puts an empty, read-only file system in its place, so
             // the holder's home lock file can no longer be reached by path.
             return umount2(home.c_str(), MNT_DETACH) == 0 && MountEmpty(home) && ReadOnlyHome();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChildOutcome outcome = InEmptyPlaces([&c] {
            if (!c.before()) return 253;
            HANDLE mutex = CreateMutexA(nullptr, FALSE, kName);
            if (mutex == nullptr || GetLastError() != static_cast<DWORD>(ERROR_SUCCESS)) return 1;
            // 252 marks a failed change between the starts, apart from check failures 1 and 2.
            if (!c.between()) return 252;
            return ErrorInChild(kName) == (ERROR_ALREADY_EXISTS & 0xFF) ? 0 : 2;
        });
        if (!outcome.entry) return SkipOrFail(outcome.entry);
        EXPECT_EQ(outcome.code, 0);
    }
}

// A start for the user by id: as that user, or as root of a user namespace of that user's own,
// as `unshare -r` makes one.
struct Start {
    uid_t user;
    bool rootOfNamespace;
};

bool Become(const Start& start) {
    // Supplementary groups and gid are dropped before the uid, because after setresuid the process
    // can no longer change them.
    if (setgroups(0, nullptr) != 0 || setresgid(start.user, start.user, start.user) != 0 ||
        setresuid(start.user, start.user, start.user) != 0)
        return false;
    if (!start.rootOfNamespace) return true;
    // Dumpable again after the change of user, so that the process may write its own maps.
    if (prctl(PR_SET_DUMPABLE, 1) != 0 || unshare(CLONE_NEWUSER) != 0) return false;
    // The kernel needs setgroups set to "deny" before an unprivileged process writes gid_map.
    std::ofstream("/proc/self/setgroups") << "deny";
    // Maps only root inside the namespace to the user.
    std::ofstream("/proc/self/uid_map") << "0 " << start.user << " 1";
    std::ofstream("/proc/self/gid_map") << "0 " << start.user << " 1";
    // The writes above go unchecked; success is judged by being root afterwards.
    return getuid() == 0;
}

constexpr int kNoUserNamespace = 251;

uid_t UnusedUserId(uid_t from) {
    while (getpwuid(from) != nullptr) ++from;
    return from;
}

TEST(MutexUserTest, EachUserOutsideTheNamespacesMeetsOnlyItsOwnCopies) {
    if (getuid() != 0) GTEST_SKIP() << "starts as other users need root";
    const uid_t one = UnusedUserId(60000);
    // Starts past one, so the two ids differ.
    const uid_t another = UnusedUserId(one + 1);
    struct Case {
        const char* name;
        Start holder;
        Start second;
        int error;
    } cases[] = {
        {"two users, each root of a namespace", {one, true}, {another, true}, ERROR_SUCCESS},
        {"one user, outside and inside a namespace", {one, false}, {one, true}, ERROR_ALREADY_EXISTS & 0xFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChildOutcome outcome = InEmptyPlaces([&c] {
            // The holder keeps the name until its pipe closes.
            int ready[2], release[2];
            // ready carries one status byte from the holder. Nobody writes to release, so the
            // holder's read returns 0 only once the parent closes its end.
            if (pipe(ready) != 0 || pipe(release) != 0) return 253;
            const pid_t holder = fork();
            if (holder == 0) {
                // Without closing its own copy of the write end, the holder's read would never see
                // end of file.
                close(release[1]);
                // '-' means Become failed, 'n' any nonzero error (ERROR_ALREADY_EXISTS included),
                // 'y' a fresh creation.
                const char* outcome = !Become(c.holder)                               ? "-"
                                      : ErrorCode(CreateMutexA(nullptr, FALSE, kName)) ? "n"
                                                                                       : "y";
                char rest;
                _exit(write(ready[1], outcome, 1) == 1 && read(release[0], &rest, 1) == 0 ? 0 : 1);
            }
            close(ready[1]);
            close(release[0]);
            char held = 0;
            // No byte gives 1, '-' gives the skip code, 'y' gives 0 and goes on to the second
            // start, and 'n' gives 2.
            int result = read(ready[0], &held, 1) != 1 ? 1 : held == '-' ? kNoUserNamespace : held == 'y' ? 0 : 2;
            if (result == 0) {
                const pid_t second = fork();
                if (second == 0) _exit(Become(c.second) ? ErrorCode(CreateMutexA(nullptr, FALSE, kName)) : 252);
                int status = 0;
                waitpid(second, &status, 0);
                const int error = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                // A failed Become maps to the skip code. Otherwise the second's masked error must
                // match the case: ERROR_SUCCESS for two different users, ERROR_ALREADY_EXISTS &
                // 0xFF for one user inside and outside a namespace.
                result = error == 252 ? kNoUserNamespace : error == c.error ? 0 : 3;
            }
            // Closing release lets the holder's read end, so it exits and waitpid reaps it.
            close(release[1]);
            waitpid(holder, nullptr, 0);
            return result;
        });
        if (!outcome.entry) return SkipOrFail(outcome.entry);
        // GTEST_SKIP here skips the rest of the cases as well.
        if (outcome.code == kNoUserNamespace) GTEST_SKIP() << "no user namespace for another user here";
        EXPECT_EQ(outcome.code, 0);
    }
}

TEST(LibraryTest, BareNameIsFoundInTheProgramsFolder) {
    HMODULE module = LoadLibraryA("fixture_items.dll");
    ASSERT_NE(module, nullptr);
    auto count = reinterpret_cast<int (*)(int)>(GetProcAddress(module, "GetItemCount"));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count(0), 0);
    // A name the library does not export gives null and ERROR_PROC_NOT_FOUND.
    EXPECT_EQ(GetProcAddress(module, "SaveConfigToDevice"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    EXPECT_TRUE(FreeLibrary(module));
}

TEST(LibraryTest, FailuresAreReported) {
    EXPECT_EQ(LoadLibraryA("no such library.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    // A null module fails both for lookup and for freeing.
    EXPECT_EQ(GetProcAddress(nullptr, "GetItemCount"), nullptr);
    EXPECT_FALSE(FreeLibrary(nullptr));
}

TEST(UserInterfaceTest, WithoutAWindowFrameworkTheServicesFail) {
    // Each call reports failure through its usual zero or false result.
    EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", MB_OK), 0);
    EXPECT_FALSE(ReleaseCapture());
    EXPECT_EQ(SendMessageA(nullptr, WM_NCLBUTTONDOWN, HTCAPTION, 0), 0);
}

}  // namespace
