// Path and folder helpers of the conversion program. They keep no state and log nothing; every
// failure is the result value. Their paths are the system's own (what the user gives, the data and state
// folders, the new project's): "\" is an ordinary character of a name there. Only names read from project
// files are Windows names, normalised where they are read (pathjoin.h).
#pragma once

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

// The absolute, lexically normal form of a path against the current working folder.
std::filesystem::path GetFullPath(const std::filesystem::path& path);

// A copy without any trailing "/" (a text made only of separators becomes empty).
std::string TrimPathSeparator(std::string_view path);

// Makes `folder` and the levels above it that are missing, each one inside a folder that is there. A folder
// of the program's own temporary form ("<stem>.mavo2qx-xxxxxx", see owntemp.h) is never made here: only its
// run makes it, and marks it, and one that is missing was removed (a later run's sweep took it for a
// leftover). What was to go into it then fails with no_such_file_or_directory, and no unmarked folder of that
// name is left that no run knows. Nothing for a folder that is there (or made); not_a_directory for a level
// that is something else.
[[nodiscard]] std::error_code MakeFolders(const std::filesystem::path& folder);

// Copies the content of the source folder, subfolders included, into the target folder. False for an
// empty or missing source, for a target that exists while `overwrite` is false (nothing is copied
// then), for a target inside the source, for a target that cannot be made (see MakeFolders), and when a file
// cannot be copied. Existing files are
// replaced when `overwrite` is set; symbolic links are copied as links, never followed.
bool CopyFolder(const std::filesystem::path& source, const std::filesystem::path& target, bool overwrite);
// The same, with the reason of a failure in `ec` (invalid_argument for a refused source or target,
// NotRegularFileError() for an entry that is neither file, folder nor link, else the system's own reason)
// and, when given, the file that failed in `failedEntry`: the entry of the source that was refused or could
// not be read, or the file of the target that could not be written (untouched when the failure was not an
// entry's).
bool CopyFolder(const std::filesystem::path& source, const std::filesystem::path& target, bool overwrite,
                std::error_code& ec, std::filesystem::path* failedEntry = nullptr);

// Renames `from` to `to` unless something (a file, a folder, a dangling symbolic link) already has that name:
// file_exists then, and nothing is renamed or written through.
[[nodiscard]] std::error_code RenameNoReplace(const std::filesystem::path& from,
                                              const std::filesystem::path& to);
// The same for names relative to the open folders `fromFolder` and `toFolder` (AT_FDCWD: the working folder).
[[nodiscard]] std::error_code RenameNoReplaceAt(int fromFolder, const char* from, int toFolder,
                                                const char* to);

// The names in the open folder `folder` ("." and ".." left out); nullopt (errno set) when they cannot all be
// read: a listing cut short is never taken for the whole.
std::optional<std::vector<std::string>> NamesIn(int folder);

// An entry of a folder: its name, and its type as a link is not followed.
struct FolderEntry {
    std::string name;
    std::filesystem::file_type type = std::filesystem::file_type::none; // none: it could not be looked at
};

// The entries of `folder` ("." and ".." left out), for the folder listings of the conversion. The standard
// library's directory iterators end the program where memory runs out (they make each entry where nothing
// may throw); here that throws std::bad_alloc as any other allocation does, and so does a listing that the
// system could not read for want of memory (see OpenToRead). The type comes with the
// listing on the usual file systems, else from a look at the entry. Empty, with `ec` set, when the folder
// cannot be opened or read whole (no_such_file_or_directory, not_a_directory, ...).
std::vector<FolderEntry> FolderEntries(const std::filesystem::path& folder, std::error_code& ec);

// Makes the entries of a folder (files created, renamed or removed in it) durable.
[[nodiscard]] std::error_code SyncFolder(const std::filesystem::path& folder);

// The times of a file or folder as local time; each out pointer may be null. The creation time is the
// birth time where the file system records one, else the last-write time.
// Returns 0, -1 when the path cannot be opened, -2 when its times cannot be read.
int GetFileTimes(const std::filesystem::path& path, std::tm* creation, std::tm* lastAccess,
                 std::tm* lastWrite);
