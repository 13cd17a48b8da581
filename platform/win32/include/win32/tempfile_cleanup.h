// The temporary files this process made and has not deleted yet, kept where a signal handler can
// reach them: they may hold a password, and no ending of the process that runs code may leave it
// on disk.
#pragma once

#include "win32/types.h"

namespace win32 {

// Room for this many live files at once, far more than the system keeps (two during a save).
// A file beyond them is still made, as on Windows, but an ending leaves it behind.
constexpr int kLiveTempFileSlots = 16;

// Makes the new, empty, owner-only file posixPath (never over an existing one) and records it
// while there is room and the path is shorter than MAX_PATH. false with errno when not made
// (EEXIST: the name is taken).
bool CreateLiveTempFile(const char* posixPath);

// Deletes posixPath through removeFile (true when it is gone) and drops its record, if any.
bool DeleteLiveTempFile(const char* posixPath, bool (*removeFile)(const char*));

// Deletes every live file now and makes no new one from then on; async-signal-safe.
void DeleteLiveTempFiles();

// From now on the live files are deleted at exit and on every signal whose default action ends
// the process and is still its action; the signal then takes its default action (a fault comes
// again, so the core or the crash report still comes). A signal with any other action (ignored,
// or a handler of the program's, a library's, a sanitizer's) keeps it as it was. The handler runs
// on the thread's alternate stack: the calling thread gets one here, any other thread that may
// get the signal makes its own (win32/signal_stack.h).
void DeleteTempFilesOnEveryEnding();

}  // namespace win32
