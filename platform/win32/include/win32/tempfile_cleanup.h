// The temporary files this process made and has not deleted yet, kept where a signal handler can
// reach them: they may hold a password, and no ending of the process that runs code may leave it
// on disk. A record names one file, by its path and by the device and inode it was made with, and
// never outlives it: the ending deletes only a file that is still the one made. A child forked from
// the process (before its exec) starts with no record, as it made none of the files.
#pragma once

#include <sys/stat.h>

#include "win32/types.h"

namespace win32 {

// Room for this many live files at once, far more than the system keeps (two during a save). No
// file is made beyond them, as no ending could delete it.
constexpr int kLiveTempFileSlots = 16;

// The file that was made under a recorded name.
struct FileIdentity {
    dev_t device;
    ino_t inode;

    bool Is(const struct stat& status) const
    {
        return S_ISREG(status.st_mode) && status.st_dev == device && status.st_ino == inode;
    }
};

// Makes the new, empty, owner-only file named by the last part of posixPath in the open folder
// `folder` (never over an existing name, never through a link) and records it under posixPath.
// false with errno when not made: EEXIST, the name is taken; EMFILE, no record is free;
// ENAMETOOLONG, posixPath does not fit MAX_PATH; EINTR, the process is ending.
bool CreateLiveTempFile(int folder, const char* posixPath);

// Deletes posixPath through removeFile (true when it is gone), which gets the recorded file when
// the name has one and is to delete nothing else then. The record goes unless its file is still
// there: a file someone else removed, or put another in its place, is no longer this process's.
bool DeleteLiveTempFile(const char* posixPath, bool (*removeFile)(const char* posixPath, const FileIdentity* made));

// The recorded file of posixPath into `made`; false when the name is not a live file's.
bool FindLiveTempFile(const char* posixPath, FileIdentity& made);

// The ending's sweep: deletes every live file that is still the one made, and makes no new one
// from then on; async-signal-safe.
void SweepLiveTempFiles();

// From now on the live files are deleted at exit and on every signal whose default action ends
// the process and is still its action; the signal then takes its default action (a fault comes
// again, so the core or the crash report still comes). A signal with any other action (ignored,
// or a handler of the program's, a library's, a sanitizer's) keeps it as it was. The handler runs
// on the thread's alternate stack: the calling thread gets one here, any other thread that may
// get the signal makes its own (win32/signal_stack.h).
void DeleteTempFilesOnEveryEnding();

}  // namespace win32
