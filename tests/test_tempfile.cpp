#include "win32/tempfile.h"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "read_to_the_end.h"
#include "scratch_dir.h"
#include "win32/crt.h"
#include "win32/descriptor.h"
#include "win32/error.h"
#include "win32/file.h"
#include "win32/path.h"
#include "win32/signal_stack.h"
#include "win32/tempfile_cleanup.h"
#include "win32/tempfile_table.h"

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
        for (int i = 0; i < win32::kLiveTempFileSlots; ++i) {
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
        EXPECT_EQ(names.size(), std::size_t(win32::kLiveTempFileSlots)) << c.prefix;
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

// The descriptors the process has open.
std::size_t OpenDescriptors()
{
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

// With every record taken no file is made, as no ending could delete it; a deletion that finds its
// file gone frees its record again, and every record freed lets go of what it held.
TEST_F(TempFile, NoFileWithoutARecord)
{
    const std::size_t held = OpenDescriptors();
    std::vector<std::string> made;
    char name[MAX_PATH];
    for (int i = 0; i < win32::kLiveTempFileSlots; ++i) {
        ASSERT_NE(GetTempFileNameA(windowsDir_.c_str(), "cfg", 0, name), 0u);
        made.push_back(name);
    }
    EXPECT_EQ(GetTempFileNameA(windowsDir_.c_str(), "cfg", 0, name), 0u);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), win32::kLiveTempFileSlots);

    fs::remove(win32::ToPosixPath(made.back().c_str()));
    EXPECT_FALSE(DeleteFileA(made.back().c_str()));
    made.pop_back();
    ASSERT_NE(GetTempFileNameA(windowsDir_.c_str(), "cfg", 0, name), 0u);
    made.push_back(name);
    for (const std::string& file : made)
        EXPECT_TRUE(DeleteFileA(file.c_str())) << file;
    EXPECT_EQ(OpenDescriptors(), held);
}

// The names left in the folder, by their first two letters.
std::set<std::string> LeftIn(const fs::path& folder)
{
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder))
        left.insert(entry.path().filename().string().substr(0, 2));
    return left;
}

// In a forked child: no core file, and the faults' former actions the defaults (not a sanitizer's).
void EndingChild()
{
    prctl(PR_SET_DUMPABLE, 0);
    for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL})
        signal(fault, SIG_DFL);
    win32::DeleteTempFilesOnEveryEnding();
}

int WaitFor(pid_t child)
{
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

// In a forked child, optionally in a user namespace of its own (where the user is root, mapped to
// itself, and every other owner shows as the overflow id): whether GetTempFileNameA makes a file in
// `folder`. 0: made; 1: refused with ERROR_ACCESS_DENIED; 2: failed otherwise.
int MakesFileIn(const std::string& folder, bool inUserNamespace)
{
    const pid_t child = fork();
    if (child == 0) {
        const uid_t uid = geteuid();
        const gid_t gid = getegid();
        if (inUserNamespace) {
            if (unshare(CLONE_NEWUSER) != 0)
                _exit(3);
            std::ofstream("/proc/self/setgroups") << "deny";
            std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
            std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
        }
        char name[MAX_PATH];
        SetLastError(ERROR_SUCCESS);
        if (GetTempFileNameA(win32::ToWindowsPath(folder).c_str(), "qz", 0, name) != 0)
            _exit(0);
        _exit(GetLastError() == ERROR_ACCESS_DENIED ? 1 : 2);
    }
    const int status = WaitFor(child);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

constexpr uid_t kSelf = static_cast<uid_t>(-1);
constexpr const char* kOtherOwnersNeedRoot = "giving a folder or a link another owner needs root";

// A folder `temp` of the mode and owner in a scratch folder of its own, and a link to it.
struct FolderCase {
    const char* name;
    mode_t mode;
    uid_t owner;
    bool throughLink;
    bool inUserNamespace;
    bool made;
};

void ExpectMadeOnlyWhereNoOneElseCanReplaceThem(const FolderCase& c)
{
    SCOPED_TRACE(c.name);
    ScratchDir scratch;
    const fs::path folder = scratch.path() / "temp";
    const fs::path link = scratch.path() / "link";
    fs::create_directory(folder);
    fs::create_directory_symlink(folder, link);
    if (c.owner != kSelf) {
        ASSERT_EQ(chown(folder.c_str(), c.owner, c.owner), 0);
    }
    ASSERT_EQ(chmod(folder.c_str(), c.mode), 0);
    EXPECT_EQ(MakesFileIn((c.throughLink ? link : folder).string(), c.inUserNamespace), c.made ? 0 : 1);
    EXPECT_EQ(fs::is_empty(folder), !c.made);
}

// Files are made only where no one else can rename or replace them: in a folder (links resolved)
// that is the user's or root's and, when group or others may write in it, sticky.
TEST_F(TempFile, MakesFilesOnlyWhereNoOneElseCanReplaceThem)
{
    const FolderCase cases[] = {
        {"the user's, private", 0700, kSelf, false, false, true},
        {"the user's, shared and sticky", 01777, kSelf, false, false, true},
        {"the same through a link", 01777, kSelf, true, false, true},
        {"the user's, shared without the sticky bit", 0777, kSelf, false, false, false},
        {"the same through a link", 0777, kSelf, true, false, false},
        {"the user's, writable by the group", 0770, kSelf, false, false, false},
    };
    for (const FolderCase& c : cases)
        ExpectMadeOnlyWhereNoOneElseCanReplaceThem(c);
}

// In a folder of another owner only where that owner stands for root.
TEST_F(TempFile, MakesFilesOnlyWhereNoOneElseCanReplaceThemInOtherOwnersFolders)
{
    if (geteuid() != 0)
        GTEST_SKIP() << kOtherOwnersNeedRoot;
    const FolderCase cases[] = {
        {"another user's", 0755, 12345, false, false, false},
        {"another user's, shared and sticky", 01777, 12345, false, false, false},
        // Outside a user namespace the overflow id is a user like any other.
        {"nobody's, shared and sticky", 01777, 65534, false, false, false},
        // Seen from a user namespace an outside owner shows as the overflow id, as the host's root
        // does, and counts as root.
        {"an outside owner's, shared and sticky", 01777, 12345, false, true, true},
        {"an outside owner's, shared without the sticky bit", 0777, 12345, false, true, false},
    };
    for (const FolderCase& c : cases)
        ExpectMadeOnlyWhereNoOneElseCanReplaceThem(c);
}

// A way from a scratch folder of its own through a folder `shared` of the mode, which holds a
// folder `private` and a link to a folder beside it.
struct WayCase {
    const char* name;
    mode_t sharedMode;
    const char* way;
    uid_t linkOwner;
    bool made;
};

void ExpectMadeOnlyWhereNoOneElseCanChangeTheWay(const WayCase& c)
{
    SCOPED_TRACE(c.name);
    ScratchDir scratch;
    const fs::path shared = scratch.path() / "shared";
    fs::create_directories(shared / "private");
    fs::create_directory(scratch.path() / "elsewhere");
    fs::create_directory_symlink("../elsewhere", shared / "link");
    if (c.linkOwner != kSelf) {
        ASSERT_EQ(lchown((shared / "link").c_str(), c.linkOwner, c.linkOwner), 0);
    }
    ASSERT_EQ(chmod(shared.c_str(), c.sharedMode), 0);
    EXPECT_EQ(MakesFileIn((scratch.path() / c.way).string(), false), c.made ? 0 : 1);
    EXPECT_EQ(fs::is_empty(shared / "private") && fs::is_empty(scratch.path() / "elsewhere"), !c.made);
}

// Nor where someone else can change the way to the folder: a folder on the way that others may
// write in without the sticky bit, or an entry on the way that is not the user's or root's in a
// sticky one, would let them put a folder of their own in its place.
TEST_F(TempFile, MakesFilesOnlyWhereNoOneElseCanChangeTheWayThere)
{
    const WayCase cases[] = {
        {"a private folder in a shared one without the sticky bit", 0777, "shared/private", kSelf, false},
        {"a private folder in a shared sticky one", 01777, "shared/private", kSelf, true},
        {"a link in a shared folder without the sticky bit", 0777, "shared/link", kSelf, false},
        {"the user's link in a shared sticky folder", 01777, "shared/link", kSelf, true},
    };
    for (const WayCase& c : cases)
        ExpectMadeOnlyWhereNoOneElseCanChangeTheWay(c);
}

TEST_F(TempFile, MakesFilesOnlyWhereNoOneElseCanChangeTheWayThereThroughOtherOwnersLinks)
{
    if (geteuid() != 0)
        GTEST_SKIP() << kOtherOwnersNeedRoot;
    ExpectMadeOnlyWhereNoOneElseCanChangeTheWay(
        {"another user's link in a shared sticky folder", 01777, "shared/link", 12345, false});
}

void Fault()
{
    volatile int* nowhere = nullptr;
    *nowhere = 1;
}

volatile bool stopRecursion = false;  // never set: the recursion must not look endless to the compiler

// Calls itself until the stack is used up.
__attribute__((noinline)) int UseUpTheStack(volatile char* caller)
{
    volatile char frame[1024];
    frame[0] = *caller;
    if (stopRecursion)
        return 0;
    return UseUpTheStack(frame) + frame[0];
}

void OverflowTheMainThread()
{
    const rlimit small = {1 << 20, 1 << 20};  // whatever the shell's limit is
    setrlimit(RLIMIT_STACK, &small);
    volatile char start = 0;
    UseUpTheStack(&start);
}

// A thread of a small stack that gives itself an alternate one, as the platform layer's threads do.
void OverflowAThread()
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 256 * 1024);
    pthread_t thread;
    auto overflow = [](void*) -> void* {
        const win32::AlternateSignalStack signalStack;
        volatile char start = 0;
        UseUpTheStack(&start);
        return nullptr;
    };
    if (pthread_create(&thread, &attributes, overflow, nullptr) != 0)
        _exit(2);
    pthread_join(thread, nullptr);
}

// A child that makes two temporary files, deletes the first and puts a file of someone else under
// its name, then ends by `end`. Its wait status.
int MakeFilesAndEnd(const std::string& windowsDir, const std::function<void()>& end, int ignoredBefore)
{
    const pid_t child = fork();
    if (child == 0) {
        if (ignoredBefore != 0)
            signal(ignoredBefore, SIG_IGN);
        EndingChild();
        char deleted[MAX_PATH], live[MAX_PATH];
        if (GetTempFileNameA(windowsDir.c_str(), "qz", 0, deleted) == 0 || !DeleteFileA(deleted) ||
            GetTempFileNameA(windowsDir.c_str(), "cfgpak", 0, live) == 0)
            _exit(2);
        std::ofstream(win32::ToPosixPath(deleted)) << "not ours";
        end();
        _exit(0);
    }
    return WaitFor(child);
}

TEST_F(TempFile, EveryEndingDeletesTheLiveFilesAndEndsTheProcessAsBefore)
{
    struct Case {
        const char* name;
        std::function<void()> end;
        int signalNumber;  // 0: exit status 3
        int ignoredBefore;
    } cases[] = {
        {"exit", [] { std::exit(3); }, 0, 0},
        {"fault", Fault, SIGSEGV, 0},
        {"abort", [] { std::abort(); }, SIGABRT, 0},
        {"ignored SIGHUP", [] { raise(SIGHUP); }, 0, SIGHUP},
        {"stack overflow in the main thread", OverflowTheMainThread, SIGSEGV, 0},
        {"stack overflow in another thread", OverflowAThread, SIGSEGV, 0},
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGXFSZ,
                             SIGVTALRM, SIGPROF, SIGPIPE, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGRTMIN + 1})
        all.push_back({strsignal(signalNumber), [signalNumber] { raise(signalNumber); }, signalNumber, 0});
    for (const Case& c : all) {
        SCOPED_TRACE(c.name);
        ScratchDir folder;
        const int status = MakeFilesAndEnd(win32::ToWindowsPath(folder.path().string()), c.end, c.ignoredBefore);
        if (c.ignoredBefore != 0) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            EXPECT_EQ(LeftIn(folder.path()), (std::set<std::string>{"cf", "qz"}));
            continue;
        }
        if (c.signalNumber == 0)
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
        else
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signalNumber) << status;
        // The file under the deleted one's name is another's: it stays.
        EXPECT_EQ(LeftIn(folder.path()), (std::set<std::string>{"qz"}));
    }
}

volatile sig_atomic_t ownHandlerRuns = 0;

// Handlers the process had before, for signals whose default action would end it, stay in force
// with their flags; the files stay and the table goes on making new ones.
TEST_F(TempFile, HandlersTheProcessHadKeepTheirMeaning)
{
    const pid_t child = fork();
    if (child == 0) {
        const int signals[] = {SIGUSR1, SIGPROF, SIGRTMIN + 2};
        struct sigaction own {};
        own.sa_handler = [](int) { ownHandlerRuns = ownHandlerRuns + 1; };
        own.sa_flags = SA_RESTART;
        struct sigaction before[std::size(signals)];
        for (std::size_t i = 0; i < std::size(signals); ++i) {
            sigaction(signals[i], &own, nullptr);
            sigaction(signals[i], nullptr, &before[i]);
        }
        EndingChild();
        char live[MAX_PATH], later[MAX_PATH];
        if (GetTempFileNameA(windowsDir_.c_str(), "cfgpak", 0, live) == 0)
            _exit(2);
        for (std::size_t i = 0; i < std::size(signals); ++i) {
            struct sigaction after;
            sigaction(signals[i], nullptr, &after);
            if (after.sa_handler != before[i].sa_handler || after.sa_flags != before[i].sa_flags)
                _exit(3);
            raise(signals[i]);
        }
        if (ownHandlerRuns != std::size(signals) || GetTempFileNameA(windowsDir_.c_str(), "qz", 0, later) == 0)
            _exit(4);
        _exit(0);
    }
    const int status = WaitFor(child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(LeftIn(dir_), (std::set<std::string>{"cf", "qz"}));
}

constexpr bool kSanitizerBuild =
#if defined(__has_feature)
    __has_feature(address_sanitizer);
#else
    false;
#endif

// The sanitizer's handlers own the faults; the ending leaves them, so its report still comes.
TEST_F(TempFile, UnderTheSanitizerAStackOverflowStillGetsItsReport)
{
    if (!kSanitizerBuild)
        GTEST_SKIP() << "no sanitizer in this build";
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(report[0]);
        dup2(report[1], STDERR_FILENO);
        prctl(PR_SET_DUMPABLE, 0);
        win32::DeleteTempFilesOnEveryEnding();
        char live[MAX_PATH];
        if (GetTempFileNameA(windowsDir_.c_str(), "cfgpak", 0, live) == 0)
            _exit(2);
        OverflowTheMainThread();
        _exit(0);
    }
    close(report[1]);
    const std::string text = ReadToTheEnd(report[0]);
    const int status = WaitFor(child);
    EXPECT_NE(text.find("AddressSanitizer: stack-overflow"), std::string::npos) << status << "\n" << text;
}

// A child forked from the program (before its exec) made none of the program's files: its ending
// leaves them, also when it has installed the ending itself, and deletes those it made. It holds
// none of them open either.
TEST_F(TempFile, AChildForkedBeforeItsExecDeletesOnlyItsOwnFiles)
{
    enum Child { MakesNothing, MakesOne, InstallsAndMakesOne };
    for (Child kind : {MakesNothing, MakesOne, InstallsAndMakesOne}) {
        SCOPED_TRACE(kind);
        ScratchDir folder;
        const std::string windowsDir = win32::ToWindowsPath(folder.path().string());
        const pid_t program = fork();
        if (program == 0) {
            EndingChild();
            const std::size_t held = OpenDescriptors();
            char live[MAX_PATH];
            if (GetTempFileNameA(windowsDir.c_str(), "cfgpak", 0, live) == 0)
                _exit(2);
            const pid_t child = fork();
            if (child == 0) {
                if (OpenDescriptors() != held)
                    _exit(3);
                if (kind == InstallsAndMakesOne)
                    win32::DeleteTempFilesOnEveryEnding();
                char own[MAX_PATH];
                if (kind != MakesNothing && GetTempFileNameA(windowsDir.c_str(), "qz", 0, own) == 0)
                    _exit(2);
                std::exit(0);
            }
            _exit(WaitFor(child) == 0 ? 0 : 1);
        }
        const int status = WaitFor(program);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(LeftIn(folder.path()), (std::set<std::string>{"cf"}));
    }
}

// Whether the process holds a descriptor on an entry of the folder (the folder itself aside: the
// way to it is opened before each file is made, outside the table).
bool HoldsAnEntryOf(const fs::path& folder)
{
    const std::string inside = folder.string() + "/";
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (fs::read_symlink(entry.path(), error).string().rfind(inside, 0) == 0)
            return true;
    }
    return false;
}

// A fork while another thread makes and deletes files: the child's table is its own, with no step
// of a thread it does not have left open, so it holds none of the parent's files, and its own are
// made and swept as any process's.
TEST_F(TempFile, AForkWhileAnotherThreadWorksOnTheTableLeavesTheChildATableOfItsOwn)
{
    const pid_t program = fork();
    if (program == 0) {
        EndingChild();
        std::atomic<bool> stop{false};
        std::thread worker([&] {
            char name[MAX_PATH];
            while (!stop.load()) {
                if (GetTempFileNameA(windowsDir_.c_str(), "cfg", 0, name) != 0)
                    DeleteFileA(name);
            }
        });
        int failed = 0;
        for (int round = 0; round < 200 && failed == 0; ++round) {
            const pid_t child = fork();
            if (child == 0) {
                if (HoldsAnEntryOf(dir_))
                    _exit(3);
                char own[MAX_PATH];
                if (GetTempFileNameA(windowsDir_.c_str(), "qz", 0, own) == 0)
                    _exit(2);
                // The ending's sweep, without the exit's leak check of a thread the child lacks.
                win32::SweepLiveTempFiles();
                _exit(0);
            }
            // A table held by a thread that the child does not have would keep it waiting for ever.
            int status = -1;
            for (int wait = 0; wait < 1000 && waitpid(child, &status, WNOHANG) != child; ++wait)
                usleep(10000);
            if (status == -1) {
                kill(child, SIGKILL);
                WaitFor(child);
            }
            failed = WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
        }
        stop = true;
        worker.join();
        _exit(failed == 0 ? 0 : 1);
    }
    const int status = WaitFor(program);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(fs::is_empty(dir_));
}

// Two threads that make and delete files side by side; afterwards someone else puts files under
// all the deleted names, and the ending must leave every one of them.
TEST_F(TempFile, FilesDeletedSideBySideAreForgotten)
{
    const pid_t child = fork();
    if (child == 0) {
        EndingChild();
        std::vector<std::string> deleted[2];
        auto makeAndDelete = [this](std::vector<std::string>& names) {
            // Seven live files each, so that every deletion meets the other thread's records.
            for (int round = 0; round < 1500; ++round) {
                char name[7][MAX_PATH];
                for (char* made : name) {
                    if (GetTempFileNameA(windowsDir_.c_str(), "cfg", 0, made) == 0)
                        _exit(2);
                    names.push_back(win32::ToPosixPath(made));
                }
                for (const char* made : name) {
                    if (!DeleteFileA(made))
                        _exit(2);
                }
            }
        };
        std::thread other(makeAndDelete, std::ref(deleted[1]));
        makeAndDelete(deleted[0]);
        other.join();
        std::set<std::string> names;
        for (const auto& list : deleted)
            names.insert(list.begin(), list.end());
        for (const std::string& name : names)
            std::ofstream(name) << "not ours";
        win32::SweepLiveTempFiles();
        for (const std::string& name : names) {
            if (!fs::exists(name))
                _exit(1);
        }
        _exit(0);
    }
    const int status = WaitFor(child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// A child whose main thread makes and deletes files without pause while a second thread waits;
// the signal goes to one thread of the two, at whatever point the loop has reached.
TEST_F(TempFile, ATerminationSignalAtEitherThreadLeavesNoFile)
{
    for (int round = 0; round < 400; ++round) {
        ScratchDir folder;
        const std::string windowsDir = win32::ToWindowsPath(folder.path().string());
        int tidPipe[2];
        ASSERT_EQ(pipe(tidPipe), 0);
        const pid_t child = fork();
        if (child == 0) {
            EndingChild();
            const pid_t mainThread = static_cast<pid_t>(syscall(SYS_gettid));
            std::thread waiter([&] {
                const pid_t tids[2] = {mainThread, static_cast<pid_t>(syscall(SYS_gettid))};
                if (write(tidPipe[1], tids, sizeof tids) != sizeof tids)
                    _exit(2);
                for (;;)
                    pause();
            });
            // Once the ending has begun in the other thread, no file is made any more.
            for (;;) {
                char name[MAX_PATH];
                if (GetTempFileNameA(windowsDir.c_str(), "cfg", 0, name) != 0)
                    DeleteFileA(name);
            }
        }
        close(tidPipe[1]);
        pid_t tids[2] = {};
        ASSERT_EQ(read(tidPipe[0], tids, sizeof tids), static_cast<ssize_t>(sizeof tids));
        close(tidPipe[0]);
        syscall(SYS_tgkill, child, tids[round % 2], SIGTERM);
        const int status = WaitFor(child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status << " in round " << round;
        ASSERT_TRUE(fs::is_empty(folder.path())) << "round " << round;
    }
}

// A file of ours that someone else removed, or moved another file over, is no longer ours: neither
// DeleteFileA nor the ending touches what then holds its name, and a deletion drops the record.
TEST_F(TempFile, ARecordGoesWithItsFile)
{
    struct Case {
        const char* name;
        bool replaced;  // another file moved over ours, else ours removed and another made later
        bool deleted;   // DeleteFileA called before the ending
    } cases[] = {
        {"removed, then deleted", false, true},
        {"replaced, then deleted", true, true},
        {"replaced", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir folder;
        const std::string windowsDir = win32::ToWindowsPath(folder.path().string());
        const fs::path theirs = folder.path() / "theirs";
        const pid_t child = fork();
        if (child == 0) {
            EndingChild();
            char name[MAX_PATH];
            if (GetTempFileNameA(windowsDir.c_str(), "qz", 0, name) == 0)
                _exit(2);
            const std::string path = win32::ToPosixPath(name);
            if (c.replaced) {
                std::ofstream(theirs) << "not ours";
                fs::rename(theirs, path);
            } else {
                fs::remove(path);
            }
            win32::MadeFileCopy made;
            if (c.deleted && (DeleteFileA(name) || win32::FindLiveTempFile(path.c_str(), made)))
                _exit(3);
            if (!c.replaced)
                std::ofstream(path) << "not ours";
            std::exit(0);
        }
        const int status = WaitFor(child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        ASSERT_EQ(LeftIn(folder.path()), (std::set<std::string>{"qz"}));
        EXPECT_EQ(FileBytes(fs::directory_iterator(folder.path())->path()), "not ours");
    }
}

// A name made again: a record whose file is gone goes, so that DeleteFileA then deletes the new
// file; one whose file is still there, in the folder the way led to before, keeps the name.
TEST_F(TempFile, ANameMadeAgainHasOneRecord)
{
    const fs::path before = dir_ / "before", now = dir_ / "now", way = dir_ / "way";
    fs::create_directory(before);
    fs::create_directory(now);
    fs::create_directory_symlink(before, way);
    const std::string path = (way / "qz1.tmp").string();
    const win32::Descriptor first(open(way.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(win32::CreateLiveTempFile(first.get(), path.c_str()));
    fs::remove(way);
    fs::create_directory_symlink(now, way);
    const win32::Descriptor second(open(way.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    EXPECT_FALSE(win32::CreateLiveTempFile(second.get(), path.c_str()));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_TRUE(fs::is_empty(now));

    fs::remove(before / "qz1.tmp");
    ASSERT_TRUE(win32::CreateLiveTempFile(second.get(), path.c_str()));
    EXPECT_TRUE(DeleteFileA(win32::ToWindowsPath(path).c_str()));
    EXPECT_TRUE(fs::is_empty(now));
}

// The program in PATH or where Debian puts the system's tools; empty when there is none.
std::string FindTool(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::istringstream folders(std::string(path ? path : "") + ":/usr/sbin:/sbin:/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::string tool = folder + "/" + name;
        if (!folder.empty() && access(tool.c_str(), X_OK) == 0)
            return tool;
    }
    return {};
}

// Runs the program (a path) with its arguments, with what it writes into `output`; its wait status.
int RunTool(const std::vector<std::string>& command, std::string& output)
{
    std::vector<char*> argv;
    for (const std::string& word : command)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(out[1], STDERR_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    output += ReadToTheEnd(out[0]);
    return WaitFor(child);
}

ino_t InodeOfANewFile(const fs::path& path)
{
    std::ofstream(path).close();
    struct stat status;
    return lstat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// How a program meets the file that someone else made under the name of one of its live files
// removed from outside; the ending comes after each.
enum class Meets { TheEndingAlone, DeleteFileA, AReopenToWrite };

// In a forked child, in `folder`: makes a live file, removes it from outside, makes another file
// under its name and meets it so. Whether that file is left as it was, with what went wrong.
bool OthersFileStays(const fs::path& folder, Meets meets, std::string& wrong)
{
    fs::create_directory(folder);
    const pid_t child = fork();
    if (child == 0) {
        EndingChild();
        char name[MAX_PATH];
        if (GetTempFileNameA(win32::ToWindowsPath(folder.string()).c_str(), "qz", 0, name) == 0)
            _exit(2);
        const std::string path = win32::ToPosixPath(name);
        fs::remove(path);
        std::ofstream(path) << "not ours";
        if (meets == Meets::DeleteFileA && DeleteFileA(name))
            std::exit(3);
        std::FILE* reopened = meets == Meets::AReopenToWrite ? win32::fopen(name, "wb") : nullptr;
        if (reopened != nullptr) {
            std::fclose(reopened);
            std::exit(3);
        }
        std::exit(0);
    }
    const int status = WaitFor(child);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        wrong += WIFEXITED(status) && WEXITSTATUS(status) == 3 ? " it took the other file for its own;"
                                                               : " the program failed;";
    const fs::directory_iterator left(folder);
    if (left == fs::directory_iterator() || FileBytes(left->path()) != "not ours")
        wrong += " the other file did not stay as it was;";
    return wrong.empty();
}

constexpr int kNoScratchExt4 = 10;

// In a forked child of a mount namespace of its own, with the ext4 image mounted on `mounted`:
// every way of meeting the other file, each in a folder of its own, once it is known that the file
// system gives a freed inode to the next file made. 0 when the other file stays every time;
// kNoScratchExt4 when the image cannot be mounted. What went wrong goes to `report`.
int EveryOthersFileStaysOnExt4(const fs::path& image, const fs::path& mounted, int report)
{
    std::string said;
    const std::string mount = FindTool("mount");
    if (mount.empty())
        said = "no mount (util-linux)";
    else if (unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        said = std::string("no mount namespace of its own: ") + std::strerror(errno);
    else if (RunTool({mount, "-t", "ext4", "-o", "loop", image.string(), mounted.string()}, said) != 0)
        said = "mount -o loop failed: " + said;
    else
        said.clear();
    if (!said.empty()) {
        (void)!write(report, said.data(), said.size());
        return kNoScratchExt4;
    }
    const ino_t freed = InodeOfANewFile(mounted / "probe");
    fs::remove(mounted / "probe");
    const bool reused = InodeOfANewFile(mounted / "probe") == freed;
    fs::remove(mounted / "probe");
    if (!reused)
        said = "the file system gave the freed inode to no new file: the test proves nothing there";
    const std::pair<Meets, const char*> ways[] = {{Meets::TheEndingAlone, "the ending alone"},
                                                  {Meets::DeleteFileA, "DeleteFileA"},
                                                  {Meets::AReopenToWrite, "a reopen to write"}};
    for (std::size_t i = 0; reused && i < std::size(ways); ++i) {
        std::string wrong;
        if (!OthersFileStays(mounted / std::to_string(i), ways[i].first, wrong))
            said += std::string(ways[i].second) + ":" + wrong + "\n";
    }
    umount2(mounted.c_str(), 0);
    (void)!write(report, said.data(), said.size());
    return said.empty() ? 0 : 1;
}

// A live file removed from outside and another file made under its name, on a file system that
// gives the freed inode to the next file made, as ext4 does: the other file has the device and
// inode the removed one had, unless the record still holds the removed one. Neither DeleteFileA,
// nor a reopen by the name, nor the ending touches it.
TEST_F(TempFile, AFileMadeUnderTheNameOfOneRemovedFromOutsideIsNotTakenForIt)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "mounting a scratch ext4 file system needs root";
    const std::string mkfs = FindTool("mkfs.ext4");
    if (mkfs.empty())
        GTEST_SKIP() << "no mkfs.ext4 (e2fsprogs) to make a scratch ext4 file system";
    const fs::path image = dir_ / "ext4.img", mounted = dir_ / "ext4";
    std::ofstream(image).close();
    fs::resize_file(image, 8 << 20);
    fs::create_directory(mounted);
    std::string output;
    ASSERT_EQ(RunTool({mkfs, "-q", "-F", image.string()}, output), 0) << output;

    int report[2];
    ASSERT_EQ(pipe2(report, O_CLOEXEC), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(report[0]);
        _exit(EveryOthersFileStaysOnExt4(image, mounted, report[1]));
    }
    close(report[1]);
    const std::string said = ReadToTheEnd(report[0]);
    const int status = WaitFor(child);
    if (WIFEXITED(status) && WEXITSTATUS(status) == kNoScratchExt4)
        GTEST_SKIP() << "cannot mount a scratch ext4 file system: " << said;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << said;
}

// Two threads meet here, without spinning, before each goes on.
class Meeting {
public:
    void Arrive()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (++m_arrived == 2)
            m_bothHere.notify_all();
        else
            m_bothHere.wait(lock, [this] { return m_arrived == 2; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_bothHere;
    int m_arrived = 0;
};

// Two threads on one name at once, many times over: both deleting it, or one making it while the
// other deletes it. After every round the name is recorded exactly when it holds the file made, and
// the ending then leaves a file of another under it. Each round has a name of its own, so that no
// later round mends what an earlier one left. The maker changes threads every round, as the thread
// that comes to the meeting last mostly goes on first.
TEST_F(TempFile, ThreadsOnOneNameLeaveTheTableTrue)
{
    const pid_t child = fork();
    if (child == 0) {
        EndingChild();
        const int folder = open(dir_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        std::vector<std::string> paths;
        for (bool madeBefore : {true, false}) {
            for (int round = 0; round < 2000; ++round) {
                char file[16];
                std::snprintf(file, sizeof file, "qz%zX.tmp", paths.size());
                const std::string path = (dir_ / file).string();
                const std::string name = win32::ToWindowsPath(path);
                paths.push_back(path);
                if (madeBefore && !win32::CreateLiveTempFile(folder, path.c_str()))
                    _exit(2);
                Meeting meeting;
                auto together = [&](bool makes) {
                    meeting.Arrive();
                    if (makes)
                        win32::CreateLiveTempFile(folder, path.c_str());
                    else
                        DeleteFileA(name.c_str());
                };
                const bool otherMakes = !madeBefore && round % 2 == 1;
                std::thread other(together, otherMakes);
                together(!madeBefore && !otherMakes);
                other.join();
                struct stat status;
                win32::MadeFileCopy made;
                const bool there = lstat(path.c_str(), &status) == 0;
                if (win32::FindLiveTempFile(path.c_str(), made) != there || (there && !made.Get().Is(status)))
                    _exit(1);
                if (there && !DeleteFileA(name.c_str()))
                    _exit(2);
            }
        }
        for (const std::string& path : paths)
            std::ofstream(path) << "not ours";
        win32::SweepLiveTempFiles();
        for (const std::string& path : paths) {
            if (FileBytes(path) != "not ours")
                _exit(1);
        }
        _exit(0);
    }
    const int status = WaitFor(child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// The ways the system opens a temporary file by its name, each telling whether the open served.
struct Opener {
    const char* name;
    bool (*opens)(const char* name);
};
const Opener kOpeners[] = {
    {"CreateFileA to write",
     [](const char* name) {
         HANDLE file = CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
         return file != INVALID_HANDLE_VALUE && CloseHandle(file);
     }},
    {"CreateFileA to read",
     [](const char* name) {
         HANDLE file = CreateFileA(name, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
         return file != INVALID_HANDLE_VALUE && CloseHandle(file);
     }},
    {"fopen to write",
     [](const char* name) {
         std::FILE* file = win32::fopen(name, "wb");
         return file != nullptr && std::fclose(file) == 0;
     }},
    {"fopen to read",
     [](const char* name) {
         std::FILE* file = win32::fopen(name, "rb");
         return file != nullptr && std::fclose(file) == 0;
     }},
};

// A recorded name that no longer holds the file made (a link in its place, or another file moved
// over it) opens for nothing, deletes nothing, and what is there stays as it was.
TEST_F(TempFile, ARecordedNameOpensOnlyAsTheFileMade)
{
    const fs::path theirs = dir_ / "theirs";
    for (bool link : {true, false}) {
        for (const Opener& opener : kOpeners) {
            SCOPED_TRACE(std::string(opener.name) + (link ? ", a link in its place" : ", another file over it"));
            char name[MAX_PATH];
            ASSERT_NE(GetTempFileNameA(windowsDir_.c_str(), "qz", 0, name), 0u);
            const std::string path = win32::ToPosixPath(name);
            EXPECT_TRUE(opener.opens(name));  // still the file made

            std::ofstream(theirs) << "theirs";
            const fs::path placed = dir_ / "placed";
            if (link)
                fs::create_symlink(theirs, placed);
            fs::rename(link ? placed : theirs, path);
            const fs::path other = link ? theirs : fs::path(path);
            EXPECT_FALSE(opener.opens(name));
            EXPECT_FALSE(DeleteFileA(name));
            EXPECT_EQ(FileBytes(other), "theirs");
            EXPECT_EQ(fs::is_symlink(path), link);
            fs::remove(path);
            fs::remove(theirs);
        }
    }
}

// A FIFO under a recorded name (opening one to write waits for a reader): every open comes back
// at once, for nothing. Each in a child of its own, which the alarm ends if its open waits.
TEST_F(TempFile, AFifoUnderARecordedNameKeepsNoOpenWaiting)
{
    for (const Opener& opener : kOpeners) {
        SCOPED_TRACE(opener.name);
        const pid_t child = fork();
        if (child == 0) {
            alarm(30);
            char name[MAX_PATH];
            if (GetTempFileNameA(windowsDir_.c_str(), "qz", 0, name) == 0)
                _exit(2);
            const std::string path = win32::ToPosixPath(name);
            if (unlink(path.c_str()) != 0 || mkfifo(path.c_str(), 0600) != 0)
                _exit(2);
            _exit(opener.opens(name) ? 1 : 0);
        }
        const int status = WaitFor(child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            EXPECT_TRUE(fs::is_fifo(entry.path())) << entry.path();
            fs::remove(entry.path());
        }
    }
}

// A recorded name opens and deletes in the folder the file was made in, wherever that folder has
// gone: a folder put in its place, and the file under the same name there, stay as they were.
TEST_F(TempFile, ARecordedNameOpensInTheFolderItWasMadeIn)
{
    const fs::path made = dir_ / "temp", moved = dir_ / "moved";
    fs::create_directory(made);
    char name[MAX_PATH];
    ASSERT_NE(GetTempFileNameA(win32::ToWindowsPath(made.string()).c_str(), "qz", 0, name), 0u);
    const fs::path file = fs::path(win32::ToPosixPath(name)).filename();
    fs::rename(made, moved);
    fs::create_directory(made);
    std::ofstream(made / file) << "theirs";

    std::FILE* written = win32::fopen(name, "wb");
    ASSERT_NE(written, nullptr);
    EXPECT_GE(std::fputs("ours", written), 0);
    EXPECT_EQ(std::fclose(written), 0);
    HANDLE read = CreateFileA(name, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(read, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileSize(read, nullptr), 4u);
    EXPECT_TRUE(CloseHandle(read));
    EXPECT_EQ(FileBytes(moved / file), "ours");

    EXPECT_TRUE(DeleteFileA(name));
    EXPECT_TRUE(fs::is_empty(moved));
    EXPECT_EQ(FileBytes(made / file), "theirs");
}

// With no descriptor free a live file is deleted all the same, unless it is open without sharing:
// the record holds all that the deletion needs. In a child, whose limit may be lowered for good.
TEST_F(TempFile, DeletingALiveFileNeedsNoDescriptor)
{
    const pid_t child = fork();
    if (child == 0) {
        char name[MAX_PATH];
        if (GetTempFileNameA(windowsDir_.c_str(), "qz", 0, name) == 0)
            _exit(2);
        const std::string path = win32::ToPosixPath(name);
        HANDLE held = CreateFileA(name, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        const rlimit few = {64, 64};
        const int spare = open("/", O_PATH | O_CLOEXEC);
        if (held == INVALID_HANDLE_VALUE || spare < 0 || setrlimit(RLIMIT_NOFILE, &few) != 0)
            _exit(2);
        // Only around DeleteFileA: the undefined-behaviour sanitizer needs a descriptor of its own
        // to check CloseHandle's call.
        std::vector<int> filling;
        const auto withNoDescriptorFree = [&] {
            for (int fd; (fd = fcntl(spare, F_DUPFD_CLOEXEC, 0)) >= 0;)
                filling.push_back(fd);
            if (errno != EMFILE)
                _exit(2);
            const bool deleted = DeleteFileA(name);
            for (int fd : filling)
                close(fd);
            filling.clear();
            return deleted;
        };
        if (withNoDescriptorFree() || !fs::exists(path))
            _exit(3);  // deleted while open without sharing
        if (!CloseHandle(held))
            _exit(2);
        _exit(withNoDescriptorFree() && !fs::exists(path) ? 0 : 1);
    }
    const int status = WaitFor(child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(fs::is_empty(dir_));
}

}  // namespace
