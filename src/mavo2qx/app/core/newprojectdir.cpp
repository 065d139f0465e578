#include "app/core/newprojectdir.h"

#include "foundation/fileutil.h"
#include "foundation/log.h"

#include <cerrno>
#include <new>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// The folder inside the hidden one where the project is built; only its name in the parent is lasting.
constexpr const char* kProjectFolderName = "project";

} // namespace

std::optional<CNewProjectFolder> CNewProjectFolder::Create(const fs::path& parent, std::string base,
                                                           std::error_code& ec) {
    ec.clear();
    // What conversions into the parent that were killed left goes first.
    RemoveOwnLeftovers(parent);
    // The mode a new folder gets (0777 less the umask); without its mark the folder is not made at all, as
    // nothing could tell it from a user's folder if the run were killed.
    std::optional<COwnFolder> hidden = COwnFolder::Create(parent, "." + base + "converting", 0777, true, ec);
    if (!hidden)
        return std::nullopt;
    fs::path project = hidden->Path() / kProjectFolderName;
    struct stat st {};
    if (::mkdir(project.c_str(), 0777) != 0 || ::lstat(project.c_str(), &st) != 0) {
        ec.assign(errno, std::generic_category());
        return std::nullopt;
    }
    return CNewProjectFolder(parent, std::move(base), std::move(*hidden), std::move(project), st.st_dev,
                             st.st_ino);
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

std::error_code CNewProjectFolder::StillThere() const {
    if (!m_hidden)
        return std::make_error_code(std::errc::no_such_file_or_directory);
    if (const std::error_code hidden = m_hidden->StillThere())
        return hidden;
    return FolderStillAt(m_project, m_device, m_inode);
}

std::error_code CNewProjectFolder::Finish(const Completion& complete, fs::path& finalDir) {
    if (WorkDir().empty())
        return std::make_error_code(std::errc::bad_file_descriptor);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        fs::path candidate = FirstFreeName();
        if (const std::error_code ec = complete(candidate))
            return ec;
        if (const std::error_code gone = StillThere()) {
            if (gone == std::errc::no_such_file_or_directory)
                MAVO_LOG_ERROR(WorkDir().string() << " is no longer the folder this conversion made");
            else
                MAVO_LOG_ERROR(WorkDir().string() << " cannot be looked at: " << gone.message());
            return gone;
        }
        // A run killed before the rename leaves its hidden folder with the project and the mark in it, which
        // a later run knows for a leftover, however often a taken name made it complete the project again.
        const std::error_code ec = RenameNoReplace(WorkDir(), candidate);
        if (ec == std::errc::file_exists || ec == std::errc::directory_not_empty ||
            ec == std::errc::not_a_directory)
            continue;
        if (ec)
            return ec;
        // The project stands under its name: from here on nothing may end it as failed, memory that runs
        // out included (the name is handed over without allocating).
        m_project.clear();
        finalDir = std::move(candidate);
        // A rename that does not reach the disk is redone by nobody, so it is only logged.
        try {
            if (const std::error_code synced = SyncFolder(m_parent))
                MAVO_LOG_WARN("Syncing " << m_parent.string() << " failed: " << synced.message());
        } catch (const std::bad_alloc&) {
        }
        // Only the mark is left in the hidden folder. Should its removal fail or the run be killed first, it
        // is a leftover like any other, and the project is not touched.
        m_hidden.reset();
        return {};
    }
    return std::make_error_code(std::errc::file_exists);
}
