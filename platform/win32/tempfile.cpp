#include "win32/tempfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

#include "win32/descriptor.h"
#include "win32/error.h"
#include "win32/outer_user.h"
#include "win32/path.h"
#include "win32/tempfile_table.h"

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

// Whether the owner is the user or stands for root.
bool Trusted(uid_t owner)
{
    return owner == ::geteuid() || IsRoot(owner);
}

// Whether no one else can rename or replace what the folder holds: it is the user's or root's, and
// sticky if group or others may write in it. A sticky folder leaves each entry to its owner, so the
// entry that a way takes through it must be the user's or root's too.
bool OnlyOursToReplace(const struct stat& folder, const struct stat* entry = nullptr)
{
    const bool shared = (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    return Trusted(folder.st_uid) &&
           (!shared || ((folder.st_mode & S_ISVTX) != 0 && (entry == nullptr || Trusted(entry->st_uid))));
}

win32::Descriptor Refused(int error)
{
    errno = error;
    return win32::Descriptor(-1);
}

// The folder at the path, opened, when no one else can change the way to it or what it holds: each
// folder on the way, its links followed one by one, and the folder itself pass OnlyOursToReplace.
// Otherwise none, with errno EACCES where someone else could.
win32::Descriptor OpenOwnFolder(std::string way)
{
    win32::Descriptor folder(::open(way.empty() || way[0] != '/' ? "." : "/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    for (int links = 0; folder;) {
        struct stat status;
        if (::fstat(folder.get(), &status) != 0)
            return Refused(errno);
        const std::size_t start = way.find_first_not_of('/');
        if (start == std::string::npos)
            return OnlyOursToReplace(status) ? std::move(folder) : Refused(EACCES);
        const std::size_t end = std::min(way.find('/', start), way.size());
        const std::string name = way.substr(start, end - start);
        way.erase(0, end);
        win32::Descriptor entry(::openat(folder.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat entryStatus;
        if (!entry || ::fstat(entry.get(), &entryStatus) != 0)
            return Refused(errno);
        if (!OnlyOursToReplace(status, &entryStatus))
            return Refused(EACCES);
        if (S_ISLNK(entryStatus.st_mode)) {
            char target[PATH_MAX];
            const ssize_t n = ::readlinkat(folder.get(), name.c_str(), target, sizeof target);
            if (n <= 0)
                return Refused(errno);
            if (n == sizeof target || ++links > 40)
                return Refused(n == sizeof target ? ENAMETOOLONG : ELOOP);
            way.insert(0, target, static_cast<std::size_t>(n));
            if (target[0] == '/')
                folder = win32::Descriptor(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        } else if (S_ISDIR(entryStatus.st_mode)) {
            folder = std::move(entry);
        } else {
            return Refused(ENOTDIR);
        }
    }
    return folder;
}

}  // namespace

UINT GetTempFileNameA(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique, LPSTR lpTempFileName)
{
    if (lpPathName == nullptr || lpTempFileName == nullptr || std::strlen(lpPathName) > MAX_PATH - 14)
        return 0;
    if (uUnique != 0)
        return FormName(lpPathName, lpPrefixString, uUnique & 0xFFFF, lpTempFileName) ? uUnique : 0;

    // The folder as it is now, links resolved: the file is made in the one that was checked.
    const win32::Descriptor folder = OpenOwnFolder(win32::ToPosixPath(lpPathName));
    if (!folder) {
        if (errno == EACCES)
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
        if (win32::CreateLiveTempFile(folder.get(), win32::ToPosixPath(lpTempFileName).c_str()))
            return number;
        if (errno != EEXIST)
            return 0;
    }
    return 0;
}
