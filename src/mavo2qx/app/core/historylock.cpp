#include "app/core/historylock.h"

#include "foundation/fileio.h"
#include "foundation/fileutil.h"
#include "foundation/log.h"
#include "foundation/runmark.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <functional>
#include <iterator>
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

// Whether a call on an open file failed because the file was removed meanwhile: on NFS a file that another
// machine removed gives ESTALE where a local one gives ENOENT, and that is the usual hand-over of a lock.
bool RemovedMeanwhile(int error) {
    return error == ENOENT || error == ESTALE;
}

// Whether an error of the lock file's making, opening or look may pass: an interrupted call, a process or a
// system short of descriptors or memory for a moment, an NFS file handle gone stale. It is tried again.
bool MayPass(const std::error_code& error) {
    constexpr int kPassing[] = {EINTR, EAGAIN, ESTALE, EMFILE, ENFILE, ENOMEM};
    return error.category() == std::generic_category() &&
           std::find(std::begin(kPassing), std::end(kPassing), error.value()) != std::end(kPassing);
}

// The one wait of a taking. A holder that runs is waited for as long as it holds the lock; what cannot be
// judged (an error that may pass, a flock that the file system refuses) is tried again, after a pause that
// grows, for Waits::Unjudged from the first time it was met, however long the wait for holders was before.
struct Wait {
    std::chrono::milliseconds unjudged;
    Clock::time_point since{}; // when the first error or refusal was met
    std::chrono::milliseconds pause{1};

    // After `error`, which `passes` or not: true when it is tried again, after a pause; false, with the
    // error in `ec`, when the taking gives up.
    bool Again(const std::error_code& error, bool passes, std::error_code& ec) {
        const Clock::time_point now = Clock::now();
        since = since == Clock::time_point() ? now : since;
        if (!passes || now - since >= unjudged) {
            ec = error;
            return false;
        }
        Pause();
        return true;
    }

    void Pause() {
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, kLongestPause);
    }
};

// The text of the open lock file `fd`, which its holder may be writing. An interrupted read is looked at
// again by the wait.
std::error_code ReadLockText(int fd, std::string& text) {
    text.resize(kLockTextMax);
    const ssize_t n = ::pread(fd, text.data(), text.size(), 0);
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return n < 0 ? LastError() : std::error_code();
}

// A lock file's text in one line, for the log.
std::string InOneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text.empty() ? std::string("nothing") : text;
}

// 16 hexadecimal digits of `bits`.
std::string Hex(std::uint64_t bits) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (int i = 0; i < 16; ++i, bits >>= 4)
        hex += kDigits[bits & 0xF];
    return hex;
}

// A token that tells one taking of the lock from every other, also of the same run.
std::string Token() {
    std::random_device random;
    return Hex((static_cast<std::uint64_t>(random()) << 32) | random());
}

// What a lock file says of the taking that holds it: this run, and the token of this one taking.
std::string TakingText() {
    return RunOwnerText(ThisRun()) + "lock=" + Token() + "\n";
}

// A file of the lock `file` beside it: ".<lock file>.<what>-<ending>" (see historylock.h).
fs::path CompanionOf(const fs::path& file, std::string_view what, const std::string& ending) {
    return file.parent_path() / ("." + file.filename().string() + "." + std::string(what) + "-" + ending);
}

// Opens the lock file that stands at `file` with `flags` (O_RDWR for a lock: one of NFS or CIFS needs write
// access); with O_CREAT it is made where it is missing. A folder, a FIFO, a device or a link is never opened:
// nothing of ours stands there. Closed, with `ec` clear, when nothing stands there, or it was removed or
// replaced while it was opened (it is looked at again); closed, with the reason in `ec`, when it cannot be
// opened or is no regular file.
CFileDescriptor OpenLockFile(const fs::path& file, int flags, std::error_code& ec) {
    ec.clear();
    constexpr int kOpen = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    CFileDescriptor fd((flags & O_CREAT) != 0 ? ::open(file.c_str(), flags | O_EXCL | kOpen, 0644) : -1);
    if (fd.IsOpen() || ((flags & O_CREAT) != 0 && errno != EEXIST)) {
        ec = fd.IsOpen() ? std::error_code() : LastError();
        return fd;
    }
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0) {
        if (errno != ENOENT)
            ec = LastError();
        return fd;
    }
    if (!S_ISREG(st.st_mode)) {
        ec = S_ISDIR(st.st_mode) ? std::make_error_code(std::errc::is_a_directory) : NotRegularFileError();
        return fd;
    }
    fd = CFileDescriptor(::open(file.c_str(), (flags & ~O_CREAT) | kOpen));
    struct stat opened {};
    if (!fd.IsOpen() || ::fstat(fd.Get(), &opened) != 0) {
        if (!RemovedMeanwhile(errno) && errno != ELOOP)
            ec = LastError();
        fd.Close();
    } else if (opened.st_dev != st.st_dev || opened.st_ino != st.st_ino) {
        fd.Close();
    }
    return fd;
}

} // namespace

std::optional<CHistoryLock> CHistoryLock::Take(const fs::path& file, const Waits& waits,
                                               std::error_code& ec) {
    const std::optional<LockKind> kind = waits.Kind ? waits.Kind : LockKindOf(file.parent_path(), ec);
    std::optional<CHistoryLock> lock;
    if (kind == LockKind::Kernel)
        lock = TakeKernelLock(file, waits, ec);
    else if (kind == LockKind::LockFile)
        lock = TakeLockFile(file, waits, 0, ec);
    if (!lock)
        MAVO_LOG_WARN(file.string() << ": " << ec.message() << "; the history's lock cannot be had");
    return lock;
}

std::optional<CHistoryLock> CHistoryLock::TakeKernelLock(const fs::path& file, const Waits& waits,
                                                         std::error_code& ec) {
    Wait wait{waits.Unjudged};
    for (;;) {
        std::error_code error;
        CFileDescriptor fd = OpenLockFile(file, O_RDWR | O_CREAT, error);
        std::optional<CFileLock> lock;
        std::string holder;
        const Clock::time_point asked = Clock::now();
        if (fd.IsOpen()) {
            lock = CFileLock::Lock(fd, false, error);
            if (!lock && error == std::errc::resource_unavailable_try_again) {
                (void)ReadLockText(fd.Get(), holder);
                lock = CFileLock::Lock(fd, true, error);
            }
        }
        if (!lock) {
            // Removed or replaced as it was opened: looked at again. Refused (a passing ENOLCK) where every
            // other run gets its flock: asked for again, while the lock file stays as it is, for another run
            // may have locked it meanwhile.
            if (error && !wait.Again(error, MayPass(error) || (fd.IsOpen() && IsLockRefused(error)), ec))
                return std::nullopt;
            continue;
        }
        if (const Clock::duration waited = Clock::now() - asked; waited >= waits.Tell)
            MAVO_LOG_WARN("Waited " << std::chrono::duration_cast<std::chrono::seconds>(waited).count()
                                    << " s for the history: " << file.string() << " was held by "
                                    << InOneLine(holder));
        // The holder this one waited for removed the file before it let go: the lock is had when the name
        // still leads to the file locked.
        const int locked = lock->Descriptor();
        struct stat opened {};
        struct stat named {};
        if (::fstat(locked, &opened) != 0 || (::lstat(file.c_str(), &named) != 0 && errno != ENOENT)) {
            error = LastError();
            if (!RemovedMeanwhile(error.value()) && !wait.Again(error, MayPass(error), ec))
                return std::nullopt;
            continue;
        }
        if (opened.st_nlink == 0 || named.st_dev != opened.st_dev || named.st_ino != opened.st_ino)
            continue;
        // Who holds it, for whoever looks; the lock holds whether this is written or not.
        if (::ftruncate(locked, 0) != 0 || !WriteAll(locked, TakingText()))
            MAVO_LOG_INFO(file.string()
                          << ": " << LastError().message() << "; the lock does not name its run");
        return CHistoryLock(file, CFileDescriptor(), std::move(lock), opened.st_dev, opened.st_ino);
    }
}

// ---- The lock file alone ----------------------------------------------------------------------------------
//
// Where flock keeps out only this machine's runs, the lock file is linked to its name (or made there with
// O_CREAT|O_EXCL), which only one process can do. Nothing lets go of it when its run is killed, so a waiter
// looks at it again after a pause and judges the run it names: one that has ended (or ran before the system's
// last boot) left it behind, and the waiter takes it over. Of the waiters that judged the same file, only the
// one that holds the claim on it (a lock file of the same kind, named after the very file judged) removes it,
// after it found the file still there: a run's lock made after the judged one was removed is never taken for
// it. A run this system cannot judge (on another machine, in another PID namespace) holds a lock for the time
// of one history edit: a lock file that stays the same for far longer than that is taken over too, and since
// its holder might let go and another lock be made at that moment, that file is moved aside first and removed
// only when it is the file judged; a live lock moved by mistake is put back, or, where yet another was made
// meanwhile, left there: its run finds its lock gone (Held), and the run that takes the lock after it has
// ended removes it.

namespace {

// What stands at a lock file's name.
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
    const CFileDescriptor fd = OpenLockFile(file, O_RDONLY, state.Error);
    struct stat st {};
    if (fd.IsOpen() && !state.Error) {
        state.Error = ::fstat(fd.Get(), &st) != 0 ? LastError() : ReadLockText(fd.Get(), state.Text);
        if (state.Error && RemovedMeanwhile(state.Error.value()))
            return {};
    }
    if (state.Error) {
        state.What = LockFileState::Kind::Other;
        state.Text.clear();
    } else if (fd.IsOpen()) {
        state = {LockFileState::Kind::Regular, st.st_dev, st.st_ino, std::move(state.Text), {}};
    }
    return state;
}

// The state of the run that a lock file names.
RunState StateOfHolder(const LockFileState& lock) {
    const std::optional<RunOwner> holder = ParseRunOwner(lock.Text);
    return holder ? StateOfRun(*holder) : RunState::Unknown;
}

bool HasEnded(RunState state) {
    return state == RunState::Ended || state == RunState::Earlier;
}

// How deep a takeover goes through claims: a claim whose waiter was killed holding it is taken over through
// a claim of its own; a takeover deeper than that moves the lock file aside and checks what it moved.
constexpr int kClaimDepth = 2;

// The claim on the lock file `judged`, its ending drawn from what the judged file is (device, inode and
// text, which holds the token of its taking), so that the waiters that judged the same file meet at the same
// claim, and a later lock file of the same name has a claim of its own.
fs::path ClaimOf(const fs::path& file, const LockFileState& judged) {
    // FNV-1a: every process of the program must draw the same name from the same file.
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c :
         std::to_string(judged.Device) + ":" + std::to_string(judged.Inode) + ":" + judged.Text)
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    return CompanionOf(file, "claim", Hex(hash));
}

// Moves the lock file `judged` aside and removes it there when it is the file judged. A lock made meanwhile,
// moved by mistake, is put back; where yet another was made meanwhile, it stays where it is, never removed
// here, for it is a live run's (see above).
bool MoveAsideAndRemove(const fs::path& file, const LockFileState& judged) {
    const fs::path aside = CompanionOf(file, "aside", Token());
    if (RenameNoReplace(file, aside))
        return false; // taken over by another waiter, or let go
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
        MAVO_LOG_WARN(file.string() << " was held by " << InOneLine(judged.Text) << ", " << why
                                    << "; taken over");
}

// Whether `name` is that of a lock file in the making: "...new-<ending>" (see MakeLockFile).
bool InTheMaking(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    return dot != std::string::npos && name.compare(dot + 1, 4, "new-") == 0;
}

// Removes the files of the lock `file` that takings whose runs have ended left beside it: claims and lock
// files moved aside (a run killed in between, a release that could not look at its file). A live run's
// stays, and so does one that this system cannot judge. Every lock file in the making goes, whoever made
// it: it matters to its maker only until it is linked, and a maker that finds it gone makes another
// (MakeLockFile), while one whose maker was killed before it wrote whose it is names no run.
void RemoveLeftOf(const fs::path& file) {
    const fs::path folder = file.parent_path();
    const std::string stem = file.filename().string() + ".";
    const CFileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const std::optional<std::vector<std::string>> names = dir.IsOpen() ? NamesIn(dir.Get()) : std::nullopt;
    for (const std::string& name : names.value_or(std::vector<std::string>{})) {
        // Claims on claims have a dot more before them.
        const std::size_t at = name.find_first_not_of('.');
        if (at == 0 || at == std::string::npos || name.compare(at, stem.size(), stem) != 0)
            continue;
        const LockFileState left = Look(folder / name);
        if (left.What == LockFileState::Kind::Regular &&
            (InTheMaking(name) || HasEnded(StateOfHolder(left))) && ::unlink((folder / name).c_str()) == 0)
            MAVO_LOG_INFO("Removed " << (folder / name).string() << ", left by " << InOneLine(left.Text));
    }
}

} // namespace

std::optional<CHistoryLock> CHistoryLock::MakeLockFile(const fs::path& file, std::error_code& ec) {
    ec.clear();
    const std::string text = TakingText();
    const auto failed = [&ec](int error) {
        ec.assign(error != 0 ? error : EIO, std::generic_category());
        return std::nullopt;
    };
    struct stat st {};
    // On NFS the text reaches the server, where other machines read it, when it is synced.
    const auto written = [&text, &st](int fd) {
        return WriteAll(fd, text) && ::fsync(fd) == 0 && ::fstat(fd, &st) == 0;
    };
    // Written whole under a name of its own and linked to the lock file's name, which only one process can
    // do: a run that reads the lock file finds it naming its holder, never empty nor half written.
    const fs::path temp = CompanionOf(file, "new", Token());
    CFileDescriptor fd(
        ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0644));
    if (!fd.IsOpen())
        return failed(errno);
    if (!written(fd.Get())) {
        const int error = errno;
        ::unlink(temp.c_str());
        return failed(error);
    }
    const int error = ::link(temp.c_str(), file.c_str()) == 0 ? 0 : errno;
    struct stat now {};
    // A link whose reply was lost (NFS) was made all the same: the file has its second name.
    if (error != 0 && (::fstat(fd.Get(), &now) != 0 || now.st_nlink != 2)) {
        ::unlink(temp.c_str());
        // A lock file stands at the name, or the file in the making was removed meanwhile by a taking that
        // cleared what takings left (RemoveLeftOf): looked at again.
        if (error == EEXIST || RemovedMeanwhile(error))
            return std::nullopt;
        if (error != EPERM && error != EOPNOTSUPP && error != ENOSYS)
            return failed(error);
        // A file system without hard links (CIFS without its Unix extensions): the lock file is made with
        // O_EXCL, and written at once.
        fd = CFileDescriptor(
            ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0644));
        if (!fd.IsOpen())
            return errno == EEXIST ? std::nullopt : failed(errno);
        if (!written(fd.Get())) {
            const int failure = errno;
            fd.Close();
            ::unlink(file.c_str());
            return failed(failure);
        }
        return CHistoryLock(file, std::move(fd), std::nullopt, st.st_dev, st.st_ino);
    }
    ::unlink(temp.c_str());
    return CHistoryLock(file, std::move(fd), std::nullopt, st.st_dev, st.st_ino);
}

std::optional<CHistoryLock> CHistoryLock::TakeLockFile(const fs::path& file, const Waits& waits, int depth,
                                                       std::error_code& ec) {
    const auto takeClaim = [&waits, depth](const fs::path& claim) {
        std::error_code claimEc;
        return TakeLockFile(claim, waits, depth + 1, claimEc);
    };
    Wait wait{waits.Unjudged};
    const Clock::time_point begun = Clock::now();
    bool told = false;
    LockFileState seen;
    Clock::time_point seenSince = begun;
    // A lock file is made only where the last look found none: a waiter for a holder only looks.
    bool gone = true;
    for (;;) {
        std::error_code error;
        if (gone) {
            if (std::optional<CHistoryLock> made = MakeLockFile(file, error)) {
                if (depth == 0)
                    RemoveLeftOf(file);
                return made;
            }
        }
        const LockFileState now = error ? LockFileState{} : Look(file);
        if (error || now.What == LockFileState::Kind::Other) {
            // A making that failed is made again, a look that failed looked at again.
            error = error ? error : now.Error;
            if (!wait.Again(error, MayPass(error), ec))
                return std::nullopt;
            continue;
        }
        gone = now.What == LockFileState::Kind::Missing;
        if (gone)
            continue; // let go meanwhile
        const RunState state = StateOfHolder(now);
        if (HasEnded(state)) {
            TakeOver(file, now, false, "which has ended", depth, takeClaim);
            continue;
        }
        const Clock::time_point at = Clock::now();
        if (now != seen) {
            seen = now;
            seenSince = at;
        } else if (state == RunState::Unknown && at - seenSince >= waits.Unjudged) {
            // Only a holder that this system cannot tell about at all: one of this system whose process
            // could not be looked at this time is not judged, and is looked at again.
            TakeOver(file, now, true,
                     ParseRunOwner(now.Text)
                         ? "a run this system cannot tell about, for longer than a history edit takes"
                         : "no run, for longer than a history edit takes",
                     depth, takeClaim);
            continue;
        }
        if (!told && at - begun >= waits.Tell) {
            MAVO_LOG_WARN("Waiting for the history: " << file.string() << " is held by "
                                                      << InOneLine(now.Text));
            told = true;
        }
        wait.Pause();
    }
}

fs::path CHistoryLock::ClaimOn(const fs::path& file) {
    const LockFileState now = Look(file);
    return now.What == LockFileState::Kind::Regular ? ClaimOf(file, now) : fs::path();
}

// ---- Letting go -------------------------------------------------------------------------------------------

CHistoryLock::CHistoryLock(CHistoryLock&& other) noexcept
    : m_file(std::exchange(other.m_file, {})), m_fd(std::move(other.m_fd)), m_lock(std::move(other.m_lock)),
      m_device(other.m_device), m_inode(other.m_inode) {}

CHistoryLock& CHistoryLock::operator=(CHistoryLock&& other) noexcept {
    if (this != &other) {
        Release();
        m_file = std::exchange(other.m_file, {});
        m_fd = std::move(other.m_fd);
        m_lock = std::move(other.m_lock);
        m_device = other.m_device;
        m_inode = other.m_inode;
    }
    return *this;
}

CHistoryLock::~CHistoryLock() {
    Release();
}

CHistoryLock::Holding CHistoryLock::Held(std::error_code& ec) const {
    ec.clear();
    if (m_file.empty())
        return Holding::No;
    struct stat st {};
    if (::lstat(m_file.c_str(), &st) != 0) {
        if (RemovedMeanwhile(errno))
            return Holding::No;
        ec = LastError();
        return Holding::CannotTell;
    }
    return st.st_dev == m_device && st.st_ino == m_inode ? Holding::Yes : Holding::No;
}

void CHistoryLock::Release() noexcept {
    if (m_file.empty())
        return;
    // Removed while the lock is still held: a waiter that locks the file after this finds it gone. A lock
    // taken over meanwhile is its new holder's; one this run's file was moved aside for, or that cannot be
    // looked at, is removed by a later taking (see above).
    std::error_code ec;
    if (Held(ec) == Holding::Yes)
        ::unlink(m_file.c_str());
    m_file.clear();
    m_lock.reset();
    m_fd.Close();
}
