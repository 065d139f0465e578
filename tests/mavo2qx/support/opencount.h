// How often a process opens the files of a folder, and the folder itself, as the kernel sees it (inotify):
// whether a conversion reads a file once, observed from outside the converter.
#pragma once

#include <cerrno>
#include <climits>
#include <filesystem>
#include <map>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>

namespace convtest {

class OpenCounter {
public:
    explicit OpenCounter(const std::filesystem::path& folder)
        : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        // The closes are watched too: two opens of one file in a row would otherwise be coalesced into one
        // event while the first is unread.
        m_ok = m_fd >= 0 && inotify_add_watch(m_fd, folder.c_str(), IN_OPEN | IN_CLOSE) >= 0;
    }
    ~OpenCounter() {
        if (m_fd >= 0)
            close(m_fd);
    }
    OpenCounter(const OpenCounter&) = delete;
    OpenCounter& operator=(const OpenCounter&) = delete;

    // False when the folder cannot be watched.
    bool Watching() const { return m_ok; }

    // The opens since the watch began or since the last call, by the name of the file opened; "" for the
    // folder itself (a listing of its entries opens it).
    std::map<std::string, int> Take() {
        std::map<std::string, int> opens;
        alignas(inotify_event) char buffer[64 * (sizeof(inotify_event) + NAME_MAX + 1)];
        for (ssize_t n; (n = read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if ((event->mask & IN_OPEN) != 0)
                    ++opens[event->len > 0 ? std::string(event->name) : std::string()];
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return opens;
    }

private:
    int m_fd;
    bool m_ok = false;
};

} // namespace convtest
