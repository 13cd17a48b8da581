#include "win32/process.h"

#include "win32/cmdline.h"
#include "win32/error.h"
#include "win32/path.h"
#include "win32/signal_stack.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// WinExec's result for a program that was started.
constexpr UINT kStarted = 33;

bool FolderExists(const std::string& program) {
    std::size_t slash = program.rfind('/');
    if (slash == std::string::npos) return true;
    struct stat info;
    return stat(slash == 0 ? "/" : program.substr(0, slash).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

UINT StartFailure(int error, const std::string& program) {
    switch (error) {
    case ENOENT:
        return FolderExists(program) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
        return ERROR_ACCESS_DENIED;
    case ENOEXEC:
        return ERROR_BAD_FORMAT;
    default:
        return 0;
    }
}

// The child gets no descriptor beyond the standard three and the default signal handling.
class SpawnSettings {
public:
    SpawnSettings() {
        posix_spawn_file_actions_init(&actions_);
        posix_spawn_file_actions_addclosefrom_np(&actions_, 3);
        posix_spawnattr_init(&attributes_);
        sigset_t all, none;
        sigfillset(&all);
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attributes_, &all);
        posix_spawnattr_setsigmask(&attributes_, &none);
        posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    }
    ~SpawnSettings() {
        posix_spawnattr_destroy(&attributes_);
        posix_spawn_file_actions_destroy(&actions_);
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;

    const posix_spawn_file_actions_t* Actions() const { return &actions_; }
    const posix_spawnattr_t* Attributes() const { return &attributes_; }

private:
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;
};

// A thread of its own waits for this one child, so it leaves no zombie and no other child's
// status is taken from whoever waits for it.
void ReapWhenDone(pid_t child) {
    try {
        std::thread([child] {
            // The ending's handler may run in this thread as well.
            const win32::AlternateSignalStack signalStack;
            while (waitpid(child, nullptr, 0) == -1 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the child stays unreaped until this process ends.
    }
}

}  // namespace

UINT WINAPI WinExec(LPCSTR lpCmdLine, UINT) {
    std::vector<std::string> words = win32::SplitCommandLine(lpCmdLine);
    for (std::string& word : words) word = win32::ToPosixPath(word.c_str());
    const std::string& program = words.front();
    if (program.empty()) return ERROR_FILE_NOT_FOUND;

    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    SpawnSettings settings;
    pid_t child = 0;
    auto spawn = program.find('/') == std::string::npos ? posix_spawnp : posix_spawn;
    int error = spawn(&child, program.c_str(), settings.Actions(), settings.Attributes(), argv.data(), environ);
    if (error != 0) return StartFailure(error, program);
    ReapWhenDone(child);
    return kStarted;
}
