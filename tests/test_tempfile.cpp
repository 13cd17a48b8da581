#include "win32/tempfile.h"

#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "scratch_dir.h"
#include "win32/file.h"
#include "win32/path.h"
#include "win32/signal_stack.h"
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
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(report[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    close(report[0]);
    const int status = WaitFor(child);
    EXPECT_NE(text.find("AddressSanitizer: stack-overflow"), std::string::npos) << status << "\n" << text;
}

TEST_F(TempFile, AChildForkedBeforeItsExecLeavesTheProgramsFiles)
{
    const pid_t program = fork();
    if (program == 0) {
        EndingChild();
        char live[MAX_PATH];
        if (GetTempFileNameA(windowsDir_.c_str(), "cfgpak", 0, live) == 0)
            _exit(2);
        const pid_t child = fork();
        if (child == 0)
            std::exit(0);
        _exit(WaitFor(child) == 0 && fs::exists(win32::ToPosixPath(live)) ? 0 : 1);
    }
    const int status = WaitFor(program);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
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
        win32::DeleteLiveTempFiles();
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

}  // namespace
