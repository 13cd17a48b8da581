// Opening a file by its POSIX path, where the path may name a live temporary file
// (win32/tempfile_table.h): such a name is the process's own only while it holds the file made.
#pragma once

#include <sys/types.h>

namespace win32 {

// open(2) with these flags (close-on-exec added). A live temporary file's name opens only as the
// file made, reopened through its record's hold (in /proc, without which it fails), and only while
// its name in the folder it was made in still holds it: never through a final link (ELOOP), never
// made anew (ENOENT), and not truncated when another file is in its place (EACCES). Nothing put
// under the name is ever opened, so nothing there can keep the open waiting.
int OpenByName(const char* posixPath, int flags, mode_t mode = 0);

}  // namespace win32
