#include "win32/tempfile_cleanup.h"

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace win32 {

struct LiveTempFile {
    std::atomic<bool> live;
    char path[MAX_PATH];
};

struct LiveTempFiles {
    LiveTempFile slot[kLiveTempFileSlots];
};

static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler reads the flags");

}  // namespace win32

// Exported by the wizard's program (see wizard/CMakeLists.txt) and kept local in Plugin.dll.
extern "C" __attribute__((visibility("default"))) win32::LiveTempFiles win32_live_temp_files;
win32::LiveTempFiles win32_live_temp_files;

namespace win32 {

namespace {

constexpr int kTerminationSignals[] = {SIGTERM, SIGINT, SIGHUP};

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

void DeleteLiveTempFiles(int signalNumber)
{
    for (LiveTempFile& file : ProcessTable().slot) {
        if (file.live.load(std::memory_order_acquire))
            unlink(file.path);
    }
    // Blocked while this runs, the signal raised again ends the process once the handler returns.
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(signalNumber, &byDefault, nullptr);
    raise(signalNumber);
}

void AddTerminationSignals(sigset_t& set)
{
    for (int signalNumber : kTerminationSignals)
        sigaddset(&set, signalNumber);
}

}  // namespace

void RememberTempFile(const char* posixPath)
{
    const std::size_t length = std::strlen(posixPath);
    if (length >= MAX_PATH)
        return;
    for (LiveTempFile& file : ProcessTable().slot) {
        if (file.live.load(std::memory_order_relaxed))
            continue;
        std::memcpy(file.path, posixPath, length + 1);
        file.live.store(true, std::memory_order_release);
        return;
    }
}

void ForgetTempFile(const char* posixPath)
{
    for (LiveTempFile& file : ProcessTable().slot) {
        if (file.live.load(std::memory_order_relaxed) && std::strcmp(file.path, posixPath) == 0)
            file.live.store(false, std::memory_order_release);
    }
}

void DeleteTempFilesOnSignals()
{
    ProcessTable();  // resolved here, never first in the handler
    struct sigaction action {};
    action.sa_handler = DeleteLiveTempFiles;
    sigemptyset(&action.sa_mask);
    AddTerminationSignals(action.sa_mask);
    for (int signalNumber : kTerminationSignals) {
        struct sigaction previous {};
        if (sigaction(signalNumber, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN)
            sigaction(signalNumber, &action, nullptr);
    }
}

TerminationSignalsHeld::TerminationSignalsHeld()
{
    sigset_t held;
    sigemptyset(&held);
    AddTerminationSignals(held);
    pthread_sigmask(SIG_BLOCK, &held, &m_previous);
}

TerminationSignalsHeld::~TerminationSignalsHeld()
{
    pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
}

}  // namespace win32
