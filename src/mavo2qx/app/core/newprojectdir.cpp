#include "app/core/newprojectdir.h"

#include "foundation/fileutil.h"
#include "foundation/log.h"

namespace fs = std::filesystem;

std::optional<CNewProjectFolder> CNewProjectFolder::Create(const fs::path& parent, std::string base,
                                                           std::error_code& ec) {
    ec.clear();
    // What conversions into the parent that were killed left goes first.
    RemoveOwnLeftovers(parent);
    // The mode a new folder gets (0777 less the umask); without its mark the folder is not made at all, as
    // nothing could tell it from a user's folder if the run were killed.
    std::optional<COwnFolder> work = COwnFolder::Create(parent, "." + base + "converting", 0777, true, ec);
    if (!work)
        return std::nullopt;
    return CNewProjectFolder(parent, std::move(base), std::move(*work));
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
    if (WorkDir().empty())
        return std::make_error_code(std::errc::bad_file_descriptor);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const fs::path candidate = FirstFreeName();
        if (const std::error_code ec = complete(candidate))
            return ec;
        if (!m_work.IsStillThere()) {
            MAVO_LOG_ERROR(WorkDir().string() << " is no longer the folder this conversion made");
            return std::make_error_code(std::errc::no_such_file_or_directory);
        }
        // The mark stays until the rename: a run killed before it leaves a folder that a later run knows
        // for a leftover, however often a taken name made it complete the folder again.
        const std::error_code ec = RenameNoReplace(WorkDir(), candidate);
        if (ec == std::errc::file_exists || ec == std::errc::directory_not_empty ||
            ec == std::errc::not_a_directory)
            continue;
        if (ec)
            return ec;
        // Under its name the folder is the user's project, no leftover.
        m_work.Release();
        finalDir = candidate;
        // The project stands under its name; a rename that does not reach the disk is redone by nobody,
        // so it is only logged.
        if (const std::error_code synced = SyncFolder(m_parent))
            MAVO_LOG_WARN("Syncing " << m_parent.string() << " failed: " << synced.message());
        return {};
    }
    return std::make_error_code(std::errc::file_exists);
}
