// The temporary files this process made and has not deleted yet, kept where a signal handler can
// reach them: they may hold a password, and no ending of the process that runs code may leave it
// on disk (win32/tempfile_cleanup.h). A record names one file, by its path, and holds the folder it
// was made in and the file itself open, so that no other file can take the file's device and inode
// while the record lives (a file system may give a freed inode to the next file made). It never
// outlives its file: the table deletes and reopens only a name in that folder that still holds the
// file made. A child forked from the process (before its exec) starts with no record, as it made
// none of the files.
#pragma once

#include <sys/stat.h>

#include "win32/descriptor.h"
#include "win32/types.h"

namespace win32 {

// Room for this many live files at once, far more than the system keeps (two during a save); each
// holds two descriptors. No file is made beyond them, as no ending could delete it.
constexpr int kLiveTempFileSlots = 16;

// The file made under a recorded name: the folder it was made in, its name there and the file,
// both open, close-on-exec: the folder as it was given, the file by the descriptor that made it
// (not O_PATH, so that a lock can be tried on it).
struct MadeFile {
    int folder;
    const char* name;
    int file;

    // Whether the status (of an open file, or of a name not followed) is the file made;
    // async-signal-safe.
    bool Is(const struct stat& status) const;
    // Whether its name in its folder still holds it; async-signal-safe.
    bool StillThere() const;
};

// A copy of a record's hold on its file, open for as long as the copy lives and so usable after
// the table has moved on; the name points into the path that found it.
struct MadeFileCopy {
    Descriptor folder{-1};
    Descriptor file{-1};
    const char* name = nullptr;

    explicit operator bool() const { return folder && file; }
    MadeFile Get() const { return {folder.get(), name, file.get()}; }
};

// Makes the new, empty, owner-only file named by the last part of posixPath in the open folder
// `folder` (never over an existing name, never through a link) and records it under posixPath.
// false with errno when not made: EEXIST, the name is taken (also by a live file of this process
// made where the way to posixPath led before); EMFILE, no record is free, or no descriptor;
// ENAMETOOLONG, posixPath does not fit MAX_PATH; EINTR, the process is ending.
bool CreateLiveTempFile(int folder, const char* posixPath);

// Deletes posixPath through removeFile (true when it is gone), which gets the recorded file when
// the name has one and is to delete nothing else then. The record goes unless its file is still
// there: a file someone else removed, or put another in its place, is no longer this process's.
bool DeleteLiveTempFile(const char* posixPath, bool (*removeFile)(const char* posixPath, const MadeFile* made));

// Whether posixPath is a live file's name; `made` then gets a copy of its record's hold, or stays
// empty with errno set when none could be made (no descriptor free; EINTR, the process is ending).
bool FindLiveTempFile(const char* posixPath, MadeFileCopy& made);

// Deletes every live file whose name still holds it and forgets every record; no file is made
// from then on. Async-signal-safe: the ending's sweep (win32/tempfile_cleanup.h).
void DeleteEveryLiveTempFile();

}  // namespace win32
