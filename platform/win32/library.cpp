/*
 * Stands in for Windows DLLs with dlopen (symbols resolved at once and kept local), dlsym and
 * dlclose, and reports each failure through SetLastError. Backslashes in the name become slashes
 * first. A name with no slash is tried in the executable's own folder when a file of that name
 * exists there, and otherwise through dlopen's own search. A name with a slash is opened as given.
 */
#include "win32/library.h"

#include "win32/error.h"
#include "win32/module.h"
#include "win32/path.h"

#include <dlfcn.h>
#include <unistd.h>

#include <string>

namespace {

std::string ProgramFolder() {
    const std::string program = win32::ExecutablePath();
    // rfind + 1 keeps the trailing slash. When the path is empty (readlink failed), rfind gives
    // npos, npos + 1 wraps to 0, and the folder comes back empty.
    return program.substr(0, program.rfind('/') + 1);
}

void* Open(const std::string& path) {
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

}  // namespace

HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName) {
    if (lpLibFileName == nullptr || *lpLibFileName == '\0') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::string name = win32::ToPosixPath(lpLibFileName);
    void* module = nullptr;
    if (name.find('/') == std::string::npos) {
        std::string folder = ProgramFolder();
        if (!folder.empty() && access((folder + name).c_str(), F_OK) == 0) module = Open(folder + name);
        if (module == nullptr) module = Open(name);
    } else {
        module = Open(name);
    }
    if (module == nullptr) SetLastError(ERROR_MOD_NOT_FOUND);
    return static_cast<HMODULE>(module);
}

FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
    if (hModule == nullptr || lpProcName == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    void* symbol = dlsym(hModule, lpProcName);
    if (symbol == nullptr) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(symbol);
}

BOOL WINAPI FreeLibrary(HMODULE hLibModule) {
    if (hLibModule == nullptr || dlclose(hLibModule) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
