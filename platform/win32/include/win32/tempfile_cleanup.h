// The ending of the process: no ending that runs code may leave a live temporary file on disk
// (win32/tempfile_table.h), as it may hold a password.
#pragma once

namespace win32 {

// The ending's sweep: deletes every live file that is still the one made, and makes no new one
// from then on; async-signal-safe. Only in the process that installed the ending below, or a child
// forked from it, which sweeps what it made itself; anywhere else it does nothing.
void SweepLiveTempFiles();

// From now on the live files are deleted at exit and on every signal whose default action ends
// the process and is still its action; the signal then takes its default action (a fault comes
// again, so the core or the crash report still comes). A signal with any other action (ignored,
// or a handler of the program's, a library's, a sanitizer's) keeps it as it was. The handler runs
// on the thread's alternate stack: the calling thread gets one here, any other thread that may
// get the signal makes its own (win32/signal_stack.h).
void DeleteTempFilesOnEveryEnding();

}  // namespace win32
