#include "app/core/historylock.h"

#include "foundation/filedescriptor.h"
#include "foundation/filelock.h"
#include "foundation/fileutil.h"
#include "foundation/log.h"
#include "foundation/owntemp.h"
#include "foundation/runmark.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <functional>
#include <random>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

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

// How deep a takeover goes through claims: a claim whose waiter was killed holding it is taken over through
// a claim of its own; a takeover deeper than that moves the lock file aside and checks what it moved.
constexpr int kClaimDepth = 2;

// The claim on the lock file `judged`: ".<lock file>.claim.mavo2qx-xxxxxx", the ending drawn from what the
// judged file is (device, inode and text, which holds the token of its taking), so that the waiters that
// judged the same file meet at the same claim, and a later lock file of the same name has a claim of its own.
// A temporary name of the program's: a claim left by a waiter killed while it held it, a later run removes.
fs::path ClaimOf(const fs::path& file, const LockFileState& judged) {
    // FNV-1a: every process of the program must draw the same name from the same file.
    std::uint64_t hash = 14695981039346656037ULL;
    const auto mix = [&hash](std::string_view bytes) {
        for (const char c : bytes)
            hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    };
    mix(std::to_string(judged.Device) + ":" + std::to_string(judged.Inode) + ":");
    mix(judged.Text);
    return file.parent_path() / OwnTempName("." + file.filename().string() + ".claim", hash);
}

// Moves the lock file `judged` to a private name and removes it there when it is the file judged. A lock made
// meanwhile, moved by mistake, is put back; where yet another was made meanwhile, it stays where it is, never
// removed here, for it is a live run's: before that run saves the history it finds that its lock is gone
// (Held) and takes the lock again, and it removes this one when it lets go. What a run killed before it
// removed the file leaves under the private name, a later run removes (RemoveOwnLeftovers).
bool MoveAsideAndRemove(const fs::path& file, const LockFileState& judged) {
    fs::path aside;
    for (int attempt = 0;; ++attempt) {
        aside = file.parent_path() / OwnTempName("." + file.filename().string());
        const std::error_code ec = RenameNoReplace(file, aside);
        if (!ec)
            break;
        if (ec != std::errc::file_exists || attempt == 100)
            return false; // taken over by another waiter, or let go
    }
    if (Look(aside) == judged)
        return ::unlink(aside.c_str()) == 0;
    if (RenameNoReplace(aside, file))
        MAVO_LOG_WARN(file.string() << " was made again while a lock left by a run that has ended was taken "
                                    << "over; the new one could not be put back and is now "
                                    << aside.string());
    return false;
}

// Removes the lock file `judged`, which a run left that holds it no more, or that has stood unchanged for
// longer than a history edit takes (its holder, on another machine, may still live: `holderMayLive`). Of the
// waiters that judged it at the same time, only the one that holds its claim goes on, and it finds the lock
// file still the one judged or leaves it alone. None but that one removes a lock file whose run has ended, so
// the file it found is the file it removes; a live run's lock, made after the judged one was removed, is
// never touched.
void TakeOver(const fs::path& file, const LockFileState& judged, bool holderMayLive, std::string_view why,
              int depth, const std::function<std::optional<CHistoryLock>(const fs::path&)>& takeClaim) {
    std::optional<CHistoryLock> claim;
    if (depth < kClaimDepth) {
        claim = takeClaim(ClaimOf(file, judged));
        if (claim && Look(file) != judged)
            return; // removed by the waiter that held the claim before
    }
    // Without a claim (none could be made, or the takeover is a deep one), or where the holder may let go and
    // another lock be made between the look and the removal, what is removed is checked after it was moved.
    const bool removed =
        claim && !holderMayLive ? ::unlink(file.c_str()) == 0 : MoveAsideAndRemove(file, judged);
    if (removed)
        MAVO_LOG_WARN(file.string() << " was held by " << OneLine(judged.Text) << ", " << why
                                    << "; taken over");
}

} // namespace

std::optional<CHistoryLock> CHistoryLock::Take(const fs::path& file, const Waits& waits) {
    return Take(file, waits, 0);
}

std::optional<CHistoryLock> CHistoryLock::Take(const fs::path& file, const Waits& waits, int depth) {
    const auto takeClaim = [&waits, depth](const fs::path& claim) { return Take(claim, waits, depth + 1); };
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
            // On NFS the text reaches the server, where other machines read it, when it is synced; the file
            // stays open for as long as the lock is held.
            if (::fstat(fd.Get(), &st) != 0 ||
                ::write(fd.Get(), text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
                ::fsync(fd.Get()) != 0)
                ec.assign(errno != 0 ? errno : EIO, std::generic_category());
            if (!ec) {
                // Held locked where the file system locks, so that a sweep of leftovers never takes a claim
                // for one: a sweep that locked it first is removing it, and it is made anew.
                CFileDescriptor second(::fcntl(fd.Get(), F_DUPFD_CLOEXEC, 0));
                std::error_code lockEc;
                std::optional<CFileLock> held =
                    second.IsOpen() ? CFileLock::Lock(second, false, lockEc) : std::nullopt;
                struct stat now {};
                if ((held || IsLockRefused(lockEc) || !second.IsOpen()) && ::fstat(fd.Get(), &now) == 0 &&
                    now.st_nlink > 0)
                    return CHistoryLock(file, text, std::move(fd), std::move(held), st.st_dev, st.st_ino);
                continue;
            }
            fd.Close();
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
            TakeOver(file, now, false, "which has ended", depth, takeClaim);
            continue;
        }
        const Clock::time_point at = Clock::now();
        if (now != seen) {
            seen = now;
            seenSince = at;
        } else if (state != RunState::Alive && at - seenSince >= waits.Unjudged) {
            TakeOver(file, now, true,
                     holder ? "a run this system cannot tell about, for longer than a history edit takes"
                            : "no run, for longer than a history edit takes",
                     depth, takeClaim);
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

fs::path CHistoryLock::ClaimOn(const fs::path& file) {
    const LockFileState now = Look(file);
    return now.What == LockFileState::Kind::Regular ? ClaimOf(file, now) : fs::path();
}

CHistoryLock::CHistoryLock(CHistoryLock&& other) noexcept
    : m_file(std::exchange(other.m_file, {})), m_text(std::move(other.m_text)), m_fd(std::move(other.m_fd)),
      m_held(std::move(other.m_held)), m_device(other.m_device), m_inode(other.m_inode) {}

CHistoryLock& CHistoryLock::operator=(CHistoryLock&& other) noexcept {
    if (this != &other) {
        Release();
        m_file = std::exchange(other.m_file, {});
        m_text = std::move(other.m_text);
        m_fd = std::move(other.m_fd);
        m_held = std::move(other.m_held);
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
    // A lock taken over meanwhile is its new holder's; this one's file may stand under the private name a
    // takeover by mistake moved it to, and is known there by the device and inode it keeps while it is open.
    if (Held())
        ::unlink(m_file.c_str());
    else if (!RemoveMovedAside())
        MAVO_LOG_WARN(m_file.string() << " was taken over while this run held it");
    m_file.clear();
    m_held.reset();
    m_fd.Close();
}

bool CHistoryLock::RemoveMovedAside() const {
    const std::string stem = "." + m_file.filename().string();
    const CFileDescriptor folder(::open(m_file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const std::optional<std::vector<std::string>> names =
        folder.IsOpen() ? NamesIn(folder.Get()) : std::nullopt;
    if (!names)
        return false;
    for (const std::string& name : *names) {
        struct stat st {};
        // Every rename into a private name is one that replaces nothing, to a name drawn afresh: the entry
        // found here stays this lock file until it is removed.
        if (IsOwnTempName(name) && name.starts_with(stem) &&
            ::fstatat(folder.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_dev == m_device &&
            st.st_ino == m_inode)
            return ::unlinkat(folder.Get(), name.c_str(), 0) == 0;
    }
    return false;
}
