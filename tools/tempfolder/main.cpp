// Makes and deletes one temporary file in the temporary folder (TMPDIR, else /tmp) as a save does,
// and says why when none may be made there. Inside a user namespace other users' folders show as
// root's and pass; run outside one, this sees the owners on the way as they are.
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "win32/path.h"

int main(int argc, char**)
{
    if (argc != 1) {
        std::fprintf(stderr, "usage: TMPDIR=FOLDER check-temp-folder\n");
        return 2;
    }
    char szTempDir[1024] = {};
    const DWORD nTempDirLen = GetTempPathA(sizeof szTempDir, szTempDir);
    if (nTempDirLen == 0 || nTempDirLen >= sizeof szTempDir) {
        std::fprintf(stderr, "check-temp-folder: the temporary folder's name is too long\n");
        return 1;
    }
    const std::string folder = win32::ToPosixPath(szTempDir);
    char szTempFile[MAX_PATH] = {};
    SetLastError(ERROR_SUCCESS);
    errno = 0;
    if (GetTempFileNameA(szTempDir, "chk", 0, szTempFile) == 0) {
        if (GetLastError() == ERROR_ACCESS_DENIED)
            std::fprintf(stderr,
                         "check-temp-folder: %s: refused: someone other than you and root could change the way "
                         "to it (a folder on it is another user's, or others may write in one without the sticky "
                         "bit), or you may not search a folder on it\n",
                         folder.c_str());
        else
            std::fprintf(stderr, "check-temp-folder: %s: no temporary file can be made there%s%s\n", folder.c_str(),
                         errno != 0 ? ": " : "", errno != 0 ? std::strerror(errno) : "");
        return 1;
    }
    if (!DeleteFileA(szTempFile)) {
        std::fprintf(stderr, "check-temp-folder: cannot delete %s\n", win32::ToPosixPath(szTempFile).c_str());
        return 1;
    }
    return 0;
}
