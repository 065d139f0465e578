// The lock that keeps the processes of the program (conversions that end at the same time, the dialog)
// from loading and saving the history at once, each losing the records the other added.
//
// Its kind is the file system's (see mountlocks.h), the same for every run that uses the folder:
//
// - Where the file system locks for every run, it is a lock of the file system (flock) on the lock file: a
//   waiter waits in the kernel, and the kernel lets go of a lock when the process that holds it ends, however
//   it ends, so that nothing has to judge whether a holder still runs. The lock file is opened (made where it
//   is missing), locked, and then found to be still the file its name leads to: its holder removes the name
//   before it lets go, so that a waiter that had opened it before finds the file it locked gone, and begins
//   again. A flock that is refused all the same (a passing ENOLCK) is asked for again; a run never takes
//   another kind of lock, which the runs that got their flock would not see, nor goes on without one.
// - Where flock keeps out only the processes of this machine (NFS mounted with nolock or with
//   local_lock=flock or all, CIFS with nobrl), it is the lock file alone: made whole under its name at once
//   (linked there, or made with O_CREAT|O_EXCL), which only one process can do, also on NFS from version 3
//   on. Nothing lets go of such a file when its run is killed, so a waiter looks at it again and again,
//   judges the run it names, and takes it over from a run that has ended (through a claim, see
//   historylock.cpp); it makes a lock file of its own only when it found none.
//
// The lock file names its holder, for whoever looks. The lock's other files are named
// ".<lock file>.<what>-<ending>", outside the program's temporary form (owntemp.h), so that no sweep of
// another run takes them; the run that takes the lock next removes those whose run has ended, and every
// lock file still in the making, which may name no run yet.
//
// One wait, one way to fail: a holder that runs is waited for as long as it holds the lock; what cannot be
// judged (an error that may pass, a flock refused, a lock file whose run cannot be told about) for
// Waits::Unjudged; any other error ends the taking at once. A run that has no lock touches no history.
#pragma once

#include "foundation/filedescriptor.h"
#include "foundation/filelock.h"
#include "foundation/mountlocks.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <sys/types.h>
#include <system_error>

class CHistoryLock {
public:
    struct Waits {
        // A wait for the lock that lasted this long is logged with the holder waited for; where the lock file
        // alone is the lock, a holder that still runs after this long is named in the log.
        std::chrono::milliseconds Tell{std::chrono::seconds(10)};
        // A lock that nothing can judge: a lock file whose run cannot be judged, or that names no run, is
        // taken over once it has stayed the same for this long; a flock that the file system refuses, and an
        // error that may pass, are tried again for as long from the first of them, and then given up.
        std::chrono::milliseconds Unjudged{std::chrono::seconds(60)};
        // The kind of lock; the file system's (LockKindOf the lock file's folder) when none is given.
        std::optional<LockKind> Kind;
    };

    // Takes the lock file `file`, waiting for as long as another process holds it. nullopt, with the reason
    // in `ec` (and in the log), when no lock can be had, and a caller then touches nothing the lock keeps:
    // the lock file cannot be made (a read-only or full folder), opened or read, something other than a
    // regular file stands at its name, the kind of lock cannot be told (LockKindOf), or the file system
    // refused this run's flock. An error that may pass (EINTR, EAGAIN, ESTALE, EMFILE, ENFILE, ENOMEM) and
    // a refused flock are tried again for Waits::Unjudged, counted from the first of them.
    static std::optional<CHistoryLock> Take(const std::filesystem::path& file, const Waits& waits,
                                            std::error_code& ec);
    static std::optional<CHistoryLock> Take(const std::filesystem::path& file) {
        std::error_code ec;
        return Take(file, Waits{}, ec);
    }

    // Where the lock file alone is the lock: the claim that waiters take before they remove the lock file as
    // it stands at `file` now; empty when no lock file stands there. For tests.
    static std::filesystem::path ClaimOn(const std::filesystem::path& file);

    CHistoryLock(CHistoryLock&& other) noexcept;
    CHistoryLock& operator=(CHistoryLock&& other) noexcept;
    CHistoryLock(const CHistoryLock&) = delete;
    CHistoryLock& operator=(const CHistoryLock&) = delete;
    // Lets go: removes the lock file, when it is still this one, and then lets go of its lock. It allocates
    // nothing, and so never fails: a lock file that it cannot look at is left as it is.
    ~CHistoryLock();

    enum class Holding {
        Yes,
        No,        // the lock file was removed or taken over (its name leads to another file)
        CannotTell // its name cannot be looked up (the reason in the `ec` of Held)
    };
    // Whether the lock file's name still leads to this lock's file. While the file is held open its inode
    // cannot go to another file, so its device and inode tell, and nothing needs to be read.
    Holding Held(std::error_code& ec) const;

private:
    CHistoryLock(std::filesystem::path file, CFileDescriptor fd, std::optional<CFileLock> lock, dev_t device,
                 ino_t inode)
        : m_file(std::move(file)), m_fd(std::move(fd)), m_lock(std::move(lock)), m_device(device),
          m_inode(inode) {}
    // Where the file system locks: the flock of `file`.
    static std::optional<CHistoryLock> TakeKernelLock(const std::filesystem::path& file, const Waits& waits,
                                                      std::error_code& ec);
    // Where the lock file alone is the lock: takes `file` by making it; `depth`: how many claims deep this
    // taking is (0 for the history's lock itself).
    static std::optional<CHistoryLock> TakeLockFile(const std::filesystem::path& file, const Waits& waits,
                                                    int depth, std::error_code& ec);
    // Makes the lock file `file`, naming this taking, whole at its name. nullopt with `ec` clear when a lock
    // file stands there already; with the reason in `ec` when none can be made.
    static std::optional<CHistoryLock> MakeLockFile(const std::filesystem::path& file, std::error_code& ec);
    void Release() noexcept;

    std::filesystem::path m_file; // empty once released
    // The lock file, held open while the lock is: where the file system locks, by its lock (m_lock), else
    // by itself (m_fd).
    CFileDescriptor m_fd;
    std::optional<CFileLock> m_lock;
    dev_t m_device;
    ino_t m_inode;
};
