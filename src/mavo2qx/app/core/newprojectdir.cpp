#include "app/core/newprojectdir.h"

#include "foundation/fileutil.h"
#include "foundation/log.h"

#include <cerrno>
#include <random>
#include <string_view>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kWorkTag = "converting-";
constexpr std::size_t kRandomLength = kNewProjectWorkOverhead - 1 - kWorkTag.size();
constexpr char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";

// Creates a folder named `prefix` and a random ending, with the mode a new folder gets (0777 less the
// umask, which the system applies).
std::optional<fs::path> CreateUniqueFolder(const fs::path& parent, const std::string& prefix,
                                           std::error_code& ec) {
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

// ".<base>converting-" and the random ending, as CreateUniqueFolder names it.
bool IsWorkFolderName(std::string_view name) {
    if (name.size() < kNewProjectWorkOverhead + 1 || name[0] != '.')
        return false;
    const std::string_view ending = name.substr(name.size() - kRandomLength);
    return name.substr(name.size() - kRandomLength - kWorkTag.size(), kWorkTag.size()) == kWorkTag &&
           ending.find_first_not_of(kDigits) == std::string_view::npos;
}

} // namespace

void RemoveNewProjectLeftovers(const fs::path& parent) {
    std::error_code ec;
    for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeEc;
        // A link is never followed: only a real folder of that name can be one of ours.
        if (IsWorkFolderName(it->path().filename().string()) && it->is_directory(typeEc) &&
            !it->is_symlink(typeEc))
            RemoveLeftoverFolder(it->path());
    }
}

std::string NewProjectWorkPrefix(const std::string& base) {
    return "." + base + "converting-";
}

std::optional<CNewProjectFolder> CNewProjectFolder::Create(const fs::path& parent, std::string base,
                                                           std::error_code& ec) {
    ec.clear();
    RemoveNewProjectLeftovers(parent);
    const std::optional<fs::path> work = CreateUniqueFolder(parent, NewProjectWorkPrefix(base), ec);
    if (!work)
        return std::nullopt;
    // Until the mark names this run, nothing takes the folder for a leftover.
    std::optional<CRunMark> mark = CRunMark::Place(*work, ec);
    if (!mark) {
        std::error_code removeEc;
        fs::remove_all(*work, removeEc);
        return std::nullopt;
    }
    return CNewProjectFolder(parent, std::move(base), *work, std::move(*mark));
}

CNewProjectFolder::CNewProjectFolder(CNewProjectFolder&& other) noexcept
    : m_parent(std::move(other.m_parent)), m_base(std::move(other.m_base)), m_work(std::move(other.m_work)),
      m_mark(std::move(other.m_mark)) {
    other.m_work.clear();
}

CNewProjectFolder& CNewProjectFolder::operator=(CNewProjectFolder&& other) noexcept {
    if (this != &other) {
        RemoveWork();
        m_parent = std::move(other.m_parent);
        m_base = std::move(other.m_base);
        m_work = std::move(other.m_work);
        m_mark = std::move(other.m_mark);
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
    // A folder of that name that this run did not make is not this run's to remove.
    if (m_mark && m_mark->Marks(m_work)) {
        std::error_code ec;
        fs::remove_all(m_work, ec);
        if (ec)
            MAVO_LOG_WARN("Removing " << m_work.string() << " failed: " << ec.message());
    }
    m_work.clear();
    m_mark.reset();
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
        if (!m_mark->Marks(m_work)) {
            MAVO_LOG_ERROR(m_work.string() << " is no longer the folder this conversion made");
            return std::make_error_code(std::errc::no_such_file_or_directory);
        }
        // Under its name the folder is the user's project, no leftover.
        m_mark->Remove();
        const std::error_code ec = RenameNoReplace(m_work, candidate);
        if (ec == std::errc::file_exists || ec == std::errc::directory_not_empty ||
            ec == std::errc::not_a_directory)
            continue;
        if (ec)
            return ec;
        m_work.clear();
        m_mark.reset();
        finalDir = candidate;
        // The project stands under its name; a rename that does not reach the disk is redone by nobody,
        // so it is only logged.
        if (const std::error_code synced = SyncFolder(m_parent))
            MAVO_LOG_WARN("Syncing " << m_parent.string() << " failed: " << synced.message());
        return {};
    }
    return std::make_error_code(std::errc::file_exists);
}
