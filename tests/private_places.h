// The private places for the tests (private_places_steps.h) with the tests' own trees, a world in
// which the user has no private place at all, and a child of its own to make either in.
#pragma once

#include "private_places_steps.h"
#include "read_to_the_end.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// In a test: skips where the machine refuses the namespace, fails where making it went wrong.
inline void SkipOrFail(const Entry& entry) {
    if (entry.refused) GTEST_SKIP() << entry.failure;
    if (!entry) FAIL() << entry.failure;
}

// The trees the tests read from: the test programs and libraries, the sample CD, the scripts.
inline std::vector<std::string> TestTrees() { return {SOURCE_TREE, BUILD_TREE}; }

// Every place of the lock apart from the machine, the tests' trees still in view.
inline Entry EnterPrivatePlaces(bool runtimeFolder = true) { return EnterPrivatePlaces(runtimeFolder, TestTrees()); }

inline std::string TemporaryFolder() { return "/tmp/win32-" + std::to_string(win32::OuterUserId()); }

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
    const std::string home = HomeIsThere() ? DatabaseHome() : "";
    const std::string temporary = TemporaryFolder();
    return EmptyRuntimeFolders(false) && MountEmpty("/tmp", "mode=1777") && mkdir(temporary.c_str(), 0700) == 0 &&
           MakeForeign(temporary) &&
           (home.empty() || (MakeWay(home) && MountEmpty(home) &&
                             mount(nullptr, home.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0));
}

// A body run in a child of its own once `enter` made its world there: the body's exit code, or
// why the world could not be made.
struct ChildOutcome {
    int code;
    Entry entry;
};

inline ChildOutcome InChild(const std::function<Entry()>& enter, const std::function<int()>& body) {
    int why[2];
    if (pipe2(why, O_CLOEXEC) != 0) return {-1, Failed("making a pipe")};
    const pid_t child = fork();
    if (child == 0) {
        close(why[0]);
        const Entry entry = enter();
        if (!entry) {
            // Led by whether the system refused the namespace.
            const std::string failure = (entry.refused ? "-" : "+") + entry.failure;
            _exit(write(why[1], failure.data(), failure.size()) < 0);
        }
        close(why[1]);
        _exit(body());
    }
    close(why[1]);
    const std::string failure = ReadToTheEnd(why[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!failure.empty()) return {-1, {failure.substr(1), failure[0] == '-'}};
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, {}};
}
