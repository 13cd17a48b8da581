#include "win32/tempfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

#include "win32/error.h"
#include "win32/outer_user.h"
#include "win32/path.h"
#include "win32/tempfile_cleanup.h"

DWORD GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer)
{
    std::string folder;
    try {
        const char* tmpdir = std::getenv("TMPDIR");
        folder = win32::ToWindowsPath(tmpdir && *tmpdir ? tmpdir : "/tmp");
        if (folder.back() != '\\')
            folder += '\\';
    } catch (...) {
        return 0;
    }
    if (lpBuffer == nullptr || folder.size() >= nBufferLength)
        return static_cast<DWORD>(folder.size() + 1);
    std::memcpy(lpBuffer, folder.c_str(), folder.size() + 1);
    return static_cast<DWORD>(folder.size());
}

namespace {

// Forms the name into lpTempFileName; false when it would not fit MAX_PATH.
bool FormName(LPCSTR lpPathName, LPCSTR lpPrefixString, unsigned number, LPSTR lpTempFileName)
{
    const std::size_t pathLength = std::strlen(lpPathName);
    const bool separator = pathLength > 0 && lpPathName[pathLength - 1] != '\\' && lpPathName[pathLength - 1] != '/';
    const int n = std::snprintf(lpTempFileName, MAX_PATH, "%s%s%.3s%X.tmp", lpPathName, separator ? "\\" : "",
                                lpPrefixString ? lpPrefixString : "", number);
    return n > 0 && n < MAX_PATH;
}

// Whether the owner stands for root here: uid 0, or, in a user namespace that does not map it, the
// overflow id that the kernel shows for every owner from outside, the host's root among them.
bool IsRoot(uid_t owner)
{
    if (owner == 0)
        return true;
    uid_t overflow = 0;
    uid_t outer = 0;
    return std::ifstream("/proc/sys/kernel/overflowuid") >> overflow && owner == overflow &&
           !win32::OuterId(overflow, outer);
}

// Whether no one else can rename or replace a file in the folder: it is the user's or root's, and
// sticky if group or others may write in it.
bool OnlyOursToReplace(int folder)
{
    struct stat status;
    if (::fstat(folder, &status) != 0)
        return false;
    const bool owned = status.st_uid == ::geteuid() || IsRoot(status.st_uid);
    const bool shared = (status.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    return owned && (!shared || (status.st_mode & S_ISVTX) != 0);
}

struct OpenFolder {
    explicit OpenFolder(const std::string& path)
        : fd(::open(path.empty() ? "." : path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC))
    {
    }
    ~OpenFolder()
    {
        if (fd >= 0)
            ::close(fd);
    }
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;
    const int fd;
};

}  // namespace

UINT GetTempFileNameA(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique, LPSTR lpTempFileName)
{
    if (lpPathName == nullptr || lpTempFileName == nullptr || std::strlen(lpPathName) > MAX_PATH - 14)
        return 0;
    if (uUnique != 0)
        return FormName(lpPathName, lpPrefixString, uUnique & 0xFFFF, lpTempFileName) ? uUnique : 0;

    // The folder as it is now, links resolved: the file is made in the one that was checked.
    const OpenFolder folder(win32::ToPosixPath(lpPathName));
    if (folder.fd < 0)
        return 0;
    if (!OnlyOursToReplace(folder.fd)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }

    // Start from the clock, as the Windows function does; O_EXCL, not the number, keeps it safe.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    unsigned number = static_cast<unsigned>(now.tv_nsec ^ now.tv_sec ^ getpid()) & 0xFFFF;
    for (unsigned attempt = 0; attempt < 0xFFFF; ++attempt, number = (number + 1) & 0xFFFF) {
        if (number == 0)
            number = 1;
        if (!FormName(lpPathName, lpPrefixString, number, lpTempFileName))
            return 0;
        if (win32::CreateLiveTempFile(folder.fd, win32::ToPosixPath(lpTempFileName).c_str()))
            return number;
        if (errno != EEXIST)
            return 0;
    }
    return 0;
}
