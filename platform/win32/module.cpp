/*
 * Reads the running executable's path from /proc/self/exe and gives it to GetModuleFileNameA in
 * Windows form; only a null module handle is served.
 */
#include "win32/module.h"

#include <unistd.h>

#include <cstring>
#include <string>

#include "win32/path.h"

std::string win32::ExecutablePath()
{
    std::string path(256, '\0');
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
        if (n < 0)
            return std::string();
        // An n equal to the buffer size means readlink may have cut the path, so the buffer
        // doubles (256, 512, ...) and the read repeats.
        if (static_cast<std::size_t>(n) < path.size()) {
            path.resize(static_cast<std::size_t>(n));
            return path;
        }
        path.resize(path.size() * 2);
    }
}

DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize)
{
    if (hModule != nullptr || lpFilename == nullptr || nSize == 0)
        return 0;
    std::string path;
    try {
        path = win32::ToWindowsPath(win32::ExecutablePath());
    } catch (...) {
        return 0;
    }
    if (path.empty())
        return 0;
    // A path too long for the buffer is cut to nSize - 1 characters plus a null, and nSize is
    // returned: nSize 10 gives 9 characters and 10.
    if (path.size() >= nSize) {
        std::memcpy(lpFilename, path.data(), nSize - 1);
        lpFilename[nSize - 1] = '\0';
        return nSize;
    }
    std::memcpy(lpFilename, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
}
