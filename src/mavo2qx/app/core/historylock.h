// The lock that keeps the processes of the program (conversions that end at the same time, the dialog)
// from loading and saving the history at once, each losing the records the other added.
//
// It is a lock of the file system on a lock file: a waiter waits in the kernel, and the kernel lets go of a
// lock when the process that holds it ends, however it ends, so that nothing has to judge whether a holder
// still runs. The lock file is opened (made where it is missing), locked, and then found to be still the
// file its name leads to: its holder removes the name before it lets go, so that a waiter that had opened it
// before finds the file it locked gone, and begins again. The file names its holder, for whoever looks.
//
// Where flock keeps out only the processes of this machine (NFS mounted with nolock or local_lock=flock|all,
// CIFS with nobrl: see mountlocks.h), the lock is the lock file alone (historylockfile.cpp): made whole
// under its name at once (linked there, or made with O_CREAT|O_EXCL), which only one process can do, also
// on NFS from version 3 on. Nothing lets go of such a file when its run is killed, so a waiter looks at it
// again and again, judges the run it names, and takes it over from a run that has ended.
//
// Which kind a run takes is the file system's, the same for every run. A run whose flock is refused all the
// same (ENOLCK now and then, a client without its lock daemon) takes the lock file alone, and the two kinds
// keep each other out: a lock file says which kind holds it, a run that gets the flock of a lock file held
// alone waits for that file as a run of that kind does, and a run that holds the lock file alone sees a
// flock holder's file at the name, which it cannot make.
#pragma once

#include "foundation/filedescriptor.h"
#include "foundation/filelock.h"
#include "foundation/mountlocks.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <system_error>

class CHistoryLock {
public:
    struct Waits {
        // A wait for the lock that lasted this long is logged with the holder waited for; where locks are
        // refused, a holder that still runs after this long is named in the log.
        std::chrono::milliseconds Tell{std::chrono::seconds(10)};
        // Where locks are refused: a lock file whose run cannot be judged, or that names no run, is taken
        // over once it has stayed the same for this long.
        std::chrono::milliseconds Unjudged{std::chrono::seconds(60)};
        // The kind of lock; the file system's (LockKindOf the lock file's folder) when none is given.
        std::optional<LockKind> Kind;
    };

    // Takes the lock file `file`, waiting for as long as another process holds it. nullopt, with the reason
    // in `ec` (and in the log), when no lock can be had: the lock file cannot be made (a read-only or full
    // folder) or read, or something other than a regular file stands at its name.
    static std::optional<CHistoryLock> Take(const std::filesystem::path& file, const Waits& waits,
                                            std::error_code& ec);
    static std::optional<CHistoryLock> Take(const std::filesystem::path& file) {
        std::error_code ec;
        return Take(file, Waits{}, ec);
    }

    // Where locks are refused: the claim that waiters take before they remove the lock file as it stands at
    // `file` now; empty when no lock file stands there. For tests.
    static std::filesystem::path ClaimOn(const std::filesystem::path& file);

    CHistoryLock(CHistoryLock&& other) noexcept;
    CHistoryLock& operator=(CHistoryLock&& other) noexcept;
    CHistoryLock(const CHistoryLock&) = delete;
    CHistoryLock& operator=(const CHistoryLock&) = delete;
    // Lets go: removes the lock file, when it is still this one, and then lets go of its lock.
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
    // What Take does, but for its log line: the lock of the file system, else the lock file alone.
    static std::optional<CHistoryLock> TakeKernelLock(const std::filesystem::path& file, const Waits& waits,
                                                      std::error_code& ec);
    // Where locks are refused: takes `file` by making it (see historylockfile.cpp); `depth`: how many claims
    // deep this taking is (0 for the history's lock itself).
    static std::optional<CHistoryLock> TakeLockFile(const std::filesystem::path& file, const Waits& waits,
                                                    int depth, std::error_code& ec);
    // Where the lock file alone is the lock: makes the lock file `file`, naming this taking, whole at its
    // name. nullopt with `ec` clear when a lock file stands there already; with the reason in `ec` when
    // none can be made.
    static std::optional<CHistoryLock> MakeLockFile(const std::filesystem::path& file, std::error_code& ec);
    // What a lock file says of the taking that holds it: this run, a token of this one taking, and, where
    // the file alone is the lock (`alone`), that no flock holds it.
    static std::string TakingText(bool alone);
    // Whether a lock file's text says that the file alone holds the lock.
    static bool HeldAlone(std::string_view text);
    // A lock file's text in one line, for the log.
    static std::string InOneLine(std::string text);
    void Release();
    // Removes this lock's file from the private name a takeover by mistake left it under; whether it did.
    bool RemoveMovedAside() const;

    std::filesystem::path m_file; // empty once released
    // The lock file, held open while the lock is: where the file system locks, by its lock (m_lock), else
    // by itself (m_fd).
    CFileDescriptor m_fd;
    std::optional<CFileLock> m_lock;
    dev_t m_device;
    ino_t m_inode;
};
