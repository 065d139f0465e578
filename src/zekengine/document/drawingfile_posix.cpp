// Reading and saving a drawing file on POSIX systems.
//
// A save's target is opened for writing by its name as given, so the kernel follows the links and applies its
// rules (permissions, protected_symlinks in sticky folders); what it cannot open, or what is not a regular
// file, is not saved. The file that descriptor stands for is then replaced by a temporary file beside it, so
// that a failed save leaves the old text. Where a replacement would not be that same file to its users (a
// second name shares it, its owner cannot be given to a new file) or its folder takes no new file, the text
// is written through the descriptor in place; its old text is kept meanwhile and put back when the new one
// cannot be written whole. A file that is not there yet is made only where no file is (O_EXCL), so that a
// failed save removes only a file that it made itself.
#include "document/drawingfile.h"
#include "document/xml.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    Fd(Fd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    int get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }
    // Closes now, reporting what close reports (a write-back error of some file systems shows only here).
    bool Close() { return ::close(std::exchange(m_fd, -1)) == 0; }

private:
    int m_fd;
};

// Whether the name is known to stand for something other than a regular file (a folder, a device, a FIFO),
// found without opening it. What it stands for is checked again once it is open.
bool NamesSpecialFile(const char* path) {
    struct stat st;
    return ::stat(path, &st) == 0 && !S_ISREG(st.st_mode);
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Moves `size` bytes from the start of the file with `io` (pread or pwrite), however many calls it takes.
template <class Io, class Byte>
bool AllFromStart(Io io, int fd, Byte* data, size_t size) {
    for (size_t done = 0; done < size;) {
        const ssize_t n = io(fd, data + done, size - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool WriteAll(int fd, std::string_view text) {
    return AllFromStart(::pwrite, fd, text.data(), text.size());
}

// Fills `bytes` from the start of the file.
bool ReadAll(int fd, std::string& bytes) {
    return AllFromStart(::pread, fd, bytes.data(), bytes.size());
}

// The open folder of the opened file and the file's name in it.
struct Place {
    Fd folder;
    std::string name;
};

// Where the opened file stands: the name the system gives the descriptor, or else the name saved to; either
// only while it still names that very file (not a link to it).
std::optional<Place> PlaceOf(int fd, const struct stat& file, const char* path) {
    std::string names[2];
#if defined(__linux__)
    char resolved[PATH_MAX];
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), resolved, sizeof resolved);
    if (n > 0 && static_cast<size_t>(n) < sizeof resolved && resolved[0] == '/') {
        names[0].assign(resolved, static_cast<size_t>(n));
    }
#endif
    names[1] = path;
    for (const std::string& name : names) {
        if (name.empty()) {
            continue;
        }
        const size_t slash = name.rfind('/');
        const std::string folder =
            slash == std::string::npos ? "." : (slash == 0 ? "/" : name.substr(0, slash));
        Place place{Fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)),
                    slash == std::string::npos ? name : name.substr(slash + 1)};
        struct stat there;
        if (!place.name.empty() && place.folder &&
            ::fstatat(place.folder.get(), place.name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
            SameFile(there, file)) {
            return place;
        }
    }
    return std::nullopt;
}

enum class Outcome { Saved, Failed, InPlace };

// The text in a temporary file beside the target, with the target's owner and mode, renamed over it.
// InPlace when the folder takes no new file or the new file could not be made the same as the old one;
// the temporary file is gone then, and the target untouched.
Outcome ReplaceBeside(const Place& place, const struct stat& target, std::string_view text) {
    const int folder = place.folder.get();
    std::string tmpName;
    Fd tmp;
    for (int attempt = 0; attempt < 8 && !tmp; ++attempt) {
        const long limit = ::fpathconf(folder, _PC_NAME_MAX);
        tmpName = TemporaryNameFor(place.name, static_cast<size_t>(limit > 0 ? limit : NAME_MAX));
        // Private until it has the target's owner and mode.
        const int made = ::openat(folder, tmpName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        const int error = errno;
        tmp = Fd(made);
        if (!tmp && error != EEXIST) {
            const bool noRoom = error == EACCES || error == EPERM || error == EROFS || error == ENAMETOOLONG;
            return noRoom ? Outcome::InPlace : Outcome::Failed;
        }
    }
    if (!tmp) {
        return Outcome::Failed;
    }
    const auto discard = [&](Outcome outcome) {
        tmp = Fd();
        ::unlinkat(folder, tmpName.c_str(), 0);
        return outcome;
    };
    // The owner first: giving a file away clears its set-id bits, which the mode then sets again.
    struct stat made;
    if (::fstat(tmp.get(), &made) != 0 ||
        ((made.st_uid != target.st_uid || made.st_gid != target.st_gid) &&
         ::fchown(tmp.get(), target.st_uid, target.st_gid) != 0) ||
        ::fchmod(tmp.get(), target.st_mode & 07777) != 0) {
        return discard(Outcome::InPlace);
    }
    if (!WriteAll(tmp.get(), text) || ::fsync(tmp.get()) != 0 || !tmp.Close()) {
        return discard(Outcome::Failed);
    }
    // The name must still stand for the file that was opened; a file put there since is not replaced.
    struct stat now;
    if (::fstatat(folder, place.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(now, target)) {
        return discard(Outcome::Failed);
    }
    if (::renameat(folder, tmpName.c_str(), folder, place.name.c_str()) != 0) {
        // A sticky folder lets only the file's owner replace it, a mount point cannot be replaced: the
        // file itself can still be written.
        const bool inPlace = errno == EPERM || errno == EACCES || errno == EBUSY;
        return discard(inPlace ? Outcome::InPlace : Outcome::Failed);
    }
    // The rename itself reaches the disk with its folder.
    ::fsync(folder);
    return Outcome::Saved;
}

// Whether this process may write a file of `size` bytes. A write past the file size limit stops part way,
// and the system ends the process with SIGXFSZ unless the process ignores it.
bool FitsSizeLimit(uint64_t size) {
    struct rlimit limit;
    return ::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
           size <= limit.rlim_cur;
}

bool WriteWhole(int fd, std::string_view text) {
    return WriteAll(fd, text) && ::ftruncate(fd, static_cast<off_t>(text.size())) == 0 && ::fsync(fd) == 0;
}

// The text written through the open descriptor, as a plain save does: the file is whole only once this
// succeeds. When the write fails, the old text and size are written back. A file that the caller may
// write but not read (`readable` false) is written without its old text at hand.
uint32_t WriteInPlace(int fd, bool readable, const struct stat& file, std::string_view text) {
    // Putting the old text back writes as far as its end: it must fit the size limit as well.
    if (file.st_size < 0 || !FitsSizeLimit(static_cast<uint64_t>(file.st_size))) {
        return XML_E_WRITE;
    }
    std::optional<std::string> old;
    if (readable) {
        old.emplace(static_cast<size_t>(file.st_size), '\0');
        if (!ReadAll(fd, *old)) {
            return XML_E_WRITE;
        }
    }
#if defined(__linux__)
    // Room for the new text is taken before the old text is touched, so that a full disk fails the save
    // while the file is still whole. File systems without preallocation are written all the same; a
    // copy-on-write file system may still run out of room during the write.
    if (!text.empty() && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(text.size())) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS) {
        return XML_E_WRITE;
    }
#endif
    if (WriteWhole(fd, text)) {
        return XML_OK;
    }
    if (old) {
        WriteWhole(fd, *old);
    }
    return XML_E_WRITE;
}

// The name at the end of the links that `path` is (the path itself when it is no link), as the system
// follows them: each link's text read from the folder that holds it. Empty when the links go round.
std::string EndOfLinks(const char* path) {
    std::string at = path;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st;
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return at;
        }
        std::string text(PATH_MAX, '\0');
        const ssize_t n = ::readlink(at.c_str(), text.data(), text.size());
        if (n <= 0 || static_cast<size_t>(n) >= text.size()) {
            return {};
        }
        text.resize(static_cast<size_t>(n));
        const size_t slash = at.rfind('/');
        at = text[0] == '/' || slash == std::string::npos ? text : at.substr(0, slash + 1) + text;
    }
    return {};
}

// Makes the file a save to `path` writes when there is none yet (also at the end of a link to a name not
// made yet): only a file that is not there is made (O_EXCL), so that a save that fails removes its own file
// and never one another process made meanwhile. EEXIST when a file stands there by now.
Fd CreateTarget(const char* path, int flags) {
    const std::string name = EndOfLinks(path);
    if (name.empty()) {
        errno = ELOOP;
        return Fd();
    }
    Fd made(::open(name.c_str(), flags | O_WRONLY | O_CREAT | O_EXCL, 0666));
    if (!made || name == path) {
        return made;
    }
    // The links were followed here, not by the system: the file counts only when the system, following
    // them by its rules (protected_symlinks in sticky folders), reaches it as well; else it goes again.
    struct stat file;
    struct stat reached;
    const bool known = ::fstat(made.get(), &file) == 0;
    if (known && ::stat(path, &reached) == 0 && SameFile(file, reached)) {
        return made;
    }
    struct stat there;
    if (known && ::lstat(name.c_str(), &there) == 0 && SameFile(there, file)) {
        ::unlink(name.c_str());
    }
    errno = EACCES;
    return Fd();
}

// Opens the file a save to `path` writes: the existing one, opened for reading as well where the caller may
// (`readable`), so that a file written in place keeps its old text at hand; else a new one (`created`).
// Without O_NONBLOCK a FIFO put in place meanwhile would wait for a reader; without O_TRUNC nothing changes
// before the text is ready.
Fd OpenTarget(const char* path, bool& readable, bool& created) {
    const int flags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    // A file another process makes between the attempts is opened as an existing one by the next.
    for (int attempt = 0; attempt < 8; ++attempt) {
        Fd fd(::open(path, flags | O_RDWR));
        readable = static_cast<bool>(fd);
        if (!fd && errno == EACCES) {
            fd = Fd(::open(path, flags | O_WRONLY));
        }
        if (fd || errno != ENOENT) {
            return fd;
        }
        fd = CreateTarget(path, flags);
        if (fd || errno != EEXIST) {
            created = static_cast<bool>(fd);
            return fd;
        }
    }
    return Fd();
}

} // namespace

uint32_t ReadDrawingFile(const char* path, uint64_t maxSize, std::string& bytes) {
    if (NamesSpecialFile(path)) {
        return XML_E_OPEN_READ;
    }
    Fd fd(::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st;
    if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
        static_cast<uint64_t>(st.st_size) > maxSize) {
        return XML_E_OPEN_READ;
    }
    bytes.resize(static_cast<size_t>(st.st_size));
    return ReadAll(fd.get(), bytes) ? XML_OK : XML_E_READ;
}

uint32_t WriteDrawingFile(const char* path, std::string_view text) {
    if (NamesSpecialFile(path)) {
        return XML_E_OPEN_WRITE;
    }
    // Nothing is touched for a text that the process may not write whole.
    if (!FitsSizeLimit(text.size())) {
        return XML_E_WRITE;
    }
    bool readable = false;
    bool created = false;
    Fd fd = OpenTarget(path, readable, created);
    struct stat target;
    if (!fd || ::fstat(fd.get(), &target) != 0 || !S_ISREG(target.st_mode)) {
        return XML_E_OPEN_WRITE;
    }
    std::optional<Place> place = PlaceOf(fd.get(), target, path);
    Outcome outcome = Outcome::InPlace;
    // A file with a second name is written in place, or the other name would keep the old text.
    if (place && target.st_nlink == 1) {
        outcome = ReplaceBeside(*place, target, text);
    }
    uint32_t result = outcome == Outcome::Saved ? XML_OK : XML_E_WRITE;
    if (outcome == Outcome::InPlace) {
        result = WriteInPlace(fd.get(), readable, target, text);
    }
    if (result != XML_OK && created && place) {
        // The file this save made goes again, unless something else stands at its name by now.
        struct stat now;
        if (::fstatat(place->folder.get(), place->name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
            SameFile(now, target)) {
            ::unlinkat(place->folder.get(), place->name.c_str(), 0);
        }
    }
    return result;
}
