// Starting a program by command line.
#pragma once

#include "win32/types.h"

// Splits the command line as win32::SplitCommandLine does, turns the program's path and every
// argument into POSIX form ("\" becomes "/") and starts the program directly, never through a
// shell, in the current directory, with no handle but the standard three inherited. A name
// without a folder is looked for along PATH. Returns at once: a value above 31 when the program
// was started; ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND (its folder is missing),
// ERROR_ACCESS_DENIED or ERROR_BAD_FORMAT when it could not be; 0 when the system was out of
// resources. The program is reaped when it ends; the show state is not used.
UINT WINAPI WinExec(LPCSTR lpCmdLine, UINT uCmdShow);
