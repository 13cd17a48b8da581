// The temporary files this process made and has not deleted yet, kept where a signal handler can
// reach them: they may hold a password, and SIGTERM, SIGINT or SIGHUP must not leave it on disk.
#pragma once

#include "win32/types.h"

#include <signal.h>

namespace win32 {

// Room for this many live files at once, far more than the system keeps (two during a save).
// A file beyond them is still made, as on Windows, but a signal leaves it behind.
constexpr int kLiveTempFileSlots = 16;

// Records a POSIX path of at most MAX_PATH - 1 bytes while there is room.
void RememberTempFile(const char* posixPath);
// Drops the path from the table, if it is there.
void ForgetTempFile(const char* posixPath);

// From now on SIGTERM, SIGINT and SIGHUP delete the live temporary files, then end the process by
// the same signal as they would have without the handler. A signal that is ignored stays ignored.
void DeleteTempFilesOnSignals();

// Holds those three signals back while a file is made or deleted together with its table entry.
class TerminationSignalsHeld {
public:
    TerminationSignalsHeld();
    ~TerminationSignalsHeld();
    TerminationSignalsHeld(const TerminationSignalsHeld&) = delete;
    TerminationSignalsHeld& operator=(const TerminationSignalsHeld&) = delete;

private:
    sigset_t m_previous;
};

}  // namespace win32
