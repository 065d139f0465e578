#include "foundation/tempdir.h"

#include <cerrno>
#include <stdlib.h>
#include <string>

std::optional<CTempDir> CTempDir::Create(std::string_view prefix, std::error_code& ec) {
    ec.clear();
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) {
        base = "/tmp";
        ec.clear();
    }
    std::string pattern = (base / (std::string(prefix) + ".XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        ec.assign(errno, std::generic_category());
        return std::nullopt;
    }
    return CTempDir(std::filesystem::path(pattern));
}

CTempDir::CTempDir(CTempDir&& other) noexcept : m_path(std::move(other.m_path)) {
    other.m_path.clear();
}

CTempDir& CTempDir::operator=(CTempDir&& other) noexcept {
    if (this != &other) {
        Remove();
        m_path = std::move(other.m_path);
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
}
