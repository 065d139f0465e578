// The folder of a new project is built under a hidden name beside the place where it will stand, and takes
// its final name, <project>_QX_<n>, in one rename when the project is complete. A folder of that name is
// therefore always a finished project: a conversion that fails removes its hidden folder, and one that is
// killed leaves it behind hidden, where the next conversion into the same folder removes it. The hidden
// folder is one of the program's own (see owntemp.h), told by the mark the conversion puts into it right
// after creating it. The project is built in a folder inside it, which alone is renamed into its place:
// the mark stays behind in the hidden folder, which is removed right after, so that a finished project
// never holds a mark, whenever the run is killed and whatever fails. A folder named like the hidden folder
// but without a mark naming it and a run that has ended (a user's own ".Line1_QX_converting-backup", a copy
// of a leftover) is never removed.
#pragma once

#include "foundation/owntemp.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <system_error>

class CNewProjectFolder {
public:
    // Creates the hidden folder ".<base>converting.mavo2qx-<random>" in `parent`, where the final name will
    // be <base><n>, marked as this run's while the object lives, and the project's folder in it. The
    // leftovers of conversions into the parent that were killed are removed first. nullopt, with the reason
    // in `ec`, when the folders cannot be created or marked.
    static std::optional<CNewProjectFolder> Create(const std::filesystem::path& parent, std::string base,
                                                   std::error_code& ec);

    CNewProjectFolder(CNewProjectFolder&&) noexcept = default;
    CNewProjectFolder& operator=(CNewProjectFolder&&) noexcept = default;
    CNewProjectFolder(const CNewProjectFolder&) = delete;
    CNewProjectFolder& operator=(const CNewProjectFolder&) = delete;
    // Removes the hidden folder with everything in it, the project too unless Finish put it in place (or
    // when it is no longer the folder this run made).
    ~CNewProjectFolder() = default;

    // Where the project is built: the folder inside the hidden one. Empty once the project is in place.
    const std::filesystem::path& WorkDir() const { return m_project; }

    // The first <base><n>, n from 1, that nothing in the parent has: a folder, a file and a link (a dangling
    // one too) all take their name.
    std::filesystem::path FirstFreeName() const;

    // Writes the last files of the project, which name its final folder (given as the argument); a
    // failure stops the finishing.
    using Completion = std::function<std::error_code(const std::filesystem::path& finalDir)>;

    // Puts the project in place under the first free name: `complete` makes the files that name it, then one
    // rename that never replaces anything follows, and the hidden folder, which holds only its mark by then,
    // is removed. A name taken meanwhile (another conversion finishing at the same moment) is passed over,
    // and `complete` runs again for the next one.
    // On success `finalDir` is the project's folder. A folder that is no longer the one this run made
    // (removed, and made again by a write into it) is never put in place: no_such_file_or_directory; nor is
    // one that cannot be looked at, with the system's reason for it.
    [[nodiscard]] std::error_code Finish(const Completion& complete, std::filesystem::path& finalDir);

private:
    CNewProjectFolder(std::filesystem::path parent, std::string base, COwnFolder hidden,
                      std::filesystem::path project, dev_t device, ino_t inode)
        : m_parent(std::move(parent)), m_base(std::move(base)), m_hidden(std::move(hidden)),
          m_project(std::move(project)), m_device(device), m_inode(inode) {}

    // Nothing when the hidden folder and the project's folder in it are still the ones this run made;
    // no_such_file_or_directory when they are not; the system's reason when one cannot be looked at.
    std::error_code StillThere() const;

    std::filesystem::path m_parent;
    std::string m_base;
    std::optional<COwnFolder> m_hidden; // gone once the project is in place
    std::filesystem::path m_project;    // empty once the project is in place (or moved from)
    dev_t m_device;                     // the project folder's
    ino_t m_inode;
};

// How many bytes of a folder name the hidden folder being built takes beyond its base: "." before it,
// "converting" and the ending of the program's temporary names after it.
inline constexpr std::size_t kNewProjectWorkOverhead = 1 + 10 + kOwnTempOverhead;
