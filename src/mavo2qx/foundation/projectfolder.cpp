#include "foundation/projectfolder.h"

#include "foundation/fileio.h"
#include "foundation/log.h"
#include "foundation/pathjoin.h"

#include <posixfile/endoflinks.h>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// True when `target`, a path without links, lies inside `canonicalFolder`.
bool LiesInside(const fs::path& canonicalFolder, const fs::path& target) {
    if (canonicalFolder.empty()) {
        return false;
    }
    auto r = canonicalFolder.begin();
    auto t = target.begin();
    for (; r != canonicalFolder.end(); ++r, ++t) {
        if (t == target.end() || *r != *t) {
            return false;
        }
    }
    return true;
}

} // namespace

CProjectFolder::CProjectFolder(fs::path folder) : m_folder(std::move(folder)) {
    std::error_code ec;
    m_canonicalFolder = fs::canonical(m_folder, ec);
}

CProjectFolder::Lookup CProjectFolder::Find(std::string_view relativeName) {
    const std::optional<fs::path> exact = JoinChecked(m_folder, relativeName);
    if (!exact) {
        return {Status::Outside, {}};
    }
    std::error_code unlisted;
    std::optional<CFolderIndex::Found> found = m_index.Resolve(m_folder, relativeName, &unlisted);
    if (!found) {
        return {Status::Missing, *exact, unlisted};
    }
    // Only a path with a link below the folder needs the full resolution.
    if (!found->throughLink) {
        return {Status::Found, std::move(found->path)};
    }
    std::error_code ec;
    fs::path target = fs::canonical(found->path, ec);
    // A link to nothing is judged by where its text leads: inside, the file is missing there.
    const bool dangling = IsNotFound(ec);
    if (dangling) {
        ec.clear();
        target = fs::weakly_canonical(mavo::posixfile::EndOfLinks(found->path.c_str()), ec);
    }
    if (ec) {
        MAVO_LOG_ERROR("文件的链接无法解析: " << found->path.string() << ": " << ec.message());
        return {Status::Unfollowed, std::move(found->path), ec};
    }
    if (!LiesInside(m_canonicalFolder, target)) {
        MAVO_LOG_ERROR("文件指向工程文件夹之外: " << found->path.string());
        return {Status::Outside, {}};
    }
    return {dangling ? Status::Missing : Status::Found, std::move(found->path)};
}
