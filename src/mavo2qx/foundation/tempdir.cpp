#include "foundation/tempdir.h"

#include "foundation/log.h"

#include <cctype>
#include <cerrno>
#include <stdlib.h>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kRandomLength = 6; // the XXXXXX of mkdtemp

fs::path TempBase() {
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    return ec ? fs::path("/tmp") : base;
}

// <prefix>.XXXXXX, as mkdtemp names it.
bool IsTempDirName(const std::string& name) {
    if (name.size() < kRandomLength + 2 || name[name.size() - kRandomLength - 1] != '.')
        return false;
    for (std::size_t i = name.size() - kRandomLength; i < name.size(); ++i)
        if (std::isalnum(static_cast<unsigned char>(name[i])) == 0)
            return false;
    return true;
}

} // namespace

std::optional<CTempDir> CTempDir::Create(std::string_view prefix, std::error_code& ec) {
    ec.clear();
    std::string pattern = (TempBase() / (std::string(prefix) + ".XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        ec.assign(errno, std::generic_category());
        return std::nullopt;
    }
    // Without its mark the folder serves as well; only a later run could not tell it from a stranger's.
    std::error_code markEc;
    std::optional<CRunMark> mark = CRunMark::Place(pattern, markEc);
    if (!mark)
        MAVO_LOG_WARN(pattern << ": " << markEc.message() << "; the folder is not marked as this run's");
    return CTempDir(fs::path(pattern), std::move(mark));
}

CTempDir::CTempDir(CTempDir&& other) noexcept
    : m_path(std::move(other.m_path)), m_mark(std::move(other.m_mark)) {
    other.m_path.clear();
}

CTempDir& CTempDir::operator=(CTempDir&& other) noexcept {
    if (this != &other) {
        Remove();
        m_path = std::move(other.m_path);
        m_mark = std::move(other.m_mark);
        other.m_path.clear();
    }
    return *this;
}

CTempDir::~CTempDir() {
    Remove();
}

void CTempDir::Remove() noexcept {
    if (!m_path.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
        m_path.clear();
    }
    m_mark.reset();
}

void RemoveStaleTempDirs() {
    std::error_code ec;
    for (fs::directory_iterator it(TempBase(), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeEc;
        if (IsTempDirName(it->path().filename().string()) && it->is_directory(typeEc) &&
            !it->is_symlink(typeEc))
            RemoveLeftoverFolder(it->path());
    }
}
