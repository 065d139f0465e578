#include "app/core/historylock.h"

#include "foundation/filedescriptor.h"
#include "foundation/fileutil.h"
#include "foundation/log.h"
#include "foundation/owntemp.h"
#include "foundation/runmark.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <random>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// A waiter looks again after a pause that grows to this: short beside the time of one history edit.
constexpr std::chrono::milliseconds kLongestPause{20};
// A lock file is a few lines; anything longer is read only this far.
constexpr std::size_t kLockTextMax = 4096;

// What stands at the lock file's name.
struct LockFileState {
    enum class Kind { Missing, Regular, Other };
    Kind What = Kind::Missing;
    dev_t Device = 0;
    ino_t Inode = 0;
    std::string Text;
    std::error_code Error; // why an Other could not be read

    bool operator==(const LockFileState&) const = default;
};

LockFileState Look(const fs::path& file) {
    LockFileState state;
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0) {
        if (errno != ENOENT) {
            state.What = LockFileState::Kind::Other;
            state.Error.assign(errno, std::generic_category());
        }
        return state;
    }
    // A FIFO, a device or a link is never opened: nothing of ours stands there.
    if (!S_ISREG(st.st_mode)) {
        state.What = LockFileState::Kind::Other;
        state.Error = std::make_error_code(std::errc::not_supported);
        return state;
    }
    const CFileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat opened {};
    if (!fd.IsOpen() || ::fstat(fd.Get(), &opened) != 0) {
        // Gone, or replaced by a link, since it was looked at: looked at again.
        if (errno == ENOENT || errno == ELOOP)
            return state;
        state.What = LockFileState::Kind::Other;
        state.Error.assign(errno, std::generic_category());
        return state;
    }
    if (opened.st_dev != st.st_dev || opened.st_ino != st.st_ino || !S_ISREG(opened.st_mode))
        return state;
    state.What = LockFileState::Kind::Regular;
    state.Device = opened.st_dev;
    state.Inode = opened.st_ino;
    state.Text.resize(kLockTextMax);
    ssize_t n = -1;
    do {
        n = ::pread(fd.Get(), state.Text.data(), state.Text.size(), 0);
    } while (n < 0 && errno == EINTR);
    state.Text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return state;
}

// A token that tells one taking of the lock from every other, also of the same run.
std::string Token() {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::random_device random;
    std::uint64_t bits = (static_cast<std::uint64_t>(random()) << 32) | random();
    std::string token;
    for (int i = 0; i < 16; ++i, bits >>= 4)
        token += kDigits[bits & 0xF];
    return token;
}

// The text of a lock file in one line, for the log.
std::string OneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text.empty() ? std::string("nothing") : text;
}

// Removes the lock file `judged` that a run left which holds it no more. Of the waiters that judged it at
// the same time only one can rename it away; one that renames a lock made meanwhile by another puts it back.
// The private name is a temporary one of the program's, held by no writer: what a run killed before it
// removed the file leaves there, a later run removes (RemoveOwnLeftovers).
void TakeOver(const fs::path& file, const LockFileState& judged, std::string_view why) {
    fs::path aside;
    for (int attempt = 0;; ++attempt) {
        aside = file.parent_path() / OwnTempName("." + file.filename().string());
        const std::error_code ec = RenameNoReplace(file, aside);
        if (!ec)
            break;
        if (ec != std::errc::file_exists || attempt == 100)
            return; // taken over by another waiter, or let go
    }
    if (Look(aside) == judged) {
        ::unlink(aside.c_str());
        MAVO_LOG_WARN(file.string() << " was held by " << OneLine(judged.Text) << ", " << why
                                    << "; taken over");
        return;
    }
    // A lock made after the one judged was removed: it goes back. Where yet another was made meanwhile, it
    // stays where it is, never removed, for it is a live run's: before that run saves the history it finds
    // that its lock is gone (Held), and takes the lock again.
    if (RenameNoReplace(aside, file))
        MAVO_LOG_WARN(file.string() << " was made again while a lock left by a run that has ended was taken "
                                    << "over; the new one could not be put back and is now "
                                    << aside.string());
}

} // namespace

std::optional<CHistoryLock> CHistoryLock::Take(const fs::path& file, const Waits& waits) {
    const Clock::time_point begun = Clock::now();
    bool told = false;
    LockFileState seen;
    Clock::time_point seenSince = begun;
    std::chrono::milliseconds pause{1};
    for (;;) {
        const std::string text = RunOwnerText(ThisRun()) + "lock=" + Token() + "\n";
        CFileDescriptor fd(
            ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0644));
        if (fd.IsOpen()) {
            struct stat st {};
            std::error_code ec;
            errno = 0;
            if (::fstat(fd.Get(), &st) != 0 ||
                ::write(fd.Get(), text.data(), text.size()) != static_cast<ssize_t>(text.size()))
                ec.assign(errno != 0 ? errno : EIO, std::generic_category());
            // On NFS the text reaches the server, where other machines read it, when the file is closed.
            if (!fd.Close() && !ec)
                ec.assign(errno, std::generic_category());
            if (!ec)
                return CHistoryLock(file, text, st.st_dev, st.st_ino);
            ::unlink(file.c_str());
            MAVO_LOG_WARN(file.string() << ": " << ec.message() << "; the history is used without its lock");
            return std::nullopt;
        }
        if (const int error = errno; error != EEXIST) {
            MAVO_LOG_WARN(file.string() << ": " << std::generic_category().message(error)
                                        << "; the history is used without its lock");
            return std::nullopt;
        }
        const LockFileState now = Look(file);
        if (now.What == LockFileState::Kind::Missing)
            continue; // let go meanwhile
        if (now.What == LockFileState::Kind::Other) {
            MAVO_LOG_WARN(file.string()
                          << ": " << now.Error.message() << "; the history is used without its lock");
            return std::nullopt;
        }
        const std::optional<RunOwner> holder = ParseRunOwner(now.Text);
        const RunState state = holder ? StateOfRun(*holder) : RunState::Unknown;
        if (state == RunState::Ended || state == RunState::Earlier) {
            TakeOver(file, now, "which has ended");
            continue;
        }
        const Clock::time_point at = Clock::now();
        if (now != seen) {
            seen = now;
            seenSince = at;
        } else if (state != RunState::Alive && at - seenSince >= waits.Unjudged) {
            TakeOver(file, now,
                     holder ? "a run this system cannot tell about, for longer than a history edit takes"
                            : "no run, for longer than a history edit takes");
            continue;
        }
        if (!told && at - begun >= waits.Tell) {
            MAVO_LOG_WARN("Waiting for the history: " << file.string() << " is held by "
                                                      << OneLine(now.Text));
            told = true;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, kLongestPause);
    }
}

CHistoryLock::CHistoryLock(CHistoryLock&& other) noexcept
    : m_file(std::exchange(other.m_file, {})), m_text(std::move(other.m_text)), m_device(other.m_device),
      m_inode(other.m_inode) {}

CHistoryLock& CHistoryLock::operator=(CHistoryLock&& other) noexcept {
    if (this != &other) {
        Release();
        m_file = std::exchange(other.m_file, {});
        m_text = std::move(other.m_text);
        m_device = other.m_device;
        m_inode = other.m_inode;
    }
    return *this;
}

CHistoryLock::~CHistoryLock() {
    Release();
}

bool CHistoryLock::Held() const {
    if (m_file.empty())
        return false;
    const LockFileState now = Look(m_file);
    return now.What == LockFileState::Kind::Regular && now.Device == m_device && now.Inode == m_inode &&
           now.Text == m_text;
}

void CHistoryLock::Release() {
    if (m_file.empty())
        return;
    // A lock taken over meanwhile is its new holder's.
    if (Held())
        ::unlink(m_file.c_str());
    else
        MAVO_LOG_WARN(m_file.string() << " was taken over while this run held it");
    m_file.clear();
}
