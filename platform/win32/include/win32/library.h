// Run-time loading of shared libraries and lookup of their exports by name.
#pragma once

#include "win32/types.h"

// An export's address, to be cast to its real type (a cast from this type draws no warning).
typedef void (*FARPROC)();

// A bare name is looked for in the program's own folder first, then by the system's search.
HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName);
FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
BOOL WINAPI FreeLibrary(HMODULE hLibModule);
