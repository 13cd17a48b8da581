#include "win32/mutex.h"

#include "win32/error.h"
#include "win32/handle.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

// A handle on a named mutex: an open lock file (-1 for an unnamed mutex). Closing it, or the end
// of the process, drops the hold.
struct MutexObject : win32::KernelObject {
    explicit MutexObject(int descriptor);
    ~MutexObject() override;
    int fd;
};

// The open mutexes stay reachable here, so that a handle kept to the end of the process, as the
// system's code keeps it, is no leak.
std::unordered_set<MutexObject*>& OpenMutexes() {
    static auto* open = new std::unordered_set<MutexObject*>;
    return *open;
}

MutexObject::MutexObject(int descriptor) : fd(descriptor) {
    OpenMutexes().insert(this);
}

MutexObject::~MutexObject() {
    OpenMutexes().erase(this);
    if (fd >= 0) close(fd);
}

// The user's home: $HOME, else the one the user database gives. Empty when there is none.
std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return home;
    std::vector<char> buffer(16384);
    passwd entry;
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr || found->pw_dir[0] != '/')
        return {};
    return found->pw_dir;
}

// $XDG_RUNTIME_DIR, or a folder of the user's own under the home folder, where no other user can
// make it first. Empty when neither is there and private to the user.
std::string RuntimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') return runtime;
    const std::string home = HomeFolder();
    if (home.empty()) return {};
    std::string folder = home + "/.win32-mutex";
    mkdir(folder.c_str(), 0700);
    struct stat info;
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
        (info.st_mode & 077) != 0)
        return {};
    return folder;
}

// Any byte may be in a mutex name; "/" and "%" are escaped so that the name stays one file name.
std::string FileNameFor(const char* name) {
    std::string file = "mutex-";
    for (const char* p = name; *p != '\0'; ++p) {
        if (*p == '/')
            file += "%2F";
        else if (*p == '%')
            file += "%25";
        else
            file += *p;
    }
    return file;
}

}  // namespace

HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL, LPCSTR lpName) {
    if (lpName == nullptr || *lpName == '\0') {
        // Unnamed mutexes have no other holder to meet.
        SetLastError(ERROR_SUCCESS);
        return static_cast<win32::KernelObject*>(new MutexObject(-1));
    }
    std::string folder = RuntimeFolder();
    if (folder.empty()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    std::string path = folder + "/" + FileNameFor(lpName);
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    bool held = flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (!held && errno != EWOULDBLOCK) {
        close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    SetLastError(held ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS);
    return static_cast<win32::KernelObject*>(new MutexObject(fd));
}
