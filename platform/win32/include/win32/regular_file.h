// Opening a file that must be a regular one: a FIFO or a device in place of a document or an INI
// file would block the open or every read for ever, so it counts as a missing file instead.
#pragma once

#include <sys/stat.h>

namespace win32 {

// open(2) of an existing file by its POSIX path with these flags (close-on-exec added), or -1 with
// errno ENOENT when it is not a regular file. The status, when asked for, is the open file's.
int OpenRegularFile(const char* posixPath, int flags, struct stat* status = nullptr);

}  // namespace win32
