#include "win32/tempfile_cleanup.h"

#include "win32/signal_stack.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace win32 {

// A slot's state. Every thread that makes or deletes a file, and every look-up of a name, holds the
// table's lock and every signal for the whole step, so no two of them work at once and no path is
// written while another thread reads it. The sweep may run in a signal handler: it takes no lock and
// meets the others through the states alone.
//
//   from      to        by whom                                               signals held
//   Free      Creating  a creator, which then checks `ending`                 all (and the lock)
//   Creating  Live      the creator, once O_EXCL has made the file            all (and the lock)
//   Creating  Free      the creator, when the name is taken or it is ending   all (and the lock)
//   Live      Free      a creator that made a file under the record's name,   all (and the lock)
//                       whose file is therefore gone
//   Live      Deleting  the deleter of the record's name; the sweep           all (deleter: the lock)
//   Deleting  Live      the deleter, when the file made is still there        all (and the lock)
//   Deleting  Free      the deleter otherwise; the sweep, once it has         all (deleter: the lock)
//                       unlinked the name if it still held the file made
//
// So:
// - a name has at most one Live record, and a record is Live only while its file was there when it
//   was last settled; a file that someone else removed or replaced meanwhile is known by its device
//   and inode, and the sweep unlinks a name only while it holds the file made;
// - a sweep that meets Creating or Deleting runs in another thread than the one settling the slot
//   (which holds every signal) and waits the few system calls until it is settled, so a file being
//   made is still deleted and a name just deleted is never unlinked again;
// - the sweep sets `ending` before it looks and a creator checks it after it has claimed its slot
//   (both sequentially consistent), so a file is either seen by the sweep or never made.
enum class SlotState : int { Free, Creating, Live, Deleting };

struct LiveTempFile {
    std::atomic<SlotState> state;
    FileIdentity made;
    char path[MAX_PATH];
};

struct LiveTempFiles {
    std::atomic<bool> ending;
    std::atomic<bool> locked;
    LiveTempFile slot[kLiveTempFileSlots];
};

static_assert(std::atomic<SlotState>::is_always_lock_free, "the signal handler reads the states");
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler sets the flag");

}  // namespace win32

// Exported by the wizard's program (see wizard/CMakeLists.txt) and kept local in Plugin.dll.
extern "C" __attribute__((visibility("default"))) win32::LiveTempFiles win32_live_temp_files;
win32::LiveTempFiles win32_live_temp_files;

namespace win32 {

namespace {

// Every signal whose default action ends the process; the faults among them run again on return.
constexpr int kEndingSignals[] = {SIGTERM, SIGINT,  SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2,   SIGALRM, SIGXCPU,
                                  SIGXFSZ, SIGVTALRM, SIGPROF, SIGPIPE, SIGIO, SIGPWR, SIGSTKFLT, SIGSYS,
                                  SIGTRAP, SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,  SIGABRT};
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};

// The process that installed the handlers, or a child forked from it, which inherits them with a
// table of its own (ForgetInTheChild). Nothing else that shares the table's memory ever sweeps it.
pid_t endingProcess = 0;

// Plugin.dll carries a copy of this layer of its own; the files it makes go into the table of the
// program that loaded it, which is the one that program's handler reads.
LiveTempFiles& ProcessTable()
{
    static LiveTempFiles* const table = [] {
        void* program = dlsym(RTLD_DEFAULT, "win32_live_temp_files");
        return program ? static_cast<LiveTempFiles*>(program) : &win32_live_temp_files;
    }();
    return *table;
}

// Every signal held in the calling thread while a slot is Creating or Deleting.
class AllSignalsHeld {
public:
    AllSignalsHeld()
    {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &m_previous);
    }
    ~AllSignalsHeld() { pthread_sigmask(SIG_SETMASK, &m_previous, nullptr); }
    AllSignalsHeld(const AllSignalsHeld&) = delete;
    AllSignalsHeld& operator=(const AllSignalsHeld&) = delete;

private:
    sigset_t m_previous;
};

// The table's lock, taken with every signal held; its holders wait for nothing while they hold it,
// so it is never held for more than a few system calls.
class TableHeld {
public:
    TableHeld() : m_table(ProcessTable())
    {
        while (m_table.locked.exchange(true, std::memory_order_acquire))
            sched_yield();
    }
    ~TableHeld() { m_table.locked.store(false, std::memory_order_release); }
    TableHeld(const TableHeld&) = delete;
    TableHeld& operator=(const TableHeld&) = delete;

    LiveTempFiles& Table() const { return m_table; }

    // The Live record of posixPath, if any.
    LiveTempFile* FindLive(const char* posixPath) const
    {
        for (LiveTempFile& file : m_table.slot) {
            if (file.state.load() == SlotState::Live && std::strcmp(file.path, posixPath) == 0)
                return &file;
        }
        return nullptr;
    }

private:
    AllSignalsHeld m_held;
    LiveTempFiles& m_table;
};

// A child forked from the process (before its exec) made none of the files recorded so far, and the
// threads that were making or deleting one, or held the table, go on only in the parent: the child
// starts with an empty table and sweeps what it makes itself.
void ForgetInTheChild()
{
    LiveTempFiles& table = ProcessTable();
    for (LiveTempFile& file : table.slot)
        file.state.store(SlotState::Free);
    table.locked.store(false);
    table.ending.store(false);
    if (endingProcess != 0)
        endingProcess = getpid();
}

// Every fork meets it from the time the layer is loaded, whether or not the ending is installed.
struct ForgottenInChildren {
    ForgottenInChildren()
    {
        ProcessTable();
        pthread_atfork(nullptr, nullptr, ForgetInTheChild);
    }
} forgottenInChildren;

bool Claim(LiveTempFile& file, SlotState from, SlotState to)
{
    return file.state.compare_exchange_strong(from, to);
}

// Whether the record's name still holds the file made; async-signal-safe.
bool StillThere(const LiveTempFile& file)
{
    struct stat status;
    return ::lstat(file.path, &status) == 0 && file.made.Is(status);
}

void ForEachEndingSignal(void (*use)(int))
{
    for (int signalNumber : kEndingSignals)
        use(signalNumber);
    for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber)
        use(signalNumber);
}

bool IsFault(int signalNumber)
{
    for (int fault : kFaultSignals) {
        if (fault == signalNumber)
            return true;
    }
    return false;
}

void DeleteThenEnd(int signalNumber, siginfo_t* info, void*)
{
    const int savedErrno = errno;
    SweepLiveTempFiles();
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigaction(signalNumber, &defaultAction, nullptr);
    // A fault the kernel raised comes again when its instruction runs again, with its own details.
    if (!(IsFault(signalNumber) && info->si_code > 0))
        raise(signalNumber);  // held while this runs: it takes the default action once we return
    errno = savedErrno;
}

// Only a signal that still has its default action: a handler already there (the program's, a
// library's, a sanitizer's) or SIG_IGN keeps its meaning and its flags. On the thread's alternate
// stack, so that the sweep runs after a stack overflow too.
void InstallEndingHandler(int signalNumber)
{
    struct sigaction previous;
    if (sigaction(signalNumber, nullptr, &previous) != 0 || previous.sa_handler != SIG_DFL)
        return;
    struct sigaction action {};
    action.sa_sigaction = DeleteThenEnd;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigfillset(&action.sa_mask);
    sigaction(signalNumber, &action, nullptr);
}

void DeleteAtExit()
{
    SweepLiveTempFiles();
}

}  // namespace

bool CreateLiveTempFile(int folder, const char* posixPath)
{
    const std::size_t length = std::strlen(posixPath);
    if (length >= MAX_PATH) {
        errno = ENAMETOOLONG;
        return false;
    }
    const TableHeld held;
    LiveTempFiles& table = held.Table();
    LiveTempFile* recorded = nullptr;
    for (LiveTempFile& file : table.slot) {
        if (Claim(file, SlotState::Free, SlotState::Creating)) {
            recorded = &file;
            break;
        }
    }
    if (recorded == nullptr) {
        errno = EMFILE;
        return false;
    }
    if (table.ending.load()) {
        recorded->state.store(SlotState::Free);
        errno = EINTR;
        return false;
    }
    // A record of this name whose file is gone, as this one could not be made otherwise.
    LiveTempFile* former = held.FindLive(posixPath);
    std::memcpy(recorded->path, posixPath, length + 1);
    const char* slash = std::strrchr(posixPath, '/');
    const char* name = slash ? slash + 1 : posixPath;
    const int fd = ::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    struct stat status;
    const bool made = fd >= 0 && ::fstat(fd, &status) == 0;
    const int error = errno;
    if (fd >= 0) {
        ::close(fd);
        if (!made)
            ::unlinkat(folder, name, 0);
    }
    if (!made) {
        recorded->state.store(SlotState::Free);
        errno = error;
        return false;
    }
    recorded->made = {status.st_dev, status.st_ino};
    if (former != nullptr)
        Claim(*former, SlotState::Live, SlotState::Free);  // unless the sweep has it
    recorded->state.store(SlotState::Live);
    return true;
}

bool DeleteLiveTempFile(const char* posixPath, bool (*removeFile)(const char* posixPath, const FileIdentity* made))
{
    const TableHeld held;
    LiveTempFile* recorded = held.FindLive(posixPath);
    if (recorded == nullptr)
        return removeFile(posixPath, nullptr);
    if (!Claim(*recorded, SlotState::Live, SlotState::Deleting))
        return false;  // the sweep has it: the process is ending
    const bool deleted = removeFile(posixPath, &recorded->made);
    recorded->state.store(!deleted && StillThere(*recorded) ? SlotState::Live : SlotState::Free);
    return deleted;
}

bool FindLiveTempFile(const char* posixPath, FileIdentity& made)
{
    const TableHeld held;
    const LiveTempFile* recorded = held.FindLive(posixPath);
    if (recorded != nullptr)
        made = recorded->made;
    return recorded != nullptr;
}

void SweepLiveTempFiles()
{
    if (getpid() != endingProcess)
        return;
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &previous);
    LiveTempFiles& table = ProcessTable();
    table.ending.store(true);
    for (LiveTempFile& file : table.slot) {
        for (;;) {
            const SlotState state = file.state.load();
            if (state == SlotState::Free)
                break;
            if (state == SlotState::Live && Claim(file, SlotState::Live, SlotState::Deleting)) {
                if (StillThere(file))
                    unlink(file.path);
                file.state.store(SlotState::Free);
                break;
            }
            // Creating or Deleting: another thread settles the slot within a few system calls.
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

void DeleteTempFilesOnEveryEnding()
{
    ProcessTable();  // resolved here, never first in a handler
    endingProcess = getpid();
    static const AlternateSignalStack callingThreadStack;  // released at exit, after the sweep below
    std::atexit(DeleteAtExit);
    ForEachEndingSignal(InstallEndingHandler);
}

}  // namespace win32
