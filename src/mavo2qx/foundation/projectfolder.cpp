#include "foundation/projectfolder.h"

#include "foundation/log.h"
#include "foundation/pathjoin.h"

#include <system_error>

namespace fs = std::filesystem;

namespace {

// True when `file` (which exists and was found below `folder`) stays inside `canonicalFolder` once links are
// followed. Only a path with a link below the folder needs the full resolution.
bool StaysInside(const fs::path& folder, const fs::path& canonicalFolder, const fs::path& file) {
    std::error_code ec;
    bool linked = false;
    fs::path current = folder;
    for (const fs::path& part : file.lexically_relative(folder)) {
        current /= part;
        if (fs::is_symlink(current, ec)) {
            linked = true;
            break;
        }
    }
    if (!linked) {
        return true;
    }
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

// True when no folder from below `folder` down to `inner` (which lies below it) is a link.
bool LinkFreeBelow(const fs::path& folder, const fs::path& inner) {
    std::error_code ec;
    fs::path current = folder;
    for (const fs::path& part : inner.lexically_relative(folder)) {
        current /= part;
        if (part == "." || fs::symlink_status(current, ec).type() != fs::file_type::directory) {
            return false;
        }
    }
    return true;
}

// The names of the plain files in `folder`, links left out, from one reading of the folder (the kind of
// each entry comes with it).
std::unordered_set<std::string> PlainFilesIn(const fs::path& folder) {
    std::unordered_set<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_symlink(typeError) && it->is_regular_file(typeError) && !typeError) {
            names.insert(it->path().filename().native());
        }
    }
    return names;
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
    if (const auto folder = m_plainFolders.find(exact->parent_path());
        folder != m_plainFolders.end() && folder->second.contains(exact->filename().native())) {
        return {Status::Found, *exact};
    }
    std::optional<fs::path> found = ResolveNoCase(m_folder, relativeName);
    if (!found) {
        return {Status::Missing, *exact};
    }
    if (!StaysInside(m_folder, m_canonicalFolder, *found)) {
        MAVO_LOG_ERROR("文件指向工程文件夹之外: " << found->string());
        return {Status::Outside, {}};
    }
    if (fs::path folder = found->parent_path();
        !m_plainFolders.contains(folder) && LinkFreeBelow(m_folder, folder)) {
        std::unordered_set<std::string> files = PlainFilesIn(folder);
        m_plainFolders.emplace(std::move(folder), std::move(files));
    }
    return {Status::Found, std::move(*found)};
}
