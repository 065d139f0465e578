// Marks that say which run of the program made a folder. A run that creates a folder for its own use (the
// hidden folder a new project is built in, a private temporary folder: see owntemp.h) puts a mark file into
// it at once, holds the mark locked while it lives, and writes into it who it is (its process, the PID
// namespace that number belongs to, and the machine and boot it runs on) and which folder it marked (its
// name, device and inode). A later run can then tell a folder that a run which has ended left behind from
// one a running run still uses, and from a folder of the user's that only looks alike: a folder without a
// mark of ours that names it is never taken for a leftover.
#pragma once

#include "foundation/filedescriptor.h"
#include "foundation/filelock.h"

#include <cstdint>
#include <filesystem>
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
    std::uint64_t Start = 0;        // when the process started, in clock ticks since the boot

    bool operator==(const RunOwner&) const = default;
};

// This process.
RunOwner ThisRun();

// The run as text, one "key=value" line each; and read back (nullopt for a text that names no run). A text
// written before the machine and the namespace were recorded reads back without them.
std::string RunOwnerText(const RunOwner& owner);
std::optional<RunOwner> ParseRunOwner(std::string_view text);

enum class RunState {
    Alive,   // a process of this machine and PID namespace that is still running
    Ended,   // a process of this machine and PID namespace that has ended
    Earlier, // a process of this machine before its last boot: ended, unless another machine has its identity
    Unknown, // a process of another machine or PID namespace, or of a run that names no machine or boot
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
    // Marks `folder`, which this run has just created: creates the mark file, locks it (where the file system
    // refuses locks the mark is written unlocked, and that is logged) and writes this run and the folder into
    // it. nullopt, with the reason in `ec`, when the mark cannot be made.
    static std::optional<CRunMark> Place(const std::filesystem::path& folder, std::error_code& ec);

    CRunMark(CRunMark&&) noexcept = default;
    CRunMark& operator=(CRunMark&&) noexcept = default;
    CRunMark(const CRunMark&) = delete;
    CRunMark& operator=(const CRunMark&) = delete;
    ~CRunMark() = default;

    // Removes the mark file, from the marked folder whatever its name is now: the folder is no run's leftover
    // any more (it has become the user's).
    void Remove();

private:
    CRunMark(CFileDescriptor folder, std::optional<CFileLock> lock)
        : m_folder(std::move(folder)), m_lock(std::move(lock)) {}

    CFileDescriptor m_folder; // the marked folder, open also after it was renamed
    std::optional<CFileLock> m_lock;
    bool m_removed = false;
};
