#include "app/core/newprojectdir.h"

#include "foundation/fileutil.h"
#include "foundation/log.h"

#include <cerrno>
#include <chrono>
#include <random>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A hidden folder that nobody holds and that has not changed for this long is left from a conversion that
// was killed: one being made is locked within microseconds of its creation.
constexpr auto kStaleAfter = std::chrono::minutes(1);

constexpr std::size_t kRandomLength = kNewProjectWorkOverhead - 12;

// Creates a folder named `prefix` and a random ending, with the mode a new folder gets (0777 less the
// umask, which the system applies).
std::optional<fs::path> CreateUniqueFolder(const fs::path& parent, const std::string& prefix,
                                           std::error_code& ec) {
    static constexpr char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = prefix;
        std::uint64_t bits = (static_cast<std::uint64_t>(random()) << 32) | random();
        for (std::size_t i = 0; i < kRandomLength; ++i, bits /= sizeof kDigits - 1)
            name += kDigits[bits % (sizeof kDigits - 1)];
        const fs::path folder = parent / name;
        if (::mkdir(folder.c_str(), 0777) == 0)
            return folder;
        if (errno != EEXIST) {
            ec.assign(errno, std::generic_category());
            return std::nullopt;
        }
    }
    ec = std::make_error_code(std::errc::file_exists);
    return std::nullopt;
}

// Removes the hidden folders of `prefix` that were left by conversions killed before they finished.
void RemoveLeftovers(const fs::path& parent, const std::string& prefix) {
    std::vector<fs::path> stale;
    std::error_code ec;
    for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() != prefix.size() + kRandomLength || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        std::error_code entryEc;
        // A link is never followed: only a real folder of that name can be one of ours.
        if (!it->is_directory(entryEc) || it->is_symlink(entryEc))
            continue;
        const auto changed = fs::last_write_time(it->path(), entryEc);
        if (entryEc || fs::file_time_type::clock::now() - changed < kStaleAfter)
            continue;
        stale.push_back(it->path());
    }
    for (const fs::path& folder : stale) {
        // Held by a process that is still converting into it: not ours to remove.
        const std::optional<CFileLock> held = CFileLock::TryLockFolder(folder, ec);
        if (!held)
            continue;
        fs::remove_all(folder, ec);
        if (ec)
            MAVO_LOG_WARN("Removing " << folder.string() << " failed: " << ec.message());
        else
            MAVO_LOG_INFO("Removed " << folder.string() << ", left by a conversion that did not finish");
    }
}

} // namespace

std::string NewProjectWorkPrefix(const std::string& base) {
    return "." + base + "converting-";
}

std::optional<CNewProjectFolder> CNewProjectFolder::Create(const fs::path& parent, std::string base,
                                                           std::error_code& ec) {
    ec.clear();
    const std::string prefix = NewProjectWorkPrefix(base);
    RemoveLeftovers(parent, prefix);
    const std::optional<fs::path> work = CreateUniqueFolder(parent, prefix, ec);
    if (!work)
        return std::nullopt;
    std::optional<CFileLock> lock = CFileLock::TryLockFolder(*work, ec);
    if (!lock) {
        std::error_code removeEc;
        fs::remove(*work, removeEc);
        return std::nullopt;
    }
    return CNewProjectFolder(parent, std::move(base), *work, std::move(*lock));
}

CNewProjectFolder::CNewProjectFolder(CNewProjectFolder&& other) noexcept
    : m_parent(std::move(other.m_parent)), m_base(std::move(other.m_base)), m_work(std::move(other.m_work)),
      m_lock(std::move(other.m_lock)) {
    other.m_work.clear();
}

CNewProjectFolder& CNewProjectFolder::operator=(CNewProjectFolder&& other) noexcept {
    if (this != &other) {
        RemoveWork();
        m_parent = std::move(other.m_parent);
        m_base = std::move(other.m_base);
        m_work = std::move(other.m_work);
        m_lock = std::move(other.m_lock);
        other.m_work.clear();
    }
    return *this;
}

CNewProjectFolder::~CNewProjectFolder() {
    RemoveWork();
}

void CNewProjectFolder::RemoveWork() noexcept {
    if (m_work.empty())
        return;
    std::error_code ec;
    fs::remove_all(m_work, ec);
    if (ec)
        MAVO_LOG_WARN("Removing " << m_work.string() << " failed: " << ec.message());
    m_work.clear();
}

fs::path CNewProjectFolder::FirstFreeName() const {
    for (unsigned n = 1;; ++n) {
        fs::path candidate = m_parent / (m_base + std::to_string(n));
        std::error_code ec;
        // symlink_status: a dangling link takes its name as well. A name that cannot be looked at is
        // returned too: the rename into it then fails with the reason.
        const fs::file_type type = fs::symlink_status(candidate, ec).type();
        if (type == fs::file_type::not_found || type == fs::file_type::none)
            return candidate;
    }
}

std::error_code CNewProjectFolder::Finish(const Completion& complete, fs::path& finalDir) {
    if (m_work.empty())
        return std::make_error_code(std::errc::bad_file_descriptor);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const fs::path candidate = FirstFreeName();
        if (const std::error_code ec = complete(candidate))
            return ec;
        const std::error_code ec = RenameNoReplace(m_work, candidate);
        if (ec == std::errc::file_exists || ec == std::errc::directory_not_empty ||
            ec == std::errc::not_a_directory)
            continue;
        if (ec)
            return ec;
        m_work.clear();
        finalDir = candidate;
        // The project stands under its name; a rename that does not reach the disk is redone by nobody,
        // so it is only logged.
        if (const std::error_code synced = SyncFolder(m_parent))
            MAVO_LOG_WARN("Syncing " << m_parent.string() << " failed: " << synced.message());
        return {};
    }
    return std::make_error_code(std::errc::file_exists);
}
