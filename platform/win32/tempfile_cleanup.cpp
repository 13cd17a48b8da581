#include "win32/tempfile_cleanup.h"

#include "win32/signal_stack.h"
#include "win32/tempfile_table.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace win32 {

namespace {

// Every signal whose default action ends the process; the faults among them run again on return.
constexpr int kEndingSignals[] = {SIGTERM, SIGINT,  SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2,   SIGALRM, SIGXCPU,
                                  SIGXFSZ, SIGVTALRM, SIGPROF, SIGPIPE, SIGIO, SIGPWR, SIGSTKFLT, SIGSYS,
                                  SIGTRAP, SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,  SIGABRT};
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};

// The process that installed the handlers, or a child forked from it, which inherits them with a
// table of its own. Nothing else that shares the table's memory ever sweeps it.
pid_t endingProcess = 0;

struct EndingInChildren {
    EndingInChildren()
    {
        pthread_atfork(nullptr, nullptr, [] {
            if (endingProcess != 0)
                endingProcess = getpid();
        });
    }
} endingInChildren;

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

void SweepLiveTempFiles()
{
    if (getpid() == endingProcess)
        DeleteEveryLiveTempFile();
}

void DeleteTempFilesOnEveryEnding()
{
    endingProcess = getpid();
    static const AlternateSignalStack callingThreadStack;  // released at exit, after the sweep below
    std::atexit(DeleteAtExit);
    ForEachEndingSignal(InstallEndingHandler);
}

}  // namespace win32
