// Marks that say which run of the program made a folder. A run that creates a folder for its own use (the
// hidden folder a new project is built in, a private temporary folder) puts a mark file into it at once,
// holds the mark locked while it lives, and writes into it who it is (its process and the system it runs on)
// and which folder it marked (its name and inode). A later run can then tell a folder that a run which has
// ended left behind from one a running run still uses, and from a folder of the user's that only looks
// alike: a folder without a mark of ours that names it is never taken for a leftover.
#pragma once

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
    std::string Host;        // the system's host name
    std::string Boot;        // the id of the system's boot
    long Pid = 0;            // the process
    std::uint64_t Start = 0; // when the process started, in clock ticks since the boot

    bool operator==(const RunOwner&) const = default;
};

// This process.
RunOwner ThisRun();

// The run as text, one "key=value" line each; and read back (nullopt for a text that names no run).
std::string RunOwnerText(const RunOwner& owner);
std::optional<RunOwner> ParseRunOwner(std::string_view text);

enum class RunState {
    Alive,   // a process of this system that is still running
    Ended,   // a process of this system that has ended
    Earlier, // a process of this host name before its last boot: ended, unless another system has that name
    Unknown, // a process of another system
};
RunState StateOfRun(const RunOwner& owner);

// The name of the mark file in a marked folder.
inline constexpr std::string_view kRunMarkName = ".mavo2qx-run";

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

    // Whether `folder` is the folder this mark was placed in: one that was removed and made again is not.
    bool Marks(const std::filesystem::path& folder) const;
    // Removes the mark file: the folder is no run's leftover any more (it is about to become the user's).
    void Remove();

private:
    CRunMark(std::filesystem::path file, std::optional<CFileLock> lock, dev_t device, ino_t inode)
        : m_file(std::move(file)), m_lock(std::move(lock)), m_device(device), m_inode(inode) {}

    std::filesystem::path m_file; // empty once removed
    std::optional<CFileLock> m_lock;
    dev_t m_device;
    ino_t m_inode;
};

// Removes `folder` with everything in it when it is a leftover of a run of the program that has ended: a
// real folder (not a link) of this user, whose mark file (a regular file of this user) names this folder, by
// name and inode, and a run of this system that is no more: its process has ended and its lock is free (or
// the file system refuses locks), or it ran before the last boot and its lock is free. Anything else is left
// as it is, a folder of a run on another system too (a lock there may not reach this one). True when the
// folder was removed.
bool RemoveLeftoverFolder(const std::filesystem::path& folder);
