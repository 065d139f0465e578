// Reading and saving a drawing file on POSIX systems.
//
// A save's target is opened for writing by its name as given, so the kernel follows the links and applies its
// rules (permissions, protected_symlinks in sticky folders); what it cannot open, or what is not a regular
// file, is not saved. The file that descriptor stands for is then replaced by a temporary file beside it, so
// that a failed save leaves the old text. Where a replacement would not be that same file to its users (a
// second name shares it, its owner cannot be given to a new file) or its folder takes no new file, the text
// is written through the descriptor in place, and only where that can be undone: its old text is kept
// meanwhile and put back when the new one cannot be written whole, and a file whose old text cannot be read
// is not saved at all. A file that is not there yet is made only where no file is (O_EXCL), so that a
// failed save removes only a file that it made itself.
#include "document/drawingfile.h"
#include "document/xml.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <posixfile/endoflinks.h>
#include <posixfile/inplacewrite.h>
#include <string>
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

// What a save to a file that is not regular says in errno: a folder is named as one, anything else (a
// device, a FIFO) is a file that takes no drawing.
int NotRegularError(mode_t mode) {
    return S_ISDIR(mode) ? EISDIR : EINVAL;
}

// Whether the name is known to stand for something other than a regular file (a folder, a device, a FIFO),
// found without opening it, with errno saying which. What it stands for is checked again once it is open.
bool NamesSpecialFile(const char* path) {
    struct stat st;
    if (::stat(path, &st) != 0 || S_ISREG(st.st_mode)) {
        return false;
    }
    errno = NotRegularError(st.st_mode);
    return true;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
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
    if (!mavo::posixfile::WriteFromStart(tmp.get(), text) || ::fsync(tmp.get()) != 0 || !tmp.Close()) {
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

// The text written through the open descriptor, as a plain save does, where that can be undone (see
// mavo::posixfile::WriteInPlace), with errno saying why it failed. A file that could not be put back, since
// its old text cannot be read, is refused as one that cannot be opened for writing: nothing is changed.
uint32_t InPlace(int fd, bool readable, const struct stat& file, std::string_view text) {
    const std::error_code ec = mavo::posixfile::WriteInPlace(fd, readable, file, text);
    if (!ec) {
        return XML_OK;
    }
    errno = ec.value();
    return ec == std::errc::permission_denied ? XML_E_OPEN_WRITE : XML_E_WRITE;
}

// The file a save made where none was (CreateTarget), removed again unless the save went through, however it
// ends: memory that runs out on the way as well, so that a new name never holds an empty file. Its name is
// taken as it is made, without allocating: the one the system gives the descriptor, or else the name saved
// to; the file goes only while that name still stands for it. errno keeps the save's reason.
class MadeTarget {
public:
    MadeTarget(int fd, const struct stat& file, const char* path) : m_file(file), m_name(path) {
#if defined(__linux__)
        char link[64];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        const ssize_t n = ::readlink(link, m_resolved, sizeof m_resolved - 1);
        if (n > 0 && m_resolved[0] == '/') {
            m_resolved[n] = '\0';
            m_name = m_resolved;
        }
#else
        (void)fd;
#endif
    }
    ~MadeTarget() {
        if (m_kept) {
            return;
        }
        const int reason = errno;
        struct stat now;
        if (::lstat(m_name, &now) == 0 && SameFile(now, m_file)) {
            ::unlink(m_name);
        }
        errno = reason;
    }
    MadeTarget(const MadeTarget&) = delete;
    MadeTarget& operator=(const MadeTarget&) = delete;

    void Keep() {
        m_kept = true;
    }

private:
    struct stat m_file;
    char m_resolved[PATH_MAX] = {};
    const char* m_name;
    bool m_kept = false;
};

// Makes the file a save to `path` writes when there is none yet (also at the end of a link to a name not
// made yet): only a file that is not there is made (O_EXCL), so that a save that fails removes its own file
// and never one another process made meanwhile. EEXIST when a file stands there by now.
Fd CreateTarget(const char* path, int flags) {
    const std::string name = mavo::posixfile::EndOfLinks(path);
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

uint32_t ReadDrawingFile(const char* path, uint64_t maxSize, std::string& bytes, DrawingReadFault* fault) {
    const auto failed = [fault](DrawingReadFault::Kind kind, int error, uint32_t code) {
        if (fault != nullptr) {
            *fault = {kind, error != 0 ? std::error_code(error, std::generic_category()) : std::error_code()};
        }
        return code;
    };
    if (NamesSpecialFile(path)) {
        return failed(DrawingReadFault::Kind::NotRegular, 0, XML_E_OPEN_READ);
    }
    Fd fd(::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st;
    if (!fd || ::fstat(fd.get(), &st) != 0) {
        return failed(DrawingReadFault::Kind::Open, errno, XML_E_OPEN_READ);
    }
    if (!S_ISREG(st.st_mode)) {
        return failed(DrawingReadFault::Kind::NotRegular, 0, XML_E_OPEN_READ);
    }
    if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > maxSize) {
        return failed(DrawingReadFault::Kind::TooLarge, 0, XML_E_OPEN_READ);
    }
    bytes.resize(static_cast<size_t>(st.st_size));
    if (!mavo::posixfile::ReadFromStart(fd.get(), bytes.data(), bytes.size())) {
        return failed(DrawingReadFault::Kind::Read, errno, XML_E_READ);
    }
    return XML_OK;
}

uint32_t WriteDrawingFile(const char* path, std::string_view text) {
    if (NamesSpecialFile(path)) {
        return XML_E_OPEN_WRITE;
    }
    // Nothing is touched for a text that the process may not write whole.
    if (!mavo::posixfile::FitsSizeLimit(text.size())) {
        errno = EFBIG;
        return XML_E_WRITE;
    }
    bool readable = false;
    bool created = false;
    Fd fd = OpenTarget(path, readable, created);
    struct stat target;
    if (!fd || ::fstat(fd.get(), &target) != 0) {
        return XML_E_OPEN_WRITE;
    }
    if (!S_ISREG(target.st_mode)) {
        errno = NotRegularError(target.st_mode);
        return XML_E_OPEN_WRITE;
    }
    // Declared after the descriptor, so that the file goes while it is still open.
    std::optional<MadeTarget> made;
    if (created) {
        made.emplace(fd.get(), target, path);
    }
    std::optional<Place> place = PlaceOf(fd.get(), target, path);
    Outcome outcome = Outcome::InPlace;
    // A file with a second name is written in place, or the other name would keep the old text.
    if (place && target.st_nlink == 1) {
        outcome = ReplaceBeside(*place, target, text);
    }
    uint32_t result = outcome == Outcome::Saved ? XML_OK : XML_E_WRITE;
    if (outcome == Outcome::InPlace) {
        result = InPlace(fd.get(), readable, target, text);
    }
    if (result == XML_OK && made) {
        made->Keep();
    }
    return result;
}
