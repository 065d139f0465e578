// The history's lock where the file system refuses locks: the lock file alone, made with O_CREAT|O_EXCL,
// which only one process can do. The file names the run that made it (RunOwnerText) and a token of this one
// taking; the run removes it when it lets go. Nothing lets go of it when its run is killed, so a waiter
// looks at it again after a pause and judges the run it names: one that has ended (or ran before the
// system's last boot) left it behind, and the waiter takes it over. Of the waiters that judged the same file,
// only the one that holds the claim on it (a lock file of the same kind, named after the very file judged)
// removes it, after it found the file still there: a run's lock made after the judged one was removed is
// never taken for it. A run this system cannot judge (on another machine, in another PID namespace) holds a
// lock for the time of one history edit: a lock file that stays the same for far longer than that is taken
// over too, and since its holder might let go and another lock be made at that moment, that file is renamed
// to a private name first and removed only when it is the file judged; a live lock moved by mistake is put
// back, or, where yet another was made meanwhile, left there for its holder, which keeps its lock file open
// and so knows it by device and inode, to remove when it lets go.
#include "app/core/historylock.h"
#include "foundation/fileio.h"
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
#include <thread>
#include <unistd.h>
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
    enum class Kind {
        Missing,
        Regular,
        Other // no regular file, or one that cannot be read: nothing tells whose it is
    };
    Kind What = Kind::Missing;
    dev_t Device = 0;
    ino_t Inode = 0;
    std::string Text;
    std::error_code Error; // why an Other cannot serve

    bool operator==(const LockFileState&) const = default;
};

LockFileState Look(const fs::path& file) {
    LockFileState state;
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0) {
        if (errno != ENOENT) {
            state.What = LockFileState::Kind::Other;
            state.Error = LastError();
        }
        return state;
    }
    // A FIFO, a device or a link is never opened: nothing of ours stands there.
    if (!S_ISREG(st.st_mode)) {
        state.What = LockFileState::Kind::Other;
        state.Error =
            S_ISDIR(st.st_mode) ? std::make_error_code(std::errc::is_a_directory) : NotRegularFileError();
        return state;
    }
    const CFileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat opened {};
    if (!fd.IsOpen() || ::fstat(fd.Get(), &opened) != 0) {
        // Gone, or replaced by a link, since it was looked at: looked at again.
        if (errno == ENOENT || errno == ELOOP)
            return state;
        state.What = LockFileState::Kind::Other;
        state.Error = LastError();
        return state;
    }
    if (opened.st_dev != st.st_dev || opened.st_ino != st.st_ino || !S_ISREG(opened.st_mode))
        return state;
    state.Text.resize(kLockTextMax);
    ssize_t n = -1;
    do {
        n = ::pread(fd.Get(), state.Text.data(), state.Text.size(), 0);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        state.What = LockFileState::Kind::Other;
        state.Error = LastError();
        state.Text.clear();
        return state;
    }
    state.What = LockFileState::Kind::Regular;
    state.Device = opened.st_dev;
    state.Inode = opened.st_ino;
    state.Text.resize(static_cast<std::size_t>(n));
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

// How deep a takeover goes through claims: a claim whose waiter was killed holding it is taken over through
// a claim of its own; a takeover deeper than that moves the lock file aside and checks what it moved.
constexpr int kClaimDepth = 2;

// The claim on the lock file `judged`: ".<lock file>.claim.mavo2qx-xxxxxx", the ending drawn from what the
// judged file is (device, inode and text, which holds the token of its taking), so that the waiters that
// judged the same file meet at the same claim, and a later lock file of the same name has a claim of its own.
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
// (Held) and takes the lock again, and it removes this one when it lets go.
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
void TakeOver(const fs::path& file, const LockFileState& judged, std::string_view holder, bool holderMayLive,
              std::string_view why, int depth,
              const std::function<std::optional<CHistoryLock>(const fs::path&)>& takeClaim) {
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
        MAVO_LOG_WARN(file.string() << " was held by " << holder << ", " << why << "; taken over");
}

} // namespace

namespace {

// The line of a lock file that the file alone holds.
constexpr std::string_view kHeldAlone = "held=alone\n";

} // namespace

std::string CHistoryLock::TakingText(bool alone) {
    return RunOwnerText(ThisRun()) + "lock=" + Token() + "\n" + (alone ? std::string(kHeldAlone) : "");
}

bool CHistoryLock::HeldAlone(std::string_view text) {
    return text.starts_with(kHeldAlone) ||
           text.find("\n" + std::string(kHeldAlone)) != std::string_view::npos;
}

std::string CHistoryLock::InOneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text.empty() ? std::string("nothing") : text;
}

std::optional<CHistoryLock> CHistoryLock::MakeLockFile(const fs::path& file, std::error_code& ec) {
    ec.clear();
    const std::string text = TakingText(true);
    const auto failed = [&ec](int error) {
        ec.assign(error != 0 ? error : EIO, std::generic_category());
        return std::nullopt;
    };
    // Written whole under a name of its own and linked to the lock file's name, which only one process can
    // do: a run that reads the lock file finds it naming its holder and saying that it holds it alone, never
    // empty (a run that got its flock would take an empty one for the lock file of a run killed at once).
    // A sweep of another run may take the file under its own name for a killed run's before it is linked
    // (nothing holds it): it is made again.
    for (int attempt = 0;; ++attempt) {
        std::string temp;
        CFileDescriptor fd(CreateOwnTempFile(file.parent_path(), file.filename().string() + ".new", temp));
        if (!fd.IsOpen())
            return failed(errno);
        struct stat st {};
        // On NFS the text reaches the server, where other machines read it, when it is synced.
        if (!WriteAll(fd.Get(), text) || ::fsync(fd.Get()) != 0 || ::fstat(fd.Get(), &st) != 0) {
            const int error = errno;
            ::unlink(temp.c_str());
            return failed(error);
        }
        if (::link(temp.c_str(), file.c_str()) != 0) {
            const int error = errno;
            struct stat now {};
            // A link whose reply was lost (NFS) was made all the same: the file has its second name.
            const bool linked = ::fstat(fd.Get(), &now) == 0 && now.st_nlink == 2;
            if (!linked && (error == EPERM || error == EOPNOTSUPP || error == ENOSYS)) {
                // A file system without hard links (CIFS without its Unix extensions): the lock file is made
                // with O_EXCL, and written at once.
                ::unlink(temp.c_str());
                fd = CFileDescriptor(::open(
                    file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0644));
                if (!fd.IsOpen())
                    return errno == EEXIST ? std::nullopt : failed(errno);
                if (!WriteAll(fd.Get(), text) || ::fsync(fd.Get()) != 0 || ::fstat(fd.Get(), &st) != 0) {
                    const int failure = errno;
                    fd.Close();
                    ::unlink(file.c_str());
                    return failed(failure);
                }
                return CHistoryLock(file, std::move(fd), std::nullopt, st.st_dev, st.st_ino);
            }
            if (!linked && error == ENOENT && attempt < 10)
                continue;
            if (!linked) {
                ::unlink(temp.c_str());
                return error == EEXIST ? std::nullopt : failed(error);
            }
        }
        ::unlink(temp.c_str());
        return CHistoryLock(file, std::move(fd), std::nullopt, st.st_dev, st.st_ino);
    }
}

std::optional<CHistoryLock> CHistoryLock::TakeLockFile(const fs::path& file, const Waits& waits, int depth,
                                                       std::error_code& ec) {
    const auto takeClaim = [&waits, depth](const fs::path& claim) {
        std::error_code claimEc;
        return TakeLockFile(claim, waits, depth + 1, claimEc);
    };
    const Clock::time_point begun = Clock::now();
    bool told = false;
    LockFileState seen;
    Clock::time_point seenSince = begun;
    std::chrono::milliseconds pause{1};
    for (;;) {
        if (std::optional<CHistoryLock> made = MakeLockFile(file, ec); made || ec)
            return made;
        const LockFileState now = Look(file);
        if (now.What == LockFileState::Kind::Missing)
            continue; // let go meanwhile
        if (now.What == LockFileState::Kind::Other) {
            ec = now.Error;
            return std::nullopt;
        }
        const std::optional<RunOwner> holder = ParseRunOwner(now.Text);
        const RunState state = holder ? StateOfRun(*holder) : RunState::Unknown;
        if (state == RunState::Ended || state == RunState::Earlier) {
            // A file that a flock held, left by a run that has ended, may be taken at any moment by a run
            // that gets its flock, which keeps it as its own lock: it is checked after it was moved aside.
            TakeOver(file, now, InOneLine(now.Text), !HeldAlone(now.Text), "which has ended", depth,
                     takeClaim);
            continue;
        }
        const Clock::time_point at = Clock::now();
        if (now != seen) {
            seen = now;
            seenSince = at;
        } else if (state == RunState::Unknown && at - seenSince >= waits.Unjudged) {
            // Only a holder that this system cannot tell about at all: one of this system whose process
            // could not be looked at this time is not judged, and is looked at again.
            TakeOver(file, now, InOneLine(now.Text), true,
                     holder ? "a run this system cannot tell about, for longer than a history edit takes"
                            : "no run, for longer than a history edit takes",
                     depth, takeClaim);
            continue;
        }
        if (!told && at - begun >= waits.Tell) {
            MAVO_LOG_WARN("Waiting for the history: " << file.string() << " is held by "
                                                      << InOneLine(now.Text));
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
