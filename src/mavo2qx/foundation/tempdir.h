// A private temporary folder (mode 0700, made by mkdtemp under $TMPDIR or /tmp), removed with
// everything in it when its owner goes away. It carries the run's mark (see runmark.h), so that when the
// run is killed, a later run removes it (RemoveStaleTempDirs).
#pragma once

#include "foundation/runmark.h"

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
    CTempDir(std::filesystem::path path, std::optional<CRunMark> mark)
        : m_path(std::move(path)), m_mark(std::move(mark)) {}
    void Remove() noexcept;

    std::filesystem::path m_path; // empty once moved from
    std::optional<CRunMark> m_mark;
};

// Removes the folders that CTempDir made for runs that have ended (killed before they could remove them)
// from the folder it makes them in: only folders named <prefix>.XXXXXX that carry a run's mark naming them
// (see RemoveLeftoverFolder).
void RemoveStaleTempDirs();
