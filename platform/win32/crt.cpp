/*
 * These are fopen and freopen for Windows paths. fopen converts the path, opens reading modes only
 * as regular files and other modes through the name-checking open, then wraps the descriptor in a
 * stdio stream.
 */
#include "win32/crt.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "win32/open_by_name.h"
#include "win32/path.h"
#include "win32/regular_file.h"

namespace win32 {

namespace {

// The open(2) flags of an fopen mode ("r", "w" or "a", "+" for both ways; "b" changes nothing);
// -1 for any other.
int OpenFlags(const char* mode)
{
    // A "+" anywhere gives read-write; e.g. "r+" gives O_RDWR, "wb" gives O_WRONLY with O_CREAT
    // and O_TRUNC.
    const int access = std::strchr(mode, '+') ? O_RDWR : mode[0] == 'r' ? O_RDONLY : O_WRONLY;
    switch (mode[0]) {
    case 'r': return access;
    case 'w': return access | O_CREAT | O_TRUNC;
    case 'a': return access | O_CREAT | O_APPEND;
    default: return -1;
    }
}

}  // namespace

std::FILE* fopen(const char* path, const char* mode)
{
    const int flags = OpenFlags(mode);
    if (flags < 0) {
        // An unknown first letter fails with EINVAL before any file is touched.
        errno = EINVAL;
        return nullptr;
    }
    const std::string posixPath = ToPosixPath(path);
    const int fd =
        mode[0] == 'r' ? OpenRegularFile(posixPath.c_str(), flags) : OpenByName(posixPath.c_str(), flags, 0666);
    if (fd < 0)
        return nullptr;
    std::FILE* file = ::fdopen(fd, mode);
    // When fdopen fails, the descriptor is closed instead of being left open.
    if (file == nullptr)
        ::close(fd);
    return file;
}

std::FILE* freopen(const char* path, const char* mode, std::FILE* stream)
{
    // Only the path is converted; the mode goes unchecked to the library.
    return std::freopen(ToPosixPath(path).c_str(), mode, stream);
}

}  // namespace win32
