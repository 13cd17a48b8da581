/*
 * Converts between Windows and POSIX paths by swapping every backslash for a slash, or back;
 * nothing else changes, and a null path becomes empty.
 */
#include "win32/path.h"

#include <algorithm>

namespace win32 {

std::string ToPosixPath(const char* windowsPath)
{
    std::string path(windowsPath ? windowsPath : "");
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

std::string ToWindowsPath(const std::string& posixPath)
{
    std::string path(posixPath);
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

}  // namespace win32
