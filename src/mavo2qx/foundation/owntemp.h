// The program's own temporary files and folders. Whatever the program makes for a while under a name of its
// own (a file being written beside its target, the hidden folder a new project is built in, a private
// folder in $TMPDIR) is made here, and named in one form that only this program makes:
//
//     <stem>.mavo2qx-<6 of a-z and 0-9>
//
// A folder of that form carries a run mark (runmark.h), placed right after it is made; a file is held locked
// while it is written, unless it is written into a folder just made for the work (it goes with that folder)
// or the file system refuses locks. RemoveOwnLeftovers removes what runs that have ended left behind, and
// nothing else: only an entry of that form and of this user that provably is the program's (a folder whose
// mark names this very folder, on its device; a file that no writer holds) and whose run has ended, or a
// folder of that form whose removal loses nothing (it holds nothing but what a run makes before its mark).
// Everything is looked at and removed through descriptors held open, so that an entry renamed into the name
// meanwhile is never taken for the one that was checked.
#pragma once

#include "foundation/runmark.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <system_error>

// What every temporary name ends with, before its random ending.
inline constexpr std::string_view kOwnTempTag = ".mavo2qx-";
inline constexpr std::size_t kOwnTempRandomLength = 6;
// How many bytes a temporary name takes beyond its stem.
inline constexpr std::size_t kOwnTempOverhead = kOwnTempTag.size() + kOwnTempRandomLength;

// Whether `name` is of the program's temporary form: a stem, the tag and the random ending.
bool IsOwnTempName(std::string_view name);
// A name of that form for `stem`, with an ending drawn at random.
std::string OwnTempName(std::string_view stem);
// A name of that form whose ending is drawn from `bits`: the same for every process that draws it from the
// same bits.
std::string OwnTempName(std::string_view stem, std::uint64_t bits);

// Nothing when the folder `device`, `inode` still stands at `path`; no_such_file_or_directory when nothing
// or something else stands there (one made again after it was removed); the system's reason when it cannot
// be looked at.
std::error_code FolderStillAt(const std::filesystem::path& path, dev_t device, ino_t inode);

// Creates a new file in `folder` for the content of the file `name`: ".<name>.mavo2qx-xxxxxx", the name cut
// at a whole UTF-8 character where the whole would be longer than the folder's file system allows. Opened
// for writing; its mode is 0666 less the umask. The descriptor, with the file's path in `path`; -1 (errno
// set) when it cannot be made.
int CreateOwnTempFile(const std::filesystem::path& folder, std::string_view name, std::string& path);

// A folder this run made for itself: named "<stem>.mavo2qx-xxxxxx" and marked as this run's. Unless Release
// is called, it is removed with everything in it when the object goes away, and only while its name still
// holds the very folder that was made: a folder put under the name meanwhile is never touched.
class COwnFolder {
public:
    // Creates the folder in `parent` with `mode` (less the umask) and marks it; a folder that a sweep of
    // another run removed before its mark was in place (see RemoveOwnLeftovers) is made again under another
    // name. When it cannot be marked, a folder that `markRequired` is removed again and nullopt returned,
    // with the reason in `ec`; otherwise it serves unmarked (a later run only cannot tell it from a
    // stranger's), and that is logged. Memory that runs out while the folder is made and marked (thrown as
    // std::bad_alloc) leaves no folder.
    static std::optional<COwnFolder> Create(const std::filesystem::path& parent, std::string_view stem,
                                            mode_t mode, bool markRequired, std::error_code& ec);

    COwnFolder(COwnFolder&& other) noexcept;
    COwnFolder& operator=(COwnFolder&& other) noexcept;
    COwnFolder(const COwnFolder&) = delete;
    COwnFolder& operator=(const COwnFolder&) = delete;
    ~COwnFolder();

    const std::filesystem::path& Path() const { return m_path; }
    // Nothing when `m_path` still names the folder that was made; no_such_file_or_directory when it names
    // nothing or something else (one made again after it was removed); the system's reason when it cannot
    // be looked at.
    std::error_code StillThere() const;

private:
    COwnFolder(std::filesystem::path path, std::optional<CRunMark> mark, dev_t device, ino_t inode)
        : m_path(std::move(path)), m_mark(std::move(mark)), m_device(device), m_inode(inode) {}
    void Remove() noexcept;

    std::filesystem::path m_path; // empty once released or moved from
    std::optional<CRunMark> m_mark;
    dev_t m_device;
    ino_t m_inode;
};

// Removes from `folder` what runs of the program that have ended left there: files of the temporary form
// that no writer holds (killed while writing); folders of the form whose mark names them and a run that
// has ended (see RunState): its process is no more, and its lock is free, or the file system refuses locks
// and the run was one of this machine, this boot and this PID namespace; and folders of the form, of this
// user, that hold nothing but a mark in the making that no run holds (a run killed before its mark was in
// place, a removal whose last step failed), or nothing at all: removing those loses nothing. Anything else
// stays as it is: what a run on another machine or in another PID namespace left, a copy of a leftover,
// the user's files and folders named alike. Where the file system refuses locks, temporary files and marks
// in the making stay; temporary files stay too where its locks keep out only this machine's runs
// (LockKindOf): a run on another machine may be writing them.
void RemoveOwnLeftovers(const std::filesystem::path& folder);

// For tests only: called between the check that found an entry of `folder` to be a leftover and its
// removal, with the entry's path.
void SetLeftoverRemovalHook(std::function<void(const std::filesystem::path&)> hook);
