// The lock that keeps the processes of the program (conversions that end at the same time, the dialog)
// from loading and saving the history at once, each losing the records the other added.
//
// It is a lock file made with O_CREAT|O_EXCL, which only one process can make: that holds on local file
// systems and on NFS from version 3 on, also where flock is refused (NFS without its lock daemon, CIFS
// mounted with nobrl). The file names the run that made it (RunOwnerText) and a token of this one taking;
// the run removes it when it lets go. Nothing releases it when its run is killed, so a waiter judges the run
// it names: one that has ended (or ran before the system's last boot) left it behind, and the waiter takes
// it over. Of the waiters that judged the same file, only the one that holds the claim on it (a lock file of
// the same kind, named after the very file judged) removes it, after it found the file still there: a
// run's lock made after the judged one was removed is never taken for it. A run this system cannot judge (on
// another machine, in another PID namespace) holds a lock for the time of one history edit: a lock file that
// stays the same for far longer than that is taken over too, and since its holder might let go and another
// lock be made at that moment, that file is renamed to a private name first and removed only when it is the
// file judged; a live lock moved by mistake is put back, or, where yet another was made meanwhile, left
// there for its holder, which keeps its lock file open and so knows it by device and inode, to remove when
// it lets go.
#pragma once

#include "foundation/filedescriptor.h"
#include "foundation/filelock.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>

class CHistoryLock {
public:
    struct Waits {
        // A holder that is still running after this long is named in the log, and waited for on.
        std::chrono::milliseconds Tell{std::chrono::seconds(10)};
        // A lock file whose run cannot be judged, or that names no run, is taken over once it has stayed
        // the same for this long.
        std::chrono::milliseconds Unjudged{std::chrono::seconds(60)};
    };

    // Takes the lock file `file`, waiting for as long as the run that holds it is running. nullopt (and
    // the reason logged) when no lock can be had: the lock file cannot be made (a read-only or full folder)
    // or something other than a regular file stands at its name. The history is then used without it.
    static std::optional<CHistoryLock> Take(const std::filesystem::path& file, const Waits& waits);
    static std::optional<CHistoryLock> Take(const std::filesystem::path& file) { return Take(file, Waits{}); }

    // The claim that waiters take before they remove the lock file as it stands at `file` now; empty when
    // no lock file stands there. For tests.
    static std::filesystem::path ClaimOn(const std::filesystem::path& file);

    CHistoryLock(CHistoryLock&& other) noexcept;
    CHistoryLock& operator=(CHistoryLock&& other) noexcept;
    CHistoryLock(const CHistoryLock&) = delete;
    CHistoryLock& operator=(const CHistoryLock&) = delete;
    // Lets go: removes the lock file, when it is still this one.
    ~CHistoryLock();

    // Whether the lock file is still this one; false when another process took it over meanwhile (it
    // judged this run wrongly, or this run stood still for longer than the takeover waits).
    bool Held() const;

private:
    CHistoryLock(std::filesystem::path file, std::string text, CFileDescriptor fd,
                 std::optional<CFileLock> held, dev_t device, ino_t inode)
        : m_file(std::move(file)), m_text(std::move(text)), m_fd(std::move(fd)), m_held(std::move(held)),
          m_device(device), m_inode(inode) {}
    // `depth`: how many claims deep this taking is (0 for the history's lock itself).
    static std::optional<CHistoryLock> Take(const std::filesystem::path& file, const Waits& waits, int depth);
    void Release();
    // Removes this lock's file from the private name a takeover by mistake left it under; whether it did.
    bool RemoveMovedAside() const;

    std::filesystem::path m_file; // empty once released
    std::string m_text;           // what this one wrote into it
    // The lock file, held open while the lock is: its device and inode then name it and nothing else, also
    // where a takeover by mistake moved it to another name.
    CFileDescriptor m_fd;
    std::optional<CFileLock> m_held; // where the file system locks
    dev_t m_device;
    ino_t m_inode;
};
