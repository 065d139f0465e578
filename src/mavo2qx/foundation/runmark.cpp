#include "foundation/runmark.h"

#include "foundation/fileio.h"
#include "foundation/log.h"

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The first line of a mark: a file that does not begin with it is nobody's mark.
constexpr std::string_view kMarkTitle = "mavo2qx run mark\n";

std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// When process `pid` of this system started (field 22 of /proc/<pid>/stat); nullopt when it is not running
// (or /proc cannot tell).
std::optional<std::uint64_t> ProcessStart(long pid) {
    std::string stat;
    if (ReadFileBytes("/proc/" + std::to_string(pid) + "/stat", stat, 4096))
        return std::nullopt;
    // The command name, in parentheses, may hold spaces and parentheses of its own.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    std::string_view rest = std::string_view(stat).substr(close + 1);
    // After the name: field 3 (the state) ... field 22 (the start time).
    for (int field = 3; field < 22; ++field) {
        const std::size_t from = rest.find_first_not_of(' ');
        if (from == std::string_view::npos)
            return std::nullopt;
        rest.remove_prefix(from);
        rest.remove_prefix(std::min(rest.find(' '), rest.size()));
    }
    rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
    std::uint64_t start = 0;
    if (std::from_chars(rest.data(), rest.data() + rest.size(), start).ec != std::errc())
        return std::nullopt;
    return start;
}

RunOwner ReadThisRun() {
    RunOwner run;
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) == 0)
        run.Host = host;
    std::string boot;
    if (!ReadFileBytes("/proc/sys/kernel/random/boot_id", boot, 256))
        run.Boot = FirstLine(boot);
    run.Pid = static_cast<long>(::getpid());
    run.Start = ProcessStart(run.Pid).value_or(0);
    return run;
}

// The value of `key` in a text of "key=value" lines.
std::optional<std::string_view> Value(std::string_view text, std::string_view key) {
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(at, end - at);
        if (line.size() > key.size() && line.substr(0, key.size()) == key && line[key.size()] == '=')
            return line.substr(key.size() + 1);
        at = end + 1;
    }
    return std::nullopt;
}

template <typename Number>
std::optional<Number> NumberValue(std::string_view text, std::string_view key) {
    const std::optional<std::string_view> value = Value(text, key);
    Number number{};
    if (!value || value->empty() ||
        std::from_chars(value->data(), value->data() + value->size(), number).ec != std::errc())
        return std::nullopt;
    return number;
}

std::string MarkText(const fs::path& folder, ino_t inode) {
    return std::string(kMarkTitle) + RunOwnerText(ThisRun()) + "folder=" + folder.filename().string() +
           "\ninode=" + std::to_string(inode) + "\n";
}

bool WriteAll(int fd, std::string_view bytes) {
    for (off_t at = 0; !bytes.empty();) {
        const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
        at += n;
    }
    return true;
}

} // namespace

RunOwner ThisRun() {
    // Read again in a child made by fork, which is a run of its own.
    static std::mutex mutex;
    static RunOwner run;
    const std::lock_guard<std::mutex> guard(mutex);
    if (run.Pid != static_cast<long>(::getpid()))
        run = ReadThisRun();
    return run;
}

std::string RunOwnerText(const RunOwner& owner) {
    return "host=" + owner.Host + "\nboot=" + owner.Boot + "\npid=" + std::to_string(owner.Pid) +
           "\nstart=" + std::to_string(owner.Start) + "\n";
}

std::optional<RunOwner> ParseRunOwner(std::string_view text) {
    const std::optional<std::string_view> host = Value(text, "host");
    const std::optional<std::string_view> boot = Value(text, "boot");
    const std::optional<long> pid = NumberValue<long>(text, "pid");
    const std::optional<std::uint64_t> start = NumberValue<std::uint64_t>(text, "start");
    if (!host || !boot || !pid || !start || *pid <= 0)
        return std::nullopt;
    return RunOwner{std::string(*host), std::string(*boot), *pid, *start};
}

RunState StateOfRun(const RunOwner& owner) {
    const RunOwner self = ThisRun();
    if (self.Boot.empty() || owner.Host != self.Host)
        return RunState::Unknown;
    if (owner.Boot != self.Boot)
        return RunState::Earlier;
    if (owner.Pid == self.Pid && owner.Start == self.Start)
        return RunState::Alive;
    const std::optional<std::uint64_t> start = ProcessStart(owner.Pid);
    // A process of that number that started at another time is another process.
    return start && *start == owner.Start ? RunState::Alive : RunState::Ended;
}

std::optional<CRunMark> CRunMark::Place(const fs::path& folder, std::error_code& ec) {
    ec.clear();
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0) {
        ec.assign(errno, std::generic_category());
        return std::nullopt;
    }
    fs::path file = folder / kRunMarkName;
    CFileDescriptor fd(
        ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600));
    if (!fd.IsOpen()) {
        ec.assign(errno, std::generic_category());
        return std::nullopt;
    }
    // Locked before it says whose it is: a mark that names its run is held for as long as the run lives.
    std::error_code lockEc;
    std::optional<CFileLock> lock = CFileLock::Lock(fd, true, lockEc);
    if (!lock)
        MAVO_LOG_INFO(file.string() << ": " << lockEc.message() << "; the folder is marked without a lock");
    const int out = lock ? lock->Descriptor() : fd.Get();
    if (!WriteAll(out, MarkText(folder, st.st_ino))) {
        ec.assign(errno, std::generic_category());
        ::unlink(file.c_str());
        return std::nullopt;
    }
    return CRunMark(std::move(file), std::move(lock), st.st_dev, st.st_ino);
}

bool CRunMark::Marks(const fs::path& folder) const {
    struct stat st {};
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_dev == m_device &&
           st.st_ino == m_inode;
}

void CRunMark::Remove() {
    if (m_file.empty())
        return;
    ::unlink(m_file.c_str());
    m_file.clear();
}

bool RemoveLeftoverFolder(const fs::path& folder) {
    const uid_t user = ::geteuid();
    struct stat dir {};
    if (::lstat(folder.c_str(), &dir) != 0 || !S_ISDIR(dir.st_mode) || dir.st_uid != user)
        return false;
    const fs::path file = folder / kRunMarkName;
    // For writing: a lock of NFS or CIFS needs it. O_NONBLOCK: whatever is there is never waited on.
    CFileDescriptor fd(::open(file.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat st {};
    if (!fd.IsOpen() || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != user ||
        st.st_size > 4096)
        return false;
    std::string text(static_cast<std::size_t>(st.st_size), '\0');
    if (::pread(fd.Get(), text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()) ||
        text.rfind(kMarkTitle, 0) != 0)
        return false;
    // A copy of a marked folder, or a marked folder under another name, is not the folder that was marked.
    const std::optional<RunOwner> owner = ParseRunOwner(text);
    if (!owner || Value(text, "folder") != folder.filename().string() ||
        NumberValue<std::uint64_t>(text, "inode") != static_cast<std::uint64_t>(dir.st_ino))
        return false;
    const RunState state = StateOfRun(*owner);
    if (state != RunState::Ended && state != RunState::Earlier)
        return false;
    std::error_code ec;
    const std::optional<CFileLock> lock = CFileLock::Lock(fd, false, ec);
    // Held: its run is alive (a process that inherited it, say). Without locks, a run of the same host name
    // before the last boot may be one of another system of that name.
    if (!lock && !(IsLockRefused(ec) && state == RunState::Ended))
        return false;
    fs::remove_all(folder, ec);
    if (ec) {
        MAVO_LOG_WARN("Removing " << folder.string() << " failed: " << ec.message());
        return false;
    }
    MAVO_LOG_INFO("Removed " << folder.string() << ", left by a run of the program that has ended");
    return true;
}
