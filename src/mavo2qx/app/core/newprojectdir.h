// The folder of a new project is built under a hidden name beside the place where it will stand, and takes
// its final name, <project>_QX_<n>, in one rename when the project is complete. A folder of that name is
// therefore always a finished project: a conversion that fails removes its hidden folder, and one that is
// killed leaves it behind hidden, where the next conversion into the same folder removes it. The hidden
// folder is one of the program's own (see owntemp.h): what tells such a leftover is the mark the conversion
// puts into it right after creating it and keeps there until the folder has its final name. A folder named
// like one but without a mark naming it and a run that has ended (a user's own
// ".Line1_QX_converting-backup", a copy of a leftover) is never removed.
#pragma once

#include "foundation/owntemp.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>

class CNewProjectFolder {
public:
    // Creates the hidden folder ".<base>converting.mavo2qx-<random>" in `parent`, where the final name will
    // be <base><n>, and marks it as this run's while the object lives. The leftovers of conversions into the
    // parent that were killed are removed first. nullopt, with the reason in `ec`, when the folder cannot be
    // created or marked.
    static std::optional<CNewProjectFolder> Create(const std::filesystem::path& parent, std::string base,
                                                   std::error_code& ec);

    CNewProjectFolder(CNewProjectFolder&&) noexcept = default;
    CNewProjectFolder& operator=(CNewProjectFolder&&) noexcept = default;
    CNewProjectFolder(const CNewProjectFolder&) = delete;
    CNewProjectFolder& operator=(const CNewProjectFolder&) = delete;
    // Removes the hidden folder with everything in it unless Finish put it in place (or it is no longer the
    // folder this run made).
    ~CNewProjectFolder() = default;

    // Where the project is built.
    const std::filesystem::path& WorkDir() const { return m_work.Path(); }

    // The first <base><n>, n from 1, that nothing in the parent has: a folder, a file and a link (a dangling
    // one too) all take their name.
    std::filesystem::path FirstFreeName() const;

    // Writes the last files of the project, which name its final folder (given as the argument); a
    // failure stops the finishing.
    using Completion = std::function<std::error_code(const std::filesystem::path& finalDir)>;

    // Puts the folder in place under the first free name: `complete` makes the files that name it, then one
    // rename that never replaces anything follows, and only then is the mark removed, from the folder under
    // its final name. A name taken meanwhile (another conversion finishing at the same moment) is passed
    // over, and `complete` runs again for the next one.
    // On success `finalDir` is the project's folder. A hidden folder that is no longer the one this run made
    // (removed, and made again by a write into it) is never put in place: no_such_file_or_directory.
    [[nodiscard]] std::error_code Finish(const Completion& complete, std::filesystem::path& finalDir);

private:
    CNewProjectFolder(std::filesystem::path parent, std::string base, COwnFolder work)
        : m_parent(std::move(parent)), m_base(std::move(base)), m_work(std::move(work)) {}

    std::filesystem::path m_parent;
    std::string m_base;
    COwnFolder m_work; // its path is empty once the folder is in place (or moved from)
};

// How many bytes of a folder name the hidden folder being built takes beyond its base: "." before it,
// "converting" and the ending of the program's temporary names after it.
inline constexpr std::size_t kNewProjectWorkOverhead = 1 + 10 + kOwnTempOverhead;
