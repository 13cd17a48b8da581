// Files by handle. Only what the system uses is offered: read or write access, share mode 0
// (no other opener, through this layer, while the handle is open), open an existing file or
// create/truncate one, normal attributes. Anything else fails with INVALID_HANDLE_VALUE.
#pragma once

#include "win32/handle.h"
#include "win32/types.h"

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define FILE_ATTRIBUTE_NORMAL 0x80
#define INVALID_FILE_SIZE 0xFFFFFFFFu

// OPEN_EXISTING opens regular files only; anything else counts as missing.
// Share mode 0 takes an exclusive lock on the file, so a second open fails until CloseHandle.
// CREATE_ALWAYS truncates an existing file only once that lock is held. A live temporary file's
// name opens only as the file made (win32/open_by_name.h).
HANDLE CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode, LPVOID lpSecurityAttributes,
                   DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);
DWORD GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh);
// Reads until nNumberOfBytesToRead bytes or the end of the file; lpOverlapped must be null.
BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
              LPVOID lpOverlapped);
BOOL WriteFile(HANDLE hFile, const void* lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
               LPVOID lpOverlapped);
// Fails, deleting nothing, while the file is open without sharing, or when a live temporary
// file's name no longer holds the file made; a live temporary file is deleted without opening it,
// so also when no descriptor is free.
BOOL DeleteFileA(LPCSTR lpFileName);
