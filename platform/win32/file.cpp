/*
 * This is the handle-based file API over POSIX descriptors. CreateFileA rejects every parameter
 * outside the supported set and opens the converted path. It then takes an exclusive non-blocking
 * flock to enforce share mode 0, and wraps the descriptor in a FileObject. ReadFile, WriteFile and
 * GetFileSize get the descriptor back from the handle through FileDescriptor. DeleteFileA hands
 * the path to the temporary-file table with RemoveUnlessHeld as the way to delete, so a file held
 * through a handle here is not removed.
 */
#include "win32/file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <string>

#include "win32/open_by_name.h"
#include "win32/path.h"
#include "win32/regular_file.h"
#include "win32/tempfile_table.h"

namespace {

struct FileObject : win32::KernelObject {
    explicit FileObject(int fd) : fd(fd) {}
    // The object owns the descriptor: CloseHandle deletes it, closing the descriptor and so
    // releasing the lock taken in CreateFileA.
    ~FileObject() override { ::close(fd); }
    const int fd;
};

int FileDescriptor(HANDLE hFile)
{
    if (hFile == nullptr || hFile == INVALID_HANDLE_VALUE)
        return -1;
    // A handle of another kernel object kind gives -1 rather than a wrong descriptor.
    const auto* file = dynamic_cast<const FileObject*>(static_cast<win32::KernelObject*>(hFile));
    return file ? file->fd : -1;
}

// A file that someone holds open without sharing may not be deleted either, nor anything but the
// file made under a live temporary file's name, which is checked and deleted through its record's
// hold, in the folder it was made in, so that no descriptor is needed: its lock is tried on the
// record's own open file, which conflicts with any other opener's.
bool RemoveUnlessHeld(const char* path, const win32::MadeFile* made)
{
    if (made != nullptr) {
        // A gone record, or a lock held by another opener, fails without deleting anything.
        if (!made->StillThere() || ::flock(made->file, LOCK_EX | LOCK_NB) != 0)
            return false;
        const bool deleted = ::unlinkat(made->folder, made->name, 0) == 0;
        ::flock(made->file, LOCK_UN);
        return deleted;
    }
    // O_NONBLOCK keeps a FIFO from blocking the open, and O_NOFOLLOW makes a final link fail to
    // open.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return ::unlink(path) == 0;
    // The unlink happens only when no exclusive lock, such as CreateFileA's, is held.
    const bool deleted = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(path) == 0;
    ::close(fd);
    return deleted;
}

}  // namespace

HANDLE CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode, LPVOID lpSecurityAttributes,
                   DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes, HANDLE hTemplateFile)
{
    int flags = O_CLOEXEC | O_NOCTTY;
    // Only these exact access values are accepted; anything else fails.
    switch (dwDesiredAccess) {
    case GENERIC_READ: flags |= O_RDONLY; break;
    case GENERIC_WRITE: flags |= O_WRONLY; break;
    case GENERIC_READ | GENERIC_WRITE: flags |= O_RDWR; break;
    default: return INVALID_HANDLE_VALUE;
    }
    // Only CREATE_ALWAYS and OPEN_EXISTING are accepted.
    if (dwCreationDisposition == CREATE_ALWAYS)
        flags |= O_CREAT;
    else if (dwCreationDisposition != OPEN_EXISTING)
        return INVALID_HANDLE_VALUE;
    if (lpFileName == nullptr || dwShareMode != 0 || lpSecurityAttributes != nullptr || hTemplateFile != nullptr ||
        (dwFlagsAndAttributes != 0 && dwFlagsAndAttributes != FILE_ATTRIBUTE_NORMAL))
        return INVALID_HANDLE_VALUE;

    const std::string path = win32::ToPosixPath(lpFileName);
    const int fd = dwCreationDisposition == OPEN_EXISTING ? win32::OpenRegularFile(path.c_str(), flags)
                                                          : win32::OpenByName(path.c_str(), flags, 0666);
    if (fd < 0)
        return INVALID_HANDLE_VALUE;
    struct stat status;
    // The lock comes before truncation, so a file held open elsewhere is never emptied. Folders
    // are refused, and only regular files are truncated.
    if (::fstat(fd, &status) != 0 || S_ISDIR(status.st_mode) || ::flock(fd, LOCK_EX | LOCK_NB) != 0 ||
        (dwCreationDisposition == CREATE_ALWAYS && S_ISREG(status.st_mode) && ::ftruncate(fd, 0) != 0)) {
        ::close(fd);
        return INVALID_HANDLE_VALUE;
    }
    // With nothrow, a failed allocation closes the descriptor and fails instead of throwing.
    FileObject* file = new (std::nothrow) FileObject(fd);
    if (file == nullptr) {
        ::close(fd);
        return INVALID_HANDLE_VALUE;
    }
    // The handle is the KernelObject pointer, which FileDescriptor and CloseHandle cast back.
    return static_cast<win32::KernelObject*>(file);
}

DWORD GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh)
{
    struct stat status;
    const int fd = FileDescriptor(hFile);
    if (fd < 0 || ::fstat(fd, &status) != 0)
        return INVALID_FILE_SIZE;
    // E.g. 5 GiB (0x140000000) gives 1 as the high part and returns 0x40000000.
    const auto size = static_cast<unsigned long long>(status.st_size);
    if (lpFileSizeHigh != nullptr)
        *lpFileSizeHigh = static_cast<DWORD>(size >> 32);
    return static_cast<DWORD>(size);
}

BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
              LPVOID lpOverlapped)
{
    // The count starts at 0 and grows after each chunk, so after a failure it tells how much
    // arrived.
    if (lpNumberOfBytesRead != nullptr)
        *lpNumberOfBytesRead = 0;
    const int fd = FileDescriptor(hFile);
    if (fd < 0 || lpOverlapped != nullptr)
        return FALSE;
    DWORD done = 0;
    // Short reads loop, EINTR is retried, and end of file stops early with TRUE and fewer bytes.
    while (done < nNumberOfBytesToRead) {
        const ssize_t n = ::read(fd, static_cast<char*>(lpBuffer) + done, nNumberOfBytesToRead - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return FALSE;
        if (n == 0)
            break;
        done += static_cast<DWORD>(n);
        if (lpNumberOfBytesRead != nullptr)
            *lpNumberOfBytesRead = done;
    }
    return TRUE;
}

BOOL WriteFile(HANDLE hFile, const void* lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
               LPVOID lpOverlapped)
{
    if (lpNumberOfBytesWritten != nullptr)
        *lpNumberOfBytesWritten = 0;
    const int fd = FileDescriptor(hFile);
    if (fd < 0 || lpOverlapped != nullptr)
        return FALSE;
    DWORD done = 0;
    while (done < nNumberOfBytesToWrite) {
        const ssize_t n = ::write(fd, static_cast<const char*>(lpBuffer) + done, nNumberOfBytesToWrite - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes counts as failure, so the loop cannot spin.
        if (n <= 0)
            return FALSE;
        done += static_cast<DWORD>(n);
        if (lpNumberOfBytesWritten != nullptr)
            *lpNumberOfBytesWritten = done;
    }
    return TRUE;
}

BOOL DeleteFileA(LPCSTR lpFileName)
{
    if (lpFileName == nullptr)
        return FALSE;
    // RemoveUnlessHeld is passed as the way to delete.
    return win32::DeleteLiveTempFile(win32::ToPosixPath(lpFileName).c_str(), RemoveUnlessHeld) ? TRUE : FALSE;
}
