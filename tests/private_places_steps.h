// A mount namespace of the calling process's own, in which the places of the single-instance lock
// (the runtime folders, the system's temporary folder, the home of the user database) can be made
// empty file systems, so that a lock meets no other copy on the machine and leaves nothing
// behind. As root the namespace is entered directly; others enter a user namespace of their own
// first, in which they are root. The places are those of the user outside that namespace, as the
// lock's are. The trees given stay in view where an empty file system covers them, as it does
// when the checkout lies in /tmp or in the home. Shared by the test fixtures and in-private-runtime.
#pragma once

#include "win32/descriptor.h"
#include "win32/outer_user.h"

#include <fcntl.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

// Whether the namespace or its places were made; if not, what failed, and whether the machine
// cannot give them (it refuses the namespace, the user has no home).
struct Entry {
    std::string failure;
    bool refused = false;
    explicit operator bool() const { return failure.empty(); }
};

// The step that failed, with the system's reason.
inline Entry Failed(const std::string& step, bool refused = false) {
    return {step + ": " + std::strerror(errno), refused};
}

inline bool WriteWhole(const char* file, const std::string& text) {
    std::ofstream out(file);
    out << text;
    out.close();
    return !out.fail();
}

inline Entry EnterPrivateMounts() {
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (uid != 0) {
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return Failed("no user namespace for this user here", true);
        if (!WriteWhole("/proc/self/setgroups", "deny") ||
            !WriteWhole("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !WriteWhole("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            return Failed("mapping the user into its namespace");
    } else if (unshare(CLONE_NEWNS) != 0) {
        return Failed("no mount namespace here", true);
    }
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return Failed("making the mounts private");
    return {};
}

// Makes the folders on the way to the absolute path and the path itself where they are missing
// (an empty file system laid over a place hides them).
inline bool MakeWay(const std::string& path) {
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        if (mkdir(path.substr(0, slash).c_str(), 0755) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) return true;
    }
}

inline bool MountEmpty(const std::string& folder, const char* mode = "mode=755") {
    return mount("tmpfs", folder.c_str(), "tmpfs", 0, mode) == 0;
}

// The runtime folder of the user, /run/user/<uid>, on an empty file system; made private when
// `made`, else missing.
inline std::string RuntimeFolder() { return "/run/user/" + std::to_string(win32::OuterUserId()); }
inline bool EmptyRuntimeFolders(bool made) {
    struct stat info;
    const bool runUser = stat("/run/user", &info) == 0;
    if (!MountEmpty(runUser ? "/run/user" : "/run")) return false;
    if (!runUser && mkdir("/run/user", 0755) != 0) return false;
    return !made || mkdir(RuntimeFolder().c_str(), 0700) == 0;
}

inline std::string DatabaseHome() {
    const passwd* entry = getpwuid(win32::OuterUserId());
    return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "";
}

// Whether the user database gives the user a home folder that is there.
inline bool HomeIsThere() {
    const std::string home = DatabaseHome();
    struct stat info;
    return !home.empty() && stat(home.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Binds the tree, held open from before the cover, back at its path where another folder shows
// there now; one that still shows (it lies outside every place covered) stays as it is.
inline Entry BringBack(const std::string& tree, const win32::Descriptor& held) {
    struct stat was, shows;
    if (fstat(held.get(), &was) != 0) return Failed("reading " + tree);
    if (stat(tree.c_str(), &shows) == 0 && shows.st_dev == was.st_dev && shows.st_ino == was.st_ino) return {};
    if (!MakeWay(tree)) return Failed("making the way to " + tree);
    // Recursive, as a user namespace may bind only a tree with every mount inside it.
    const std::string source = "/proc/self/fd/" + std::to_string(held.get());
    if (mount(source.c_str(), tree.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0)
        return Failed("binding " + tree + " back");
    return {};
}

// A TMPDIR that the covers hid (a folder of the user's in /tmp, as some logins set) is made again,
// empty and private, so that the scratch folders made in it have their place.
inline bool MakeTemporaryFolderAgain() {
    const char* folder = std::getenv("TMPDIR");
    struct stat info;
    if (folder == nullptr || *folder != '/' || stat(folder, &info) == 0) return true;
    return MakeWay(folder) && chmod(folder, 0700) == 0;
}

// In the namespace entered: the runtime folders empty (the user's made private when
// `runtimeFolder`), /tmp and the home, where there is one, empty, and the trees (absolute paths)
// in view again. What the process made under /tmp before is hidden from then on, so it empties
// the places before it makes any scratch folder there.
inline Entry EmptyPlaces(bool runtimeFolder, const std::vector<std::string>& trees) {
    std::vector<win32::Descriptor> held;
    for (const std::string& tree : trees) {
        held.emplace_back(open(tree.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!held.back()) return Failed("opening " + tree);
    }
    // Found before /tmp is covered, which hides a home that lies there.
    const std::string home = HomeIsThere() ? DatabaseHome() : "";
    if (!EmptyRuntimeFolders(runtimeFolder)) return Failed("emptying the runtime folders");
    if (!MountEmpty("/tmp", "mode=1777")) return Failed("emptying /tmp");
    if (!home.empty() && !(MakeWay(home) && MountEmpty(home, "mode=700"))) return Failed("emptying " + home);
    for (std::size_t i = 0; i < trees.size(); ++i)
        if (Entry entry = BringBack(trees[i], held[i]); !entry) return entry;
    if (!MakeTemporaryFolderAgain()) return Failed("making TMPDIR again");
    return {};
}

// Every place of the lock apart from the machine, the trees still in view.
inline Entry EnterPrivatePlaces(bool runtimeFolder, const std::vector<std::string>& trees) {
    if (Entry entry = EnterPrivateMounts(); !entry) return entry;
    return EmptyPlaces(runtimeFolder, trees);
}
