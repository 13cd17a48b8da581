#include "win32/tempfile_cleanup.h"

#include "win32/signal_stack.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace win32 {

// A slot goes Free -> Creating -> Live (or back to Free when the name is taken), Live ->
// Comparing -> Live while a deleting thread reads a name not its own, and Live or Comparing ->
// Deleting -> Free (or back to Live when the file stays). The thread that moves a slot into
// Creating, Comparing or Deleting holds every signal until it has moved the slot on, and the name
// is taken with O_EXCL inside that step, so:
// - the ending's sweep unlinks only Live names: files this process made and has not deleted;
// - a sweep that meets Creating, Comparing or Deleting runs in another thread and waits the few
//   system calls until the slot is settled, so a file being made is still deleted and a name just
//   deleted is never unlinked again (by then it may be someone else's);
// - a deleting thread that meets Comparing waits as well, as the slot may hold its own name; the
//   comparing thread waits for nothing meanwhile, so no two threads wait for each other;
// - the sweep sets `ending` before it looks and a creator checks it after it has claimed its slot
//   (both sequentially consistent), so a file is either seen by the sweep or never made.
enum class SlotState : int { Free, Creating, Live, Comparing, Deleting };

struct LiveTempFile {
    std::atomic<SlotState> state;
    char path[MAX_PATH];
};

struct LiveTempFiles {
    std::atomic<bool> ending;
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

// The process that installed the handlers; a child forked from it (before its exec) shares the
// table's names but made none of them.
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

bool Claim(LiveTempFile& file, SlotState from, SlotState to)
{
    return file.state.compare_exchange_strong(from, to);
}

// Moves the slot to Deleting when it records posixPath.
bool TakeIfNamed(LiveTempFile& file, const char* posixPath)
{
    for (;;) {
        const SlotState state = file.state.load();
        if (state == SlotState::Live && Claim(file, SlotState::Live, SlotState::Comparing))
            break;
        if (state != SlotState::Live && state != SlotState::Comparing)
            return false;
    }
    const bool named = std::strcmp(file.path, posixPath) == 0;
    file.state.store(named ? SlotState::Deleting : SlotState::Live);
    return named;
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
    DeleteLiveTempFiles();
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
    DeleteLiveTempFiles();
}

}  // namespace

bool CreateLiveTempFile(const char* posixPath)
{
    AllSignalsHeld held;
    LiveTempFiles& table = ProcessTable();
    LiveTempFile* recorded = nullptr;
    const std::size_t length = std::strlen(posixPath);
    for (LiveTempFile& file : table.slot) {
        if (length < MAX_PATH && Claim(file, SlotState::Free, SlotState::Creating)) {
            std::memcpy(file.path, posixPath, length + 1);
            recorded = &file;
            break;
        }
    }
    if (recorded != nullptr && table.ending.load()) {
        recorded->state.store(SlotState::Free);
        errno = EINTR;
        return false;
    }
    const int fd = ::open(posixPath, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
    if (recorded != nullptr)
        recorded->state.store(fd >= 0 ? SlotState::Live : SlotState::Free);
    return fd >= 0;
}

bool DeleteLiveTempFile(const char* posixPath, bool (*removeFile)(const char*))
{
    AllSignalsHeld held;
    bool mine[kLiveTempFileSlots] = {};
    LiveTempFile* slots = ProcessTable().slot;
    for (int i = 0; i < kLiveTempFileSlots; ++i)
        mine[i] = TakeIfNamed(slots[i], posixPath);
    const bool deleted = removeFile(posixPath);
    for (int i = 0; i < kLiveTempFileSlots; ++i) {
        if (mine[i])
            slots[i].state.store(deleted ? SlotState::Free : SlotState::Live);
    }
    return deleted;
}

void DeleteLiveTempFiles()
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
                unlink(file.path);
                file.state.store(SlotState::Free);
                break;
            }
            // Creating, Comparing or Deleting: another thread settles the slot within a few system
            // calls.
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
