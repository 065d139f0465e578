#include "foundation/owntemp.h"

#include "foundation/filedescriptor.h"
#include "foundation/fileio.h"
#include "foundation/fileutil.h"
#include "foundation/log.h"
#include "foundation/mountlocks.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <fcntl.h>
#include <new>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
// The stem of the private name an entry is moved to for its removal.
constexpr std::string_view kAsideStem = ".removing";

std::function<void(const fs::path&)>& RemovalHook() {
    static std::function<void(const fs::path&)> hook;
    return hook;
}

bool IsAsideName(std::string_view name) {
    return IsOwnTempName(name) && name.substr(0, name.size() - kOwnTempOverhead) == kAsideStem;
}

// The longest name a file of `folder` may have.
std::size_t NameLimit(const fs::path& folder) {
    const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<std::size_t>(limit) : NAME_MAX;
}

// The first `room` bytes of `name`, cut at the start of a UTF-8 character.
std::string_view CutName(std::string_view name, std::size_t room) {
    if (name.size() <= room)
        return name;
    std::size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    return name.substr(0, cut);
}

bool Is(const struct stat& st, dev_t device, ino_t inode) {
    return st.st_dev == device && st.st_ino == inode;
}

// Moves the entry `name` of the open `folder` to a private name beside it, when it is the entry `device`,
// `inode`: what was moved is checked after the move, since a check before it could be overtaken by a rename
// into the name. Another entry, moved by mistake, is put back. The private name; nullopt when nothing of
// ours was moved.
std::optional<std::string> TakeAside(int folder, const std::string& name, dev_t device, ino_t inode,
                                     const fs::path& where) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string aside = OwnTempName(kAsideStem);
        if (const std::error_code ec = RenameNoReplaceAt(folder, name.c_str(), folder, aside.c_str())) {
            if (ec == std::errc::file_exists)
                continue;
            return std::nullopt;
        }
        struct stat st {};
        if (::fstatat(folder, aside.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && Is(st, device, inode))
            return aside;
        if (RenameNoReplaceAt(folder, aside.c_str(), folder, name.c_str()))
            MAVO_LOG_WARN((where / name).string()
                          << " was put in place of a leftover while it was removed; it "
                          << "could not be put back and is now " << (where / aside).string());
        return std::nullopt;
    }
    return std::nullopt;
}

// Removes everything in the open folder `folder`, through descriptors: a link is removed, never followed.
// The run mark in it goes last, and only once all else is gone, so that a removal cut short or failed leaves
// a folder still known as a leftover. An entry that cannot be looked at (EIO, ENOMEM) is not gone: the folder
// keeps its mark, and a later run finishes the removal.
bool EmptyFolder(int folder, bool markLast) {
    const std::optional<std::vector<std::string>> names = NamesIn(folder);
    if (!names)
        return false;
    bool emptied = true;
    for (const std::string& name : *names) {
        if (markLast && name == kRunMarkName)
            continue;
        struct stat st {};
        if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                emptied = false;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            const CFileDescriptor sub(
                ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!sub.IsOpen() || !EmptyFolder(sub.Get(), false) ||
                ::unlinkat(folder, name.c_str(), AT_REMOVEDIR) != 0)
                emptied = false;
        } else if (::unlinkat(folder, name.c_str(), 0) != 0 && errno != ENOENT) {
            emptied = false;
        }
    }
    if (markLast && emptied && ::unlinkat(folder, std::string(kRunMarkName).c_str(), 0) != 0 &&
        errno != ENOENT)
        emptied = false;
    return emptied;
}

// Removes the folder `name` of the open `parent` with everything in it, when it is the folder `device`,
// `inode`; a folder put in its place meanwhile is left as it is. True when it was removed.
bool RemoveFolderAt(int parent, const std::string& name, dev_t device, ino_t inode, const fs::path& where) {
    const std::optional<std::string> aside = TakeAside(parent, name, device, inode, where);
    if (!aside)
        return false;
    const CFileDescriptor folder(
        ::openat(parent, aside->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!folder.IsOpen() || ::fstat(folder.Get(), &st) != 0 || !Is(st, device, inode) ||
        !EmptyFolder(folder.Get(), true) || ::unlinkat(parent, aside->c_str(), AT_REMOVEDIR) != 0) {
        const std::error_code ec(errno, std::generic_category());
        MAVO_LOG_WARN("Removing " << (where / name).string() << " (moved to " << *aside
                                  << " for it) failed: " << ec.message());
        return false;
    }
    return true;
}

void CallHook(const fs::path& entry) {
    if (RemovalHook())
        RemovalHook()(entry);
}

// A file that a killed write left: of this user, with no other name, and held by no writer (where the file
// system refuses locks, nothing tells, and it stays).
bool RemoveLeftoverFile(int parent, const std::string& name, const fs::path& where) {
    // A file that a removal moved aside and could not put back may be anybody's.
    if (IsAsideName(name))
        return false;
    // For writing, as a lock of NFS or CIFS needs; nothing is written.
    CFileDescriptor fd(
        ::openat(parent, name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat st {};
    if (!fd.IsOpen() || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        st.st_nlink != 1)
        return false;
    std::error_code ec;
    const std::optional<CFileLock> lock = CFileLock::Lock(fd, false, ec);
    if (!lock)
        return false;
    CallHook(where / name);
    // Held until it is gone: a writer that made it a moment ago and locks it now finds it gone, and makes
    // another.
    const std::optional<std::string> aside = TakeAside(parent, name, st.st_dev, st.st_ino, where);
    return aside && ::unlinkat(parent, aside->c_str(), 0) == 0;
}

// A folder of the program's form, of this user, that holds nothing but what a run makes before its mark is
// in place: nothing at all, or a mark in the making that no run holds locked. A run killed before its mark
// was in place left it, or a removal that failed at its last step; removing it loses nothing, and rmdir
// removes only an empty folder. A run still making its mark holds that file locked, and makes another
// folder when a sweep took its folder first. Where the file system refuses locks, a folder with a mark in
// the making stays, as temporary files do.
bool RemoveUnmarkedFolder(int parent, const std::string& name, int folder, const struct stat& dir,
                          const fs::path& where) {
    const std::optional<std::vector<std::string>> names = NamesIn(folder);
    if (!names || names->size() > 1)
        return false;
    // The mark in the making goes as the temporary file of a killed write does.
    if (names->size() == 1 &&
        (!IsRunMarkInTheMaking(names->front()) || !RemoveLeftoverFile(folder, names->front(), where / name)))
        return false;
    struct stat now {};
    if (::fstatat(parent, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 || !Is(now, dir.st_dev, dir.st_ino) ||
        ::unlinkat(parent, name.c_str(), AT_REMOVEDIR) != 0)
        return false;
    MAVO_LOG_INFO("Removed " << (where / name).string()
                             << ", an unmarked folder of the program's that held nothing");
    return true;
}

// A folder that a run which has ended made for itself: see RemoveOwnLeftovers.
bool RemoveLeftoverFolder(int parent, const std::string& name, const fs::path& where) {
    const CFileDescriptor folder(
        ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat dir {};
    if (!folder.IsOpen() || ::fstat(folder.Get(), &dir) != 0 || dir.st_uid != ::geteuid())
        return false;
    // For writing: a lock of NFS or CIFS needs it. O_NONBLOCK: whatever is there is never waited on.
    CFileDescriptor fd(::openat(folder.Get(), std::string(kRunMarkName).c_str(),
                                O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd.IsOpen() && errno == ENOENT)
        return RemoveUnmarkedFolder(parent, name, folder.Get(), dir, where);
    struct stat st {};
    if (!fd.IsOpen() || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        st.st_size > 4096)
        return false;
    std::string text(static_cast<std::size_t>(st.st_size), '\0');
    if (::pread(fd.Get(), text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()))
        return false;
    // A copy of a marked folder (on another device its inode may well be the same), or a marked folder
    // under another name, is not the folder that was marked; a folder moved aside for its removal keeps its
    // mark.
    const std::optional<RunMarkText> mark = ParseRunMark(text);
    if (!mark || (mark->Folder != name && !IsAsideName(name)) ||
        mark->Device != static_cast<std::uint64_t>(dir.st_dev) ||
        mark->Inode != static_cast<std::uint64_t>(dir.st_ino))
        return false;
    const RunState state = StateOfRun(mark->Owner);
    if (state != RunState::Ended && state != RunState::Earlier)
        return false;
    std::error_code ec;
    const std::optional<CFileLock> lock = CFileLock::Lock(fd, false, ec);
    // Held: its run is alive (a process that inherited it, say). Without locks, a run of this machine before
    // its last boot may be one of another machine that has the same identity.
    if (!lock && !(IsLockRefused(ec) && state == RunState::Ended))
        return false;
    CallHook(where / name);
    if (!RemoveFolderAt(parent, name, dir.st_dev, dir.st_ino, where))
        return false;
    MAVO_LOG_INFO("Removed " << (where / name).string() << ", left by a run of the program that has ended");
    return true;
}

} // namespace

std::string OwnTempName(std::string_view stem) {
    std::random_device random;
    return OwnTempName(stem, (static_cast<std::uint64_t>(random()) << 32) | random());
}

std::string OwnTempName(std::string_view stem, std::uint64_t bits) {
    std::string name = std::string(stem) + std::string(kOwnTempTag);
    for (std::size_t i = 0; i < kOwnTempRandomLength; ++i, bits /= sizeof kDigits - 1)
        name += kDigits[bits % (sizeof kDigits - 1)];
    return name;
}

bool IsOwnTempName(std::string_view name) {
    if (name.size() <= kOwnTempOverhead)
        return false;
    const std::string_view tag = name.substr(name.size() - kOwnTempOverhead, kOwnTempTag.size());
    const std::string_view ending = name.substr(name.size() - kOwnTempRandomLength);
    return tag == kOwnTempTag && ending.find_first_not_of(kDigits) == std::string_view::npos;
}

int CreateOwnTempFile(const fs::path& folder, std::string_view name, std::string& path) {
    std::string_view stem = name;
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = (folder / OwnTempName("." + std::string(stem))).string();
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0)
            return fd;
        if (errno == ENAMETOOLONG) {
            const std::size_t limit = NameLimit(folder);
            const std::string_view cut =
                CutName(stem, limit > kOwnTempOverhead + 1 ? limit - kOwnTempOverhead - 1 : 0);
            if (cut.size() == stem.size() || cut.empty())
                return -1;
            stem = cut;
            continue;
        }
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

std::optional<COwnFolder> COwnFolder::Create(const fs::path& parent, std::string_view stem, mode_t mode,
                                             bool markRequired, std::error_code& ec) {
    ec.clear();
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path folder = parent / OwnTempName(stem);
        if (::mkdir(folder.c_str(), mode) != 0) {
            if (errno == EEXIST)
                continue;
            ec.assign(errno, std::generic_category());
            return std::nullopt;
        }
        // From its mkdir until its mark is in place the folder holds nothing, or a mark in the making that
        // this run holds, and a sweep of another run may remove it (RemoveUnmarkedFolder): whenever this run
        // finds it gone, before its mark or while it marks it, another is made.
        struct stat st {};
        if (::lstat(folder.c_str(), &st) != 0) {
            if (errno == ENOENT)
                continue;
            ec.assign(errno, std::generic_category());
            ::rmdir(folder.c_str()); // removes only an empty folder: nothing of anybody's is lost
            return std::nullopt;
        }
        // Owned from here on: whatever ends this attempt, memory that runs out while it is marked included,
        // removes the folder again, unless it is handed on.
        COwnFolder made(std::move(folder), std::nullopt, st.st_dev, st.st_ino);
        std::error_code markEc;
        made.m_mark = CRunMark::Place(made.m_path, markEc);
        if (made.m_mark)
            return made;
        if (markEc == std::errc::no_such_file_or_directory) {
            made.m_path.clear(); // gone, and its name may be another's by now
            continue;
        }
        if (markRequired) {
            ec = markEc;
            return std::nullopt;
        }
        MAVO_LOG_WARN(made.m_path.string()
                      << ": " << markEc.message() << "; the folder is not marked as this run's");
        return made;
    }
    ec = std::make_error_code(std::errc::file_exists);
    return std::nullopt;
}

COwnFolder::COwnFolder(COwnFolder&& other) noexcept
    : m_path(std::move(other.m_path)), m_mark(std::move(other.m_mark)), m_device(other.m_device),
      m_inode(other.m_inode) {
    other.m_path.clear();
    other.m_mark.reset();
}

COwnFolder& COwnFolder::operator=(COwnFolder&& other) noexcept {
    if (this != &other) {
        Remove();
        m_path = std::move(other.m_path);
        m_mark = std::move(other.m_mark);
        m_device = other.m_device;
        m_inode = other.m_inode;
        other.m_path.clear();
        other.m_mark.reset();
    }
    return *this;
}

COwnFolder::~COwnFolder() {
    Remove();
}

std::error_code FolderStillAt(const fs::path& path, dev_t device, ino_t inode) {
    const std::error_code gone = std::make_error_code(std::errc::no_such_file_or_directory);
    struct stat st {};
    if (path.empty())
        return gone;
    if (::lstat(path.c_str(), &st) != 0) {
        const std::error_code error = LastError();
        return IsNotFound(error) ? gone : error;
    }
    return S_ISDIR(st.st_mode) && Is(st, device, inode) ? std::error_code() : gone;
}

std::error_code COwnFolder::StillThere() const {
    return FolderStillAt(m_path, m_device, m_inode);
}

void COwnFolder::Remove() noexcept {
    if (m_path.empty())
        return;
    // The removal allocates (names, the log): memory that runs out is tried once more, as what it unwound
    // gave back may do; after that what is left keeps its mark, and a later run removes it. Nothing may
    // throw from here: a failed run is still to be recorded.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            const fs::path where = m_path.has_parent_path() ? m_path.parent_path() : fs::path(".");
            const CFileDescriptor parent(::open(where.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            // A folder of that name that this run did not make is not this run's to remove. One whose
            // removal failed part way is left to a later run, which knows it by its mark or finds it empty.
            if (!parent.IsOpen() ||
                !RemoveFolderAt(parent.Get(), m_path.filename().string(), m_device, m_inode, where))
                MAVO_LOG_INFO(m_path.string()
                              << " is not removed: it could not be, or it is no longer the folder this "
                                 "run made");
            break;
        } catch (const std::bad_alloc&) {
        }
    }
    m_path.clear();
    m_mark.reset();
}

void RemoveOwnLeftovers(const fs::path& folder) {
    const CFileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const std::optional<std::vector<std::string>> names = dir.IsOpen() ? NamesIn(dir.Get()) : std::nullopt;
    if (!names)
        return;
    // Where flock keeps out only this machine's processes, a temporary file that no lock holds may be one
    // that a run on another machine is writing: it stays. Looked up once, at the first such file.
    std::optional<bool> locksShared;
    for (const std::string& name : *names) {
        struct stat st {};
        if (!IsOwnTempName(name) || ::fstatat(dir.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISREG(st.st_mode)) {
            if (!locksShared)
                locksShared = LockKindOf(folder) == LockKind::Kernel;
            if (*locksShared)
                RemoveLeftoverFile(dir.Get(), name, folder);
        } else if (S_ISDIR(st.st_mode)) {
            RemoveLeftoverFolder(dir.Get(), name, folder);
        }
    }
}

void SetLeftoverRemovalHook(std::function<void(const fs::path&)> hook) {
    RemovalHook() = std::move(hook);
}
