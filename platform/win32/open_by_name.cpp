#include "win32/open_by_name.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "win32/tempfile_table.h"

namespace win32 {

namespace {

// -1 with errno, the descriptor closed.
int Refuse(int fd, int error)
{
    ::close(fd);
    errno = error;
    return -1;
}

}  // namespace

int OpenByName(const char* posixPath, int flags, mode_t mode)
{
    MadeFileCopy made;
    if (!FindLiveTempFile(posixPath, made))
        return ::open(posixPath, flags | O_CLOEXEC, mode);
    if (!made)
        return -1;
    // The file made itself, reopened through its hold: whatever else is put under the name is never
    // opened, so nothing there can keep the open waiting (a FIFO would, for a reader). Without /proc
    // the open fails.
    char held[32];
    std::snprintf(held, sizeof held, "/proc/self/fd/%d", made.file.get());
    const int fd = ::open(held, (flags & ~(O_CREAT | O_EXCL | O_TRUNC)) | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat status;
    if (::fstat(fd, &status) != 0 || !made.Get().Is(status))
        return Refuse(fd, EACCES);
    if (::fstatat(made.folder.get(), made.name, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return Refuse(fd, errno);
    if (!made.Get().Is(status))
        return Refuse(fd, S_ISLNK(status.st_mode) ? ELOOP : EACCES);
    if ((flags & O_TRUNC) != 0 && ::ftruncate(fd, 0) != 0)
        return Refuse(fd, errno);
    return fd;
}

}  // namespace win32
