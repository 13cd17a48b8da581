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
// The name lives as a locked file in a folder private to the user, one per real user id whatever
// the environment says: /run/user/<uid>, else .win32-mutex under the home of the user database,
// else /tmp/win32-<uid>. A null handle only when none of them can be had.
HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCSTR lpName);
