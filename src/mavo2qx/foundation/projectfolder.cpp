#include "foundation/projectfolder.h"

#include "foundation/log.h"
#include "foundation/pathjoin.h"

#include <system_error>

namespace fs = std::filesystem;

namespace {

// True when `file` stays inside `canonicalFolder` once its links are followed.
bool ResolvesInside(const fs::path& canonicalFolder, const fs::path& file) {
    std::error_code ec;
    const fs::path target = fs::canonical(file, ec);
    if (ec || canonicalFolder.empty()) {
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
    if (found->throughLink && !ResolvesInside(m_canonicalFolder, found->path)) {
        MAVO_LOG_ERROR("文件指向工程文件夹之外: " << found->path.string());
        return {Status::Outside, {}};
    }
    return {Status::Found, std::move(found->path)};
}
