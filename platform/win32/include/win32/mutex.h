// Named mutexes: held until the process ends, whatever way it ends.
#pragma once

#include "win32/types.h"

typedef struct _SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

// The process holds the name until it closes the handle (CloseHandle) or ends. When another
// holder (this process or another) has the name, the result is still a handle, holding nothing,
// and GetLastError gives ERROR_ALREADY_EXISTS.
// The name lives as a file locked in every folder private to the user that can be had, whatever
// the environment says: /run/user/<uid> when it is there, .win32-mutex under the home of the user
// database and /tmp/win32-<uid>. The user is the real user id outside any user namespace. A null
// handle only when none of the folders can be had.
HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCSTR lpName);
