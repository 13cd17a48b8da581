// Named mutexes: held until the process ends, whatever way it ends.
#pragma once

#include "win32/types.h"

typedef struct _SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

// The process holds the name until it closes the handle (CloseHandle) or ends. When another
// holder (this process or another) has the name, the result is still a handle and GetLastError
// gives ERROR_ALREADY_EXISTS.
// The name lives as a locked file in $XDG_RUNTIME_DIR, else in the private folder .win32-mutex
// under the user's home, which no other user can make first.
HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCSTR lpName);
