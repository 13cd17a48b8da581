// Modules: the executable's own path and the entry point of a library.
#pragma once

#include "win32/types.h"

#include <string>

// Reasons passed to a library's DllMain.
#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1

// With a null module: the calling program's executable in Windows form ("\" separators).
// A path that does not fit is cut to nSize - 1 bytes, NUL-terminated, and nSize is returned;
// 0 on failure. Other module handles are not supported and give 0.
DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);

namespace win32 {

// The calling program's executable in POSIX form; empty when it cannot be read.
std::string ExecutablePath();

}  // namespace win32
