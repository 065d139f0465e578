// A private temporary folder (mode 0700, "<prefix>.mavo2qx-xxxxxx" under $TMPDIR or /tmp), removed with
// everything in it when its owner goes away. It is one of the program's own folders (see owntemp.h) and
// carries the run's mark, so that when the run is killed, a later run removes it (RemoveStaleTempDirs).
#pragma once

#include "foundation/owntemp.h"

#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

class CTempDir {
public:
    // A new folder; nullopt (with the reason in `ec`) when it cannot be made.
    static std::optional<CTempDir> Create(std::string_view prefix, std::error_code& ec);

    CTempDir(CTempDir&&) noexcept = default;
    CTempDir& operator=(CTempDir&&) noexcept = default;
    CTempDir(const CTempDir&) = delete;
    CTempDir& operator=(const CTempDir&) = delete;
    ~CTempDir() = default;

    const std::filesystem::path& Path() const { return m_folder.Path(); }
    // The folder the temporary folders are made in: $TMPDIR, or /tmp.
    static std::filesystem::path Base();

private:
    explicit CTempDir(COwnFolder folder) : m_folder(std::move(folder)) {}

    COwnFolder m_folder;
};

// Removes the folders that CTempDir made for runs that have ended (killed before they could remove them)
// from the folder it makes them in (see RemoveOwnLeftovers).
void RemoveStaleTempDirs();
