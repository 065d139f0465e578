// Marks that say which run of the program made a folder. A run that creates a folder for its own use (the
// hidden folder a new project is built in, a private temporary folder: see owntemp.h) puts a mark file into
// it at once, holds the mark locked while it lives, and writes into it who it is (its process, the PID
// namespace that number belongs to, and the machine and boot it runs on) and which folder it marked (its
// name, device and inode). A later run can then tell a folder that a run which has ended left behind from
// one a running run still uses, and from a folder of the user's that only looks alike: a folder without a
// mark of ours that names it is never taken for a leftover.
#pragma once

#include "foundation/filelock.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <system_error>

// A run of the program: a process of a system between two boots.
struct RunOwner {
    std::string Host;               // the system's host name, for people to read
    std::string Machine;            // the machine: "id:" and /etc/machine-id, else "host:" and the host name
    std::string Boot;               // the id of the system's boot
    std::uint64_t PidNamespace = 0; // the inode of the PID namespace the pid is of (0: not known)
    long Pid = 0;                   // the process
    // When the process started, in clock ticks since the boot; none when the run could not read it.
    std::optional<std::uint64_t> Start;

    bool operator==(const RunOwner&) const = default;
};

// This process.
RunOwner ThisRun();

// The run as text, one "key=value" line each; and read back (nullopt for a text that names no run). A text
// written before the machine and the namespace were recorded reads back without them; a run that could not
// read its own start writes "start=" with nothing after it.
std::string RunOwnerText(const RunOwner& owner);
std::optional<RunOwner> ParseRunOwner(std::string_view text);

enum class RunState {
    Alive,   // a process of this machine and PID namespace that is still running
    Ended,   // a process of this machine and PID namespace that has ended: no such process, or another one
             // of its number
    Earlier, // a process of this machine before its last boot: ended, unless another machine has its identity
    Unknown, // a process of another machine or PID namespace, of a run that names no machine or boot, or of
             // one that names no start while a process of its number runs
    Unread,  // a process of this machine and PID namespace that /proc could not be read about this time (a
             // read that failed is no ended process): judged again at the next look
};
RunState StateOfRun(const RunOwner& owner);

// The name of the mark file in a marked folder.
inline constexpr std::string_view kRunMarkName = ".mavo2qx-run";

// What a mark file says.
struct RunMarkText {
    RunOwner Owner;
    std::string Folder;       // the folder's name when it was marked
    std::uint64_t Device = 0; // and its device and inode
    std::uint64_t Inode = 0;
};

// Reads a mark file's text; nullopt for a text that is no mark of the program, or one that does not name its
// folder's device (an older program's: nothing tells a copy of it from the folder it was made in).
std::optional<RunMarkText> ParseRunMark(std::string_view text);

class CRunMark {
public:
    // Marks `folder`, which this run has just created. The mark is written whole under a temporary name in
    // the folder, held locked from before it says whose it is (where the file system refuses locks it is
    // written unlocked, and that is logged), and only then given its name: a mark file is never empty nor
    // half-written, whenever the run is killed. nullopt, with the reason in `ec`, when the mark cannot be
    // made; no_such_file_or_directory when the folder is no longer in place under its name (a sweep of
    // another run took it while it was still unmarked). Memory that runs out (std::bad_alloc) leaves no mark
    // in the making.
    static std::optional<CRunMark> Place(const std::filesystem::path& folder, std::error_code& ec);

    CRunMark(CRunMark&&) noexcept = default;
    CRunMark& operator=(CRunMark&&) noexcept = default;
    CRunMark(const CRunMark&) = delete;
    CRunMark& operator=(const CRunMark&) = delete;
    ~CRunMark() = default;

    // The marked folder's device and inode.
    dev_t FolderDevice() const { return m_device; }
    ino_t FolderInode() const { return m_inode; }

private:
    CRunMark(std::optional<CFileLock> lock, dev_t device, ino_t inode)
        : m_lock(std::move(lock)), m_device(device), m_inode(inode) {}

    std::optional<CFileLock> m_lock; // held for as long as the run uses the folder
    dev_t m_device;
    ino_t m_inode;
};

// Whether `name` is that of a mark file still being written (see CRunMark::Place).
bool IsRunMarkInTheMaking(std::string_view name);

// For tests only: called as `folder` is being marked, before the mark in the making is created (Create) and
// before it is locked (Lock).
enum class MarkStep { Create, Lock };
void SetMarkingHook(std::function<void(const std::filesystem::path& folder, MarkStep step)> hook);
