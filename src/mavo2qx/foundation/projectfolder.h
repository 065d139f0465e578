// The files of a source project folder as its project files name them. A project made on Windows names
// them without regard to case, with "\" between folders, and, when it was made on Chinese Windows and
// unpacked here, in CP936 bytes; a hostile project names files outside its folder or puts links there
// that lead out of it. Every file the converter reads from a project is found here: a name that would
// leave the folder, by its spelling or through a link, is refused and never read.
//
// One lookup serves a whole conversion (the reader, the picture library, the sections): each folder of the
// project is read once, however many names are looked up in it.
#pragma once

#include "foundation/folderindex.h"

#include <filesystem>
#include <string_view>
#include <system_error>

class CProjectFolder {
public:
    enum class Status {
        Found,   // `path` is the existing file or folder
        Missing, // nothing of that name (or a link there to nothing inside the project); `path` is the plain
                 // join, for the caller's message
        Outside, // the name, or a link on its way, leads out of the project folder; `path` is empty
        Unfollowed, // a link on its way could not be followed to its end (it leads round, or a look failed),
                    // so where it leads is not known: `path` names it for the caller's message, never to
                    // be read
    };
    struct Lookup {
        Status status = Status::Missing;
        std::filesystem::path path;
        // Missing: why a folder on the way could not be listed, where that may hide the name; Unfollowed:
        // why the link could not be followed (too many levels of links, an I/O error); else nothing.
        std::error_code error{};
    };

    explicit CProjectFolder(std::filesystem::path folder);

    const std::filesystem::path& Path() const { return m_folder; }

    // The file or folder that `relativeName` (UTF-8, "\" or "/" between folders) means below the project
    // folder: found by its exact name, else component by component in any case and in its CP936
    // spelling (CFolderIndex). A refusal is logged.
    Lookup Find(std::string_view relativeName);

private:
    std::filesystem::path m_folder;
    std::filesystem::path m_canonicalFolder; // the folder with its links resolved, once
    CFolderIndex m_index;
};
