// The calling thread's last-error code.
#pragma once

#include "win32/types.h"

// Error codes use their Windows numbers, as GetLastError reports them.
#define ERROR_SUCCESS 0
#define ERROR_FILE_NOT_FOUND 2
#define ERROR_PATH_NOT_FOUND 3
#define ERROR_ACCESS_DENIED 5
#define ERROR_INVALID_HANDLE 6
#define ERROR_BAD_FORMAT 11
#define ERROR_INVALID_PARAMETER 87
#define ERROR_MOD_NOT_FOUND 126
#define ERROR_PROC_NOT_FOUND 127
#define ERROR_ALREADY_EXISTS 183

// Each thread sees only its own code.
DWORD WINAPI GetLastError();
void WINAPI SetLastError(DWORD dwErrCode);
