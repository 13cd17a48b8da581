// Profile strings: values of INI files, read the way the Windows functions read them.
//
// Section and key names match without regard to ASCII case and the first match wins; blanks
// around names and values and one pair of enclosing quotes are dropped; lines starting with ";"
// are comments; LF and CR LF end lines; bytes pass unchanged. A missing file, section or key
// gives the default, and so does a path that is not a regular file (a FIFO, a device). A file is
// read again only once it changed (device, inode, size or modification time).
// Listing sections or keys (a null section or key name) is not offered.
#pragma once

#include "win32/types.h"

// Copies the value, or the default without its trailing blanks, cut to nSize - 1 bytes and
// NUL-terminated; returns the bytes copied. nSize 0 writes nothing.
DWORD GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString,
                               DWORD nSize, LPCSTR lpFileName);

// The leading decimal number of the value; a negative number gives 0 and one too large for UINT
// gives its largest value. A missing key, or one without a value, gives nDefault.
UINT GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName);
