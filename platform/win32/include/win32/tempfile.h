// The temporary folder and unique temporary files in it.
#pragma once

#include "win32/types.h"

// $TMPDIR, else /tmp, in Windows form with a trailing "\". Returns its length; when it does not
// fit, the size needed (with the NUL) and nothing is written.
DWORD GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer);

// "<path>\<up to 3 prefix characters><hex number>.tmp" into a MAX_PATH buffer. With uUnique 0
// the number is chosen and the file created empty, owner-only (0600), never over an existing
// one, and recorded as live (win32/tempfile_table.h) until DeleteFileA deletes it; otherwise
// the low 16 bits of uUnique are used and no file is made. 0 on failure; a file is made only
// where it can be recorded, and only in a folder (links resolved) that is the user's or root's and
// sticky if group or others may write in it, reached only through such folders (and, in a sticky
// one, through entries of the user's or root's): anywhere else the last error is ERROR_ACCESS_DENIED.
UINT GetTempFileNameA(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique, LPSTR lpTempFileName);
