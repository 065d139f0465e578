#include "foundation/runmark.h"

#include "foundation/fileio.h"
#include "foundation/fileutil.h"
#include "foundation/log.h"
#include "foundation/owntemp.h"

#include <algorithm>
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

// What /proc says of a process of this system: whether it runs, and since when (field 22 of
// /proc/<pid>/stat). Only "no such process" means it ended; a read that fails (EMFILE, EACCES, EIO, ENOMEM)
// or a text that is not whole tells nothing about it. A process that has ended but is not yet reaped by its
// parent (a zombie, state Z, or X while it is taken away) runs no more: it holds no file and no lock, and
// may stay so for as long as its parent lives.
struct ProcessLook {
    enum class State { Running, Ended, Unread } What = State::Unread;
    std::uint64_t Start = 0; // when it started, for a running one
    std::error_code Error{}; // why it could not be read, for an unread one
};

ProcessLook LookAtProcess(long pid) {
    using State = ProcessLook::State;
    std::string stat;
    if (const std::error_code ec = ReadSystemFile("/proc/" + std::to_string(pid) + "/stat", stat, 4096))
        return ec == std::errc::no_such_file_or_directory || ec == std::errc::no_such_process
                   ? ProcessLook{State::Ended}
                   : ProcessLook{State::Unread, 0, ec};
    const ProcessLook unreadable{State::Unread, 0, std::make_error_code(std::errc::illegal_byte_sequence)};
    // The command name, in parentheses, may hold spaces and parentheses of its own.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return unreadable;
    std::string_view rest = std::string_view(stat).substr(close + 1);
    rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
    if (rest.empty())
        return unreadable;
    if (rest.front() == 'Z' || rest.front() == 'X' || rest.front() == 'x')
        return ProcessLook{State::Ended};
    // After the name: field 3 (the state) ... field 22 (the start time).
    for (int field = 3; field < 22; ++field) {
        const std::size_t from = rest.find_first_not_of(' ');
        if (from == std::string_view::npos)
            return unreadable;
        rest.remove_prefix(from);
        rest.remove_prefix(std::min(rest.find(' '), rest.size()));
    }
    rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
    std::uint64_t start = 0;
    if (std::from_chars(rest.data(), rest.data() + rest.size(), start).ec != std::errc())
        return unreadable;
    return ProcessLook{State::Running, start};
}

// The machine's identity: its machine id, which stays with the installation whatever its host name; the
// host name only where there is none (a container without one), marked so that the two never match.
std::string MachineIdentity(const std::string& host) {
    std::string id;
    if (!ReadSystemFile("/etc/machine-id", id, 256)) {
        id = FirstLine(id);
        if (id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string::npos)
            return "id:" + id;
    }
    return host.empty() ? std::string() : "host:" + host;
}

RunOwner ReadThisRun() {
    RunOwner run;
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) == 0)
        run.Host = host;
    run.Machine = MachineIdentity(run.Host);
    std::string boot;
    if (!ReadSystemFile("/proc/sys/kernel/random/boot_id", boot, 256))
        run.Boot = FirstLine(boot);
    // A process number means something only in its PID namespace (a container, a sandbox has its own).
    struct stat ns {};
    if (::stat("/proc/self/ns/pid", &ns) == 0)
        run.PidNamespace = static_cast<std::uint64_t>(ns.st_ino);
    run.Pid = static_cast<long>(::getpid());
    // Without its start the run's marks name none, and other runs judge them by the one fact left, whether a
    // process of that number runs: never ended while this run lives. A start of 0 instead would read as
    // another process of the number, and the run as ended.
    const ProcessLook self = LookAtProcess(run.Pid);
    if (self.What == ProcessLook::State::Running)
        run.Start = self.Start;
    else
        MAVO_LOG_WARN("/proc/" << run.Pid << "/stat: " << self.Error.message()
                               << "; this run's marks do not say when it started");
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

std::function<void(const fs::path&, MarkStep)>& MarkingHook() {
    static std::function<void(const fs::path&, MarkStep)> hook;
    return hook;
}

void CallMarkingHook(const fs::path& folder, MarkStep step) {
    if (MarkingHook())
        MarkingHook()(folder, step);
}

std::string MarkText(const std::string& folderName, const struct stat& folder) {
    return std::string(kMarkTitle) + RunOwnerText(ThisRun()) + "folder=" + folderName +
           "\ndevice=" + std::to_string(static_cast<std::uint64_t>(folder.st_dev)) +
           "\ninode=" + std::to_string(static_cast<std::uint64_t>(folder.st_ino)) + "\n";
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
    return "host=" + owner.Host + "\nmachine=" + owner.Machine + "\nboot=" + owner.Boot +
           "\npidns=" + std::to_string(owner.PidNamespace) + "\npid=" + std::to_string(owner.Pid) +
           "\nstart=" + (owner.Start ? std::to_string(*owner.Start) : std::string()) + "\n";
}

std::optional<RunOwner> ParseRunOwner(std::string_view text) {
    const std::optional<std::string_view> host = Value(text, "host");
    const std::optional<std::string_view> boot = Value(text, "boot");
    const std::optional<long> pid = NumberValue<long>(text, "pid");
    // An empty start: the run could not read its own.
    const std::optional<std::string_view> startText = Value(text, "start");
    const std::optional<std::uint64_t> start = NumberValue<std::uint64_t>(text, "start");
    if (!host || !boot || !pid || !startText || (!start && !startText->empty()) || *pid <= 0)
        return std::nullopt;
    RunOwner owner{std::string(*host),
                   std::string(Value(text, "machine").value_or("")),
                   std::string(*boot),
                   NumberValue<std::uint64_t>(text, "pidns").value_or(0),
                   *pid,
                   start};
    return owner;
}

RunState StateOfRun(const RunOwner& owner) {
    const RunOwner self = ThisRun();
    // A run that does not say which machine it ran on may have run on any (so did every run of the program
    // before the machine was recorded); one that does not say which boot it ran in may be running now.
    if (self.Boot.empty() || self.Machine.empty() || owner.Machine.empty() || owner.Boot.empty() ||
        owner.Machine != self.Machine)
        return RunState::Unknown;
    if (owner.Boot != self.Boot)
        return RunState::Earlier;
    if (self.PidNamespace == 0 || owner.PidNamespace != self.PidNamespace)
        return RunState::Unknown;
    if (owner.Pid == self.Pid && owner.Start == self.Start)
        return RunState::Alive;
    const ProcessLook process = LookAtProcess(owner.Pid);
    switch (process.What) {
    case ProcessLook::State::Ended:
        return RunState::Ended;
    case ProcessLook::State::Unread:
        return RunState::Unread;
    case ProcessLook::State::Running:
        break;
    }
    // A process of that number that started at another time is another process. A run that names no start
    // cannot be told from a later process of its number.
    if (!owner.Start)
        return RunState::Unknown;
    return process.Start == *owner.Start ? RunState::Alive : RunState::Ended;
}

std::optional<RunMarkText> ParseRunMark(std::string_view text) {
    if (text.substr(0, kMarkTitle.size()) != kMarkTitle)
        return std::nullopt;
    std::optional<RunOwner> owner = ParseRunOwner(text);
    const std::optional<std::string_view> folder = Value(text, "folder");
    const std::optional<std::uint64_t> device = NumberValue<std::uint64_t>(text, "device");
    const std::optional<std::uint64_t> inode = NumberValue<std::uint64_t>(text, "inode");
    if (!owner || !folder || folder->empty() || !device || !inode)
        return std::nullopt;
    return RunMarkText{std::move(*owner), std::string(*folder), *device, *inode};
}

bool IsRunMarkInTheMaking(std::string_view name) {
    return IsOwnTempName(name) && name.substr(0, name.size() - kOwnTempOverhead) == kRunMarkName;
}

std::optional<CRunMark> CRunMark::Place(const fs::path& folder, std::error_code& ec) {
    ec.clear();
    const auto failed = [&ec](int error) {
        ec.assign(error, std::generic_category());
        return std::nullopt;
    };
    const CFileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!dir.IsOpen() || ::fstat(dir.Get(), &st) != 0)
        return failed(errno);
    // What the mark says is made before its file: memory that runs out leaves no mark in the making.
    const std::string text = MarkText(folder.filename().string(), st);
    const std::string name(kRunMarkName);
    std::string temp;
    CFileDescriptor fd;
    CallMarkingHook(folder, MarkStep::Create);
    for (int attempt = 0; attempt < 100 && !fd.IsOpen(); ++attempt) {
        temp = OwnTempName(kRunMarkName);
        fd = CFileDescriptor(::openat(dir.Get(), temp.c_str(),
                                      O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600));
        if (!fd.IsOpen() && errno != EEXIST)
            return failed(errno);
    }
    if (!fd.IsOpen())
        return failed(EEXIST);
    // The mark in the making is removed again on every way out until it has its name, whatever ends the
    // marking (memory that runs out for the log line below included).
    struct InTheMaking {
        int dir;
        const std::string& temp;
        bool named = false;
        ~InTheMaking() {
            if (!named)
                ::unlinkat(dir, temp.c_str(), 0);
        }
    } making{dir.Get(), temp};
    // Locked before it says whose it is: a mark that names its run is held for as long as the run lives.
    // Waited for: a sweep of another run that found the folder with nothing but this file in it holds the
    // lock only while it removes both.
    CallMarkingHook(folder, MarkStep::Lock);
    std::error_code lockEc;
    std::optional<CFileLock> lock = CFileLock::Lock(fd, true, lockEc);
    if (!lock && !IsLockRefused(lockEc))
        return failed(lockEc.value());
    if (!lock)
        MAVO_LOG_INFO((folder / kRunMarkName).string()
                      << ": " << lockEc.message() << "; the folder is marked without a lock");
    const int out = lock ? lock->Descriptor() : fd.Get();
    struct stat made {};
    if (::fstat(out, &made) != 0)
        return failed(errno);
    if (made.st_nlink == 0) // that sweep took it, and the folder with it
        return failed(ENOENT);
    if (!WriteAll(out, text))
        return failed(errno);
    // Under its name only once it is whole.
    if (const std::error_code renamed = RenameNoReplaceAt(dir.Get(), temp.c_str(), dir.Get(), name.c_str()))
        return failed(renamed.value());
    making.named = true;
    // A sweep may have taken the folder while it was still unmarked, and a folder of that name been made
    // since: the mark then marks nothing, and the caller makes another folder.
    struct stat there {};
    if (::lstat(folder.c_str(), &there) != 0 || there.st_dev != st.st_dev || there.st_ino != st.st_ino) {
        ::unlinkat(dir.Get(), name.c_str(), 0);
        return failed(ENOENT);
    }
    return CRunMark(std::move(lock), st.st_dev, st.st_ino);
}

void SetMarkingHook(std::function<void(const fs::path&, MarkStep)> hook) {
    MarkingHook() = std::move(hook);
}
