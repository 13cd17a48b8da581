#include "win32/mutex.h"

#include "win32/error.h"
#include "win32/handle.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

// The home the user database gives for the real user id. Empty when there is none.
std::string DatabaseHome() {
    std::vector<char> buffer(16384);
    passwd entry;
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr || found->pw_dir[0] != '/')
        return {};
    return found->pw_dir;
}

// Whether the folder is the user's and private: a folder, not a link, owned by the real user id,
// with no rights for others; one of the user's own with a wider mode is narrowed to 0700.
bool PrivateFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info;
    const bool usable = fstat(fd, &info) == 0 && info.st_uid == getuid() &&
                        ((info.st_mode & 077) == 0 || fchmod(fd, 0700) == 0);
    close(fd);
    return usable;
}

bool MadePrivateFolder(const std::string& folder) {
    mkdir(folder.c_str(), 0700);
    return PrivateFolder(folder);
}

// Where the user's lock files live. Every place comes from the real user id, none from the
// environment, so that every copy the user starts meets the same lock: the runtime folder the
// system keeps for the user (never made here), else a folder under the home, else one in the
// system's temporary folder; the first that is private to the user serves. Empty when none is.
std::string LockFolder() {
    const std::string uid = std::to_string(getuid());
    const std::string runtime = "/run/user/" + uid;
    if (PrivateFolder(runtime)) return runtime;
    const std::string home = DatabaseHome();
    if (!home.empty() && MadePrivateFolder(home + "/.win32-mutex")) return home + "/.win32-mutex";
    const std::string temporary = "/tmp/win32-" + uid;
    if (MadePrivateFolder(temporary)) return temporary;
    return {};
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
    const std::string folder = LockFolder();
    if (folder.empty()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    std::string path = folder + "/" + FileNameFor(lpName);
    // Read only: enough for the lock, and a file left there by root (sudo) still opens.
    int fd = open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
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
