// A mount namespace of the calling process's own, in which the places of the single-instance lock
// (the runtime folders, the system's temporary folder, the home of the user database) can be made
// empty file systems, so that a test's lock meets no other copy on the machine and leaves nothing
// behind. As root the namespace is entered directly; others enter a user namespace of their own
// first, in which they are root. The places are those of the user outside that namespace, as the
// lock's are.
#pragma once

#include "win32/outer_user.h"

#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

inline bool EnterPrivateMounts() {
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (uid != 0) {
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
        std::ofstream("/proc/self/setgroups") << "deny";
        std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
        std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
    } else if (unshare(CLONE_NEWNS) != 0) {
        return false;
    }
    return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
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

inline std::string TemporaryFolder() { return "/tmp/win32-" + std::to_string(win32::OuterUserId()); }

// Every place of the lock apart from the machine, in a mount namespace of the process's own: the
// runtime folders empty (the user's made private when `runtimeFolder`), /tmp and the home, where
// there is one, empty. What the process made under /tmp before is hidden from then on, so it
// enters before it makes any scratch folder there.
inline bool EnterPrivatePlaces(bool runtimeFolder = true) {
    if (!EnterPrivateMounts() || !EmptyRuntimeFolders(runtimeFolder) || !MountEmpty("/tmp", "mode=1777")) return false;
    return !HomeIsThere() || MountEmpty(DatabaseHome(), "mode=700");
}

// Makes the folder look owned by another user: handed to nobody as root, else "/" (whose real
// owner is not mapped in the user namespace) bound over it.
inline bool MakeForeign(const std::string& folder) {
    if (chown(folder.c_str(), 65534, 65534) == 0) return true;
    struct stat info;
    return mount("/", folder.c_str(), nullptr, MS_BIND | MS_REC, nullptr) == 0 && stat(folder.c_str(), &info) == 0 &&
           info.st_uid != getuid();
}

// In the namespace entered: no place left for the lock that is private to the user (no runtime
// folder, a read-only home if any, another user's folder in an empty /tmp).
inline bool NoPrivatePlace() {
    const std::string home = DatabaseHome();
    const std::string temporary = TemporaryFolder();
    return EmptyRuntimeFolders(false) &&
           (!HomeIsThere() ||
            (MountEmpty(home) && mount(nullptr, home.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0)) &&
           MountEmpty("/tmp", "mode=1777") && mkdir(temporary.c_str(), 0700) == 0 && MakeForeign(temporary);
}
