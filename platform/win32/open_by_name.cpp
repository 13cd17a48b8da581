#include "win32/open_by_name.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "win32/tempfile_table.h"

namespace win32 {

int OpenByName(const char* posixPath, int flags, mode_t mode)
{
    MadeFileCopy made;
    if (!FindLiveTempFile(posixPath, made))
        return ::open(posixPath, flags | O_CLOEXEC, mode);
    if (!made)
        return -1;
    const int fd =
        ::openat(made.folder.get(), made.name, (flags & ~(O_CREAT | O_EXCL | O_TRUNC)) | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat status;
    const bool same = ::fstat(fd, &status) == 0 && made.Get().Is(status);
    if (!same || ((flags & O_TRUNC) != 0 && ::ftruncate(fd, 0) != 0)) {
        const int error = same ? errno : EACCES;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

}  // namespace win32
