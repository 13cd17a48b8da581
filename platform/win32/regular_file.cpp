#include "win32/regular_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "win32/open_by_name.h"

namespace win32 {

int OpenRegularFile(const char* posixPath, int flags, struct stat* status)
{
    // Without blocking until the type is known: opening a FIFO for reading waits for a writer.
    const int fd = OpenByName(posixPath, flags | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat own;
    struct stat& info = status ? *status : own;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        errno = ENOENT;
        return -1;
    }
    const int statusFlags = ::fcntl(fd, F_GETFL);
    if (statusFlags == -1 || ::fcntl(fd, F_SETFL, statusFlags & ~O_NONBLOCK) == -1) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

}  // namespace win32
