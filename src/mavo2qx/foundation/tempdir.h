// A private temporary folder (mode 0700, made by mkdtemp under $TMPDIR or /tmp), removed with
// everything in it when its owner goes away.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

class CTempDir {
public:
    // A new folder named <prefix>.XXXXXX; nullopt (with the reason in `ec`) when it cannot be made.
    static std::optional<CTempDir> Create(std::string_view prefix, std::error_code& ec);

    CTempDir(CTempDir&& other) noexcept;
    CTempDir& operator=(CTempDir&& other) noexcept;
    CTempDir(const CTempDir&) = delete;
    CTempDir& operator=(const CTempDir&) = delete;
    ~CTempDir();

    const std::filesystem::path& Path() const { return m_path; }

private:
    explicit CTempDir(std::filesystem::path path) : m_path(std::move(path)) {}
    void Remove() noexcept;

    std::filesystem::path m_path; // empty once moved from
};
