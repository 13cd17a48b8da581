// Paths travel in Windows form inside the system and become POSIX paths at the file-system edge.
#pragma once

#include <string>

namespace win32 {

// "\" becomes "/"; a leading ".\" stays a relative "./".
std::string ToPosixPath(const char* windowsPath);

// "/" becomes "\", so the system's code splits paths at the last backslash.
std::string ToWindowsPath(const std::string& posixPath);

}  // namespace win32
