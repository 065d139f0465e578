// Reading a drawing file into a handle and writing a handle to a file.
#include "document/xml.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <system_error>

#if defined(_WIN32)
#include <io.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// A name beside the target, so that the final rename stays within one file system.
fs::path TemporaryNameFor(const fs::path& target) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::random_device rd;
    uint64_t r = (static_cast<uint64_t>(rd()) << 32) ^ rd();
    std::string suffix = ".";
    for (int i = 0; i < 16; ++i, r >>= 4) {
        suffix.push_back(kHex[r & 15]);
    }
    suffix += ".tmp";
    fs::path tmp = target;
    tmp += suffix;
    return tmp;
}

// The file a name finally stands for: symbolic links followed, also one that names no file yet. A chain
// longer than the system would follow is refused.
fs::path FinalTarget(fs::path p, std::error_code& ec) {
    for (int hops = 0; hops < 40; ++hops) {
        const fs::file_status st = fs::symlink_status(p, ec);
        if (ec || !fs::is_symlink(st)) {
            // A name that does not exist yet is a new file.
            ec.clear();
            return p;
        }
        const fs::path next = fs::read_symlink(p, ec);
        if (ec) {
            return p;
        }
        p = next.is_absolute() ? next : p.parent_path() / next;
    }
    ec = std::make_error_code(std::errc::too_many_symbolic_link_levels);
    return p;
}

// The permission bits of an existing file, which its new text keeps; nothing for a new file, which gets the
// usual mode of a new file.
std::optional<fs::perms> ModeToKeep(const fs::path& target) {
    std::error_code ec;
    const fs::file_status st = fs::status(target, ec);
    if (ec || !fs::is_regular_file(st)) {
        return std::nullopt;
    }
    return st.permissions();
}

#if defined(_WIN32)
uint32_t WriteDurably(const fs::path& tmp, const std::string& text, std::optional<fs::perms> mode) {
    FILE* f = _wfopen(tmp.c_str(), L"wb");
    if (f == nullptr) {
        return XML_E_OPEN_WRITE;
    }
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size() && std::fflush(f) == 0 &&
                    _commit(_fileno(f)) == 0;
    const bool closed = std::fclose(f) == 0;
    if (!ok || !closed) {
        return XML_E_WRITE;
    }
    if (mode) {
        std::error_code ec;
        fs::permissions(tmp, *mode, ec);
    }
    return XML_OK;
}

void SyncFolderOf(const fs::path&) {}
#else
uint32_t WriteDurably(const fs::path& tmp, const std::string& text, std::optional<fs::perms> mode) {
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        return XML_E_OPEN_WRITE;
    }
    bool ok = !mode || ::fchmod(fd, static_cast<mode_t>(*mode) & 07777) == 0;
    for (size_t done = 0; ok && done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        ok = n > 0;
        done += ok ? static_cast<size_t>(n) : 0;
    }
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    return ok ? XML_OK : XML_E_WRITE;
}

// The rename itself reaches the disk with its folder.
void SyncFolderOf(const fs::path& target) {
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
#endif

} // namespace

uint32_t XmlLoadFile(XmlHandle* h, const char* path) {
    if (h == nullptr || path == nullptr) {
        return 1;
    }
    h->lastError = XML_OK;
    const fs::path p(path);
    std::error_code ec;
    // Only regular files: a device or pipe could block the reader or never end.
    const fs::file_status st = fs::status(p, ec);
    if (ec || !fs::is_regular_file(st)) {
        h->lastError = XML_E_OPEN_READ;
        return 1;
    }
    const uintmax_t size = fs::file_size(p, ec);
    if (ec || size > kXmlMaxFileSize) {
        h->lastError = XML_E_OPEN_READ;
        return 1;
    }
    std::ifstream in(p, std::ios::binary);
    if (!in) {
        h->lastError = XML_E_OPEN_READ;
        return 1;
    }
    if (size == 0) {
        return 1;
    }
    std::string buffer;
    buffer.resize(static_cast<size_t>(size));
    in.read(buffer.data(), static_cast<std::streamsize>(size));
    if (static_cast<uintmax_t>(in.gcount()) != size) {
        h->lastError = XML_E_READ;
        return 1;
    }
    return XmlParseBuffer(h, buffer);
}

uint32_t XmlSaveFile(XmlHandle* h, const char* path) {
    if (h == nullptr || path == nullptr) {
        return 1;
    }
    h->lastError = XML_OK;
    std::string text = XmlWriteString(h);
    // A saved drawing ends with one NUL byte after its last line; the drawing editors expect it.
    text.push_back('\0');

    // A link is saved through: the file it names gets the new text and the link stays a link.
    std::error_code ec;
    const fs::path target = FinalTarget(fs::path(path), ec);
    if (ec) {
        h->lastError = XML_E_OPEN_WRITE;
        return 1;
    }
    // The old file stays as it was until the new text is written whole and on the disk.
    const fs::path tmp = TemporaryNameFor(target);
    const uint32_t written = WriteDurably(tmp, text, ModeToKeep(target));
    if (written != XML_OK) {
        fs::remove(tmp, ec);
        h->lastError = written;
        return 1;
    }
    fs::rename(tmp, target, ec);
    if (ec) {
        fs::remove(tmp, ec);
        h->lastError = XML_E_OPEN_WRITE;
        return 1;
    }
    SyncFolderOf(target);
    return 0;
}
