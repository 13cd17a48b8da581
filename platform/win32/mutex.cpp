#include "win32/mutex.h"

#include "win32/descriptor.h"
#include "win32/error.h"
#include "win32/handle.h"
#include "win32/outer_user.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

using win32::Descriptor;

// A handle on a named mutex: the lock files it holds, none for an unnamed mutex or for one that
// another holder has. Closing it, or the end of the process, drops the holds.
struct MutexObject : win32::KernelObject {
    MutexObject();
    ~MutexObject() override;
    std::vector<Descriptor> holds;
};

// The open mutexes stay reachable here, so that a handle kept to the end of the process, as the
// system's code keeps it, is no leak.
std::unordered_set<MutexObject*>& OpenMutexes() {
    static auto* open = new std::unordered_set<MutexObject*>;
    return *open;
}

MutexObject::MutexObject() {
    OpenMutexes().insert(this);
}

MutexObject::~MutexObject() {
    OpenMutexes().erase(this);
}

// The home the user database gives for the user. Empty when there is none.
std::string DatabaseHome(uid_t user) {
    std::vector<char> buffer(16384);
    passwd entry;
    passwd* found = nullptr;
    if (getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr || found->pw_dir[0] != '/')
        return {};
    return found->pw_dir;
}

// A place for the user's lock files, and whether it is made when missing.
struct Place {
    std::string folder;
    bool made;
};

// The places of the user's lock files, always in this order: the runtime folder the system keeps
// for the user (never made here: it comes with a login and goes with the last logout), a folder
// under the home and one in the system's temporary folder. They come from the user outside any
// user namespace, never from the environment: every copy the user starts meets the same locks, one
// under `unshare -r` too, and the users whom such namespaces all show as root do not meet.
std::vector<Place> Places() {
    const uid_t user = win32::OuterUserId();
    const std::string id = std::to_string(user);
    std::vector<Place> places{{"/run/user/" + id, false}};
    const std::string home = DatabaseHome(user);
    if (!home.empty()) places.push_back({home + "/.win32-mutex", true});
    places.push_back({"/tmp/win32-" + id, true});
    return places;
}

// The place's folder, open, when it is the user's and private: a folder, not a link, owned by the
// real user id, with no rights for others; one of the user's own with a wider mode is narrowed to
// 0700. Closed when it is not.
Descriptor PrivateFolder(const Place& place) {
    if (place.made) mkdir(place.folder.c_str(), 0700);
    Descriptor folder(open(place.folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info;
    if (folder && fstat(folder.get(), &info) == 0 && info.st_uid == getuid() &&
        ((info.st_mode & 077) == 0 || fchmod(folder.get(), 0700) == 0))
        return folder;
    return Descriptor(-1);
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
    auto mutex = std::make_unique<MutexObject>();
    if (lpName == nullptr || *lpName == '\0') {
        // Unnamed mutexes have no other holder to meet.
        SetLastError(ERROR_SUCCESS);
        return static_cast<win32::KernelObject*>(mutex.release());
    }
    // The name is held in every place that can serve, so that two copies meet in any place that
    // served both, whatever came or went between their starts. The first lock found held ends the
    // round, and every copy takes the places in one order: two copies starting side by side cannot
    // each stop at a lock the other took, so one of them holds the name.
    const std::string file = FileNameFor(lpName);
    for (const Place& place : Places()) {
        const Descriptor folder = PrivateFolder(place);
        if (!folder) continue;
        // Read only: enough for the lock, and a file left there by root (sudo) still opens.
        Descriptor lock(openat(folder.get(), file.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (!lock) continue;
        if (flock(lock.get(), LOCK_EX | LOCK_NB) == 0) {
            mutex->holds.push_back(std::move(lock));
        } else if (errno == EWOULDBLOCK) {
            mutex->holds.clear();
            SetLastError(ERROR_ALREADY_EXISTS);
            return static_cast<win32::KernelObject*>(mutex.release());
        }
    }
    if (mutex->holds.empty()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    SetLastError(ERROR_SUCCESS);
    return static_cast<win32::KernelObject*>(mutex.release());
}
