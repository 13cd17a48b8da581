/*
 * Only a regular file counts; a folder, device or missing path gives false.
 */
#include "vcl/sysutils.h"

#include "win32/path.h"

#include <sys/stat.h>

bool FileExists(const std::string& FileName) {
    struct stat info;
    return stat(win32::ToPosixPath(FileName.c_str()).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}
