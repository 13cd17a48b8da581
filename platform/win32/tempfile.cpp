#include "win32/tempfile.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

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

}  // namespace

UINT GetTempFileNameA(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique, LPSTR lpTempFileName)
{
    if (lpPathName == nullptr || lpTempFileName == nullptr || std::strlen(lpPathName) > MAX_PATH - 14)
        return 0;
    if (uUnique != 0)
        return FormName(lpPathName, lpPrefixString, uUnique & 0xFFFF, lpTempFileName) ? uUnique : 0;

    // Start from the clock, as the Windows function does; O_EXCL, not the number, keeps it safe.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    unsigned number = static_cast<unsigned>(now.tv_nsec ^ now.tv_sec ^ getpid()) & 0xFFFF;
    for (unsigned attempt = 0; attempt < 0xFFFF; ++attempt, number = (number + 1) & 0xFFFF) {
        if (number == 0)
            number = 1;
        if (!FormName(lpPathName, lpPrefixString, number, lpTempFileName))
            return 0;
        if (win32::CreateLiveTempFile(win32::ToPosixPath(lpTempFileName).c_str()))
            return number;
        if (errno != EEXIST)
            return 0;
    }
    return 0;
}
