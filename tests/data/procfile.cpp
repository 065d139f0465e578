/*
 * Reads a /proc file whole in 4096-byte chunks, giving nothing rather than failing once the file's
 * process has ended; the path overload opens the file through CFd and shares the read loop with
 * the descriptor overload.
 */
#include "procfile.h"

#include "ownedfd.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <system_error>

namespace {

std::optional<std::string> ReadAll(int fd, const std::string& name) {
    std::string text;
    std::array<char, 4096> chunk;
    for (;;) {
        const ssize_t n = read(fd, chunk.data(), chunk.size());
        if (n > 0) {
            text.append(chunk.data(), static_cast<std::size_t>(n));
        } else if (n == 0) {
            return text;
        } else if (errno == ESRCH) {
            return std::nullopt;
        } else if (errno != EINTR) {
            throw std::system_error(errno, std::generic_category(), "read " + name);
        }
    }
}

} // namespace

std::optional<std::string> ReadProcFile(int fd) {
    return ReadAll(fd, "fd " + std::to_string(fd));
}

std::optional<std::string> ReadProcFile(const std::filesystem::path& file) {
    const CFd fd(open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) {
        // Either error means the process ended before or during the opening.
        if (errno == ENOENT || errno == ESRCH)
            return std::nullopt;
        throw std::system_error(errno, std::generic_category(), "open " + file.string());
    }
    return ReadAll(fd.Get(), file.string());
}
