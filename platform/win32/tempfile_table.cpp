#include "win32/tempfile_table.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace win32 {

// A slot's state. Every thread that makes, finds or deletes a file holds the table's lock and every
// signal for the whole step, so no two steps run at once and no path is written while another
// thread reads it. The sweep may run in a signal handler: it takes no lock and meets the others
// through the states alone. Only the thread that has claimed a slot uses its descriptors.
//
//   Free -> Claimed -> Live or Free   a creator: Live once O_EXCL has made the file and it is held,
//                                     Free when it is not made or the process is ending
//   Live -> Claimed -> Live           a finder, once it has copied the hold
//   Live -> Claimed -> Live or Free   a deleter: Live while the name still holds the file made; a
//                                     creator on the record's name: Free once it has made a file
//                                     there, the record's file being gone
//   Live -> Claimed -> Free           the sweep, once it has unlinked the name if it still held the
//                                     file made
//
// A record's descriptors are closed before it goes back to Free. So:
// - a name has at most one Live record, and a record is Live only while its file was there when it
//   was last settled; the record holds the file, so no other file takes its device and inode, and
//   the sweep unlinks a name only while it holds the file made;
// - a sweep that meets Claimed runs in another thread than the one settling the slot (which holds
//   every signal) and waits the few system calls until it is settled, so a file being made is still
//   deleted and a name just deleted is never unlinked again;
// - the sweep sets `ending` before it looks and a creator checks it after it has claimed its slot
//   (both sequentially consistent), so a file is either seen by the sweep or never made;
// - a fork takes the lock first (HoldForFork), so a child sees no step half done: a slot Live at the
//   fork has its descriptors in the child too.
enum class SlotState : int { Free, Claimed, Live };

struct LiveTempFile {
    std::atomic<SlotState> state;
    MadeFile made;  // its name points into path
    char path[MAX_PATH];
};

struct LiveTempFiles {
    std::atomic<bool> ending;
    std::atomic<bool> locked;
    LiveTempFile slot[kLiveTempFileSlots];
};

static_assert(std::atomic<SlotState>::is_always_lock_free, "the signal handler reads the states");
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler sets the flag");

}  // namespace win32

// Exported by the wizard's program (see wizard/CMakeLists.txt) and kept local in Plugin.dll.
extern "C" __attribute__((visibility("default"))) win32::LiveTempFiles win32_live_temp_files;
win32::LiveTempFiles win32_live_temp_files;

namespace win32 {

bool MadeFile::Is(const struct stat& status) const
{
    struct stat made;
    return S_ISREG(status.st_mode) && ::fstat(file, &made) == 0 && status.st_dev == made.st_dev &&
           status.st_ino == made.st_ino;
}

bool MadeFile::StillThere() const
{
    struct stat status;
    return ::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && Is(status);
}

namespace {

// Plugin.dll carries a copy of this layer of its own; the files it makes go into the table of the
// program that loaded it, which is the one that program's handler reads.
LiveTempFiles& ProcessTable()
{
    static LiveTempFiles* const table = [] {
        void* program = dlsym(RTLD_DEFAULT, "win32_live_temp_files");
        return program ? static_cast<LiveTempFiles*>(program) : &win32_live_temp_files;
    }();
    return *table;
}

void Lock(LiveTempFiles& table)
{
    while (table.locked.exchange(true, std::memory_order_acquire))
        sched_yield();
}

void Unlock(LiveTempFiles& table)
{
    table.locked.store(false, std::memory_order_release);
}

// Every signal held in the calling thread while it works on the table.
class AllSignalsHeld {
public:
    AllSignalsHeld()
    {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &m_previous);
    }
    ~AllSignalsHeld() { pthread_sigmask(SIG_SETMASK, &m_previous, nullptr); }
    AllSignalsHeld(const AllSignalsHeld&) = delete;
    AllSignalsHeld& operator=(const AllSignalsHeld&) = delete;

private:
    sigset_t m_previous;
};

// The table's lock, taken with every signal held; its holders wait for nothing while they hold it,
// so it is never held for more than a few system calls.
class TableHeld {
public:
    TableHeld() : m_table(ProcessTable()) { Lock(m_table); }
    ~TableHeld() { Unlock(m_table); }
    TableHeld(const TableHeld&) = delete;
    TableHeld& operator=(const TableHeld&) = delete;

    LiveTempFiles& Table() const { return m_table; }

    // The Live record of posixPath, if any.
    LiveTempFile* FindLive(const char* posixPath) const
    {
        for (LiveTempFile& file : m_table.slot) {
            if (file.state.load() == SlotState::Live && std::strcmp(file.path, posixPath) == 0)
                return &file;
        }
        return nullptr;
    }

private:
    AllSignalsHeld m_held;
    LiveTempFiles& m_table;
};

bool Claim(LiveTempFile& file, SlotState from, SlotState to)
{
    return file.state.compare_exchange_strong(from, to);
}

void CloseHold(MadeFile& made)
{
    for (int* fd : {&made.folder, &made.file}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

// Frees a claimed record; async-signal-safe.
void Release(LiveTempFile& file)
{
    CloseHold(file.made);
    file.state.store(SlotState::Free);
}

// Makes the file under the name in the folder and holds both in `made`, the file by the descriptor
// that made it; false with errno when not made, and then nothing made is left.
bool MakeAndHold(int folder, const char* name, MadeFile& made)
{
    made = {::fcntl(folder, F_DUPFD_CLOEXEC, 0), name, -1};
    if (made.folder >= 0)
        made.file = ::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (made.file >= 0 && made.StillThere())
        return true;
    // Made, but no longer under the name: someone who may write in the folder moved it meanwhile.
    const int error = made.file >= 0 ? EEXIST : errno;
    CloseHold(made);
    errno = error;
    return false;
}

// A fork waits until no thread works on the table and keeps the others off it until the child is
// made; the child made none of the files recorded so far and starts with an empty table, sweeping
// only what it makes itself.
void HoldForFork()
{
    Lock(ProcessTable());
}

void ReleaseAfterFork()
{
    Unlock(ProcessTable());
}

void ForgetInTheChild()
{
    LiveTempFiles& table = ProcessTable();
    for (LiveTempFile& file : table.slot) {
        if (file.state.load() == SlotState::Live)
            CloseHold(file.made);
        file.state.store(SlotState::Free);  // or one the parent's ending sweeps: left to it
    }
    table.ending.store(false);
    Unlock(table);
}

// Every fork meets them from the time the layer is loaded. A copy of the layer that uses the
// program's table (Plugin.dll's) leaves the table to the program's copy. The table is resolved
// here, never first in a signal handler.
struct HeldAcrossForks {
    HeldAcrossForks()
    {
        if (&ProcessTable() == &win32_live_temp_files)
            pthread_atfork(HoldForFork, ReleaseAfterFork, ForgetInTheChild);
    }
} heldAcrossForks;

}  // namespace

bool CreateLiveTempFile(int folder, const char* posixPath)
{
    const std::size_t length = std::strlen(posixPath);
    if (length >= MAX_PATH) {
        errno = ENAMETOOLONG;
        return false;
    }
    const TableHeld held;
    LiveTempFiles& table = held.Table();
    LiveTempFile* recorded = nullptr;
    for (LiveTempFile& file : table.slot) {
        if (Claim(file, SlotState::Free, SlotState::Claimed)) {
            recorded = &file;
            break;
        }
    }
    if (recorded == nullptr) {
        errno = EMFILE;
        return false;
    }
    // A record of this name, claimed so that its hold can be read: it goes once the new file is
    // made, as its file is gone then; one whose file is still there, in the folder the way led to
    // when it was made, keeps the name. One that the sweep has, or a sweep begun, is the ending.
    LiveTempFile* former = held.FindLive(posixPath);
    if (table.ending.load() || (former != nullptr && !Claim(*former, SlotState::Live, SlotState::Claimed))) {
        recorded->state.store(SlotState::Free);
        errno = EINTR;
        return false;
    }
    const auto refuse = [&](int error) {
        if (former != nullptr)
            former->state.store(SlotState::Live);
        recorded->state.store(SlotState::Free);
        errno = error;
        return false;
    };
    if (former != nullptr && former->made.StillThere())
        return refuse(EEXIST);
    std::memcpy(recorded->path, posixPath, length + 1);
    const char* slash = std::strrchr(recorded->path, '/');
    if (!MakeAndHold(folder, slash ? slash + 1 : recorded->path, recorded->made))
        return refuse(errno);
    if (former != nullptr)
        Release(*former);
    recorded->state.store(SlotState::Live);
    return true;
}

bool DeleteLiveTempFile(const char* posixPath, bool (*removeFile)(const char* posixPath, const MadeFile* made))
{
    const TableHeld held;
    LiveTempFile* recorded = held.FindLive(posixPath);
    if (recorded == nullptr)
        return removeFile(posixPath, nullptr);
    if (!Claim(*recorded, SlotState::Live, SlotState::Claimed))
        return false;  // the sweep has it: the process is ending
    const bool deleted = removeFile(posixPath, &recorded->made);
    if (!deleted && recorded->made.StillThere())
        recorded->state.store(SlotState::Live);
    else
        Release(*recorded);
    return deleted;
}

bool FindLiveTempFile(const char* posixPath, MadeFileCopy& made)
{
    const TableHeld held;
    LiveTempFile* recorded = held.FindLive(posixPath);
    if (recorded == nullptr)
        return false;
    if (!Claim(*recorded, SlotState::Live, SlotState::Claimed)) {
        errno = EINTR;  // the sweep has it
        return true;
    }
    made.folder = Descriptor(::fcntl(recorded->made.folder, F_DUPFD_CLOEXEC, 0));
    made.file = Descriptor(::fcntl(recorded->made.file, F_DUPFD_CLOEXEC, 0));
    made.name = posixPath + (recorded->made.name - recorded->path);
    recorded->state.store(SlotState::Live);
    return true;
}

void DeleteEveryLiveTempFile()
{
    const AllSignalsHeld held;
    LiveTempFiles& table = ProcessTable();
    table.ending.store(true);
    for (LiveTempFile& file : table.slot) {
        for (;;) {
            const SlotState state = file.state.load();
            if (state == SlotState::Free)
                break;
            if (state == SlotState::Live && Claim(file, SlotState::Live, SlotState::Claimed)) {
                if (file.made.StillThere())
                    ::unlinkat(file.made.folder, file.made.name, 0);
                Release(file);
                break;
            }
            // Claimed: another thread settles the slot within a few system calls.
        }
    }
}

}  // namespace win32
