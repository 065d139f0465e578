/*
 * Keeps a per-thread chain of CDeferredSync scopes: each constructor makes itself the innermost,
 * and its destructor restores the previous one, so nested scopes must end in reverse order.
 * IsSyncDeferred looks only at the innermost scope's folder, comparing path components. Commit
 * syncs the whole file system that holds the folder, retrying when interrupted.
 */
#include "foundation/deferredsync.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

thread_local const CDeferredSync* t_deferred = nullptr;
thread_local const fs::path* t_deferredFolder = nullptr;

// The path without a trailing separator, lexically normal.
fs::path Normal(const fs::path& path) {
    fs::path normal = path.lexically_normal();
    // "a/b/" normalizes to a path with an empty filename, so its parent "a/b" is taken; "/" has no
    // parent and stays.
    return normal.has_filename() || !normal.has_parent_path() ? normal : normal.parent_path();
}

} // namespace

CDeferredSync::CDeferredSync(fs::path folder) : m_folder(Normal(folder)), m_previous(t_deferred) {
    t_deferred = this;
    t_deferredFolder = &m_folder;
}

CDeferredSync::~CDeferredSync() {
    t_deferred = m_previous;
    t_deferredFolder = m_previous != nullptr ? &m_previous->m_folder : nullptr;
}

std::error_code CDeferredSync::Commit() const {
    const int fd = ::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return {errno, std::generic_category()};
    std::error_code ec;
    int rc = 0;
    // syncfs is retried on EINTR.
    do
        rc = ::syncfs(fd);
    while (rc != 0 && errno == EINTR);
    if (rc != 0)
        ec = {errno, std::generic_category()};
    ::close(fd);
    return ec;
}

bool IsSyncDeferred(const fs::path& folder) {
    if (t_deferredFolder == nullptr || t_deferredFolder->empty())
        return false;
    // Compared by their names: a path that names the folder another way keeps its own sync.
    const fs::path inside = Normal(folder);
    auto at = inside.begin();
    // Each component of the scope's folder must match in order, so /p/proj covers /p/proj/sub but
    // not /p/project.
    for (const fs::path& part : *t_deferredFolder) {
        if (at == inside.end() || *at != part)
            return false;
        ++at;
    }
    return true;
}
