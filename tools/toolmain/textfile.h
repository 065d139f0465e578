// A tool's own input read whole (a replay script, a jobs file), or the reason it cannot be, in the words the
// drawing tools give for a drawing: a folder, a device or a FIFO is "not a regular file" (and is not opened,
// so that nothing waits for a peer); else the system's reason.
#pragma once

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

// The whole of `file` into `text`; false, with `reason` ("cannot be read: ..."), when it cannot be read
// whole. Memory that runs out throws std::bad_alloc.
inline bool ReadWholeFile(const std::filesystem::path& file, std::string& text, std::string& reason) {
    const auto refused = [&](const char* why) {
        reason = std::string("cannot be read: ") + why;
        return false;
    };
    std::error_code unknown;
    if (const auto status = std::filesystem::status(file, unknown);
        !unknown && !std::filesystem::is_regular_file(status)) {
        return refused("not a regular file");
    }
    errno = 0;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return refused(errno != 0 ? std::strerror(errno) : "not opened");
    }
    char buffer[1 << 16];
    for (;;) {
        errno = 0;
        in.read(buffer, sizeof buffer);
        // Taken at once: keeping what was read may allocate, which may leave errno changed.
        const int error = errno;
        text.append(buffer, static_cast<size_t>(in.gcount()));
        if (in.bad()) {
            return refused(error != 0 ? std::strerror(error) : "an error of the system");
        }
        if (!in) {
            return true;
        }
    }
}
