// File names read from project files. Projects made on Windows write "\" between folders and name
// files without regard to case; a hostile project may name files outside its folder. Every such name is
// normalised and joined with JoinChecked; a refused name is reported by the caller and skipped, never
// followed.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The folders and the file of a name, "\" or "/" between them; "." and empty components dropped.
std::vector<std::string_view> NameComponents(std::string_view name);

// The name with every "\" turned into "/".
std::string NormalizeSeparators(std::string_view name);

// True for a name that stays inside the folder it is joined to: not empty, relative, no ":" (drive
// letters, alternate streams), no ".." component, no NUL byte. Separators may be "\" or "/".
bool IsSafeRelativeName(std::string_view name);

// base / name for a safe name ("." components and repeated separators dropped); nullopt, logged at
// WARN, for any other name.
std::optional<std::filesystem::path> JoinChecked(const std::filesystem::path& base, std::string_view name);

// The existing file or folder that `name` (UTF-8) means below `base`: the exact path when it exists,
// otherwise the one found component by component (as CFolderIndex finds it, reading each folder on the way
// once; a caller that looks up many names keeps a CFolderIndex of its own). A component matches an entry of
// the same name in UTF-8 or in CP936 bytes (a folder made on Chinese Windows and unpacked here keeps its
// names in CP936), spelt exactly or else ignoring the case of ASCII letters (the first in sorted order when
// several differ only in case). nullopt for a refused name or when nothing matches.
std::optional<std::filesystem::path> ResolveNoCase(const std::filesystem::path& base, std::string_view name);

// The file or folder that a path given as text means (a path the history, a report or a message names, all
// UTF-8): the path itself when it exists, else the one found component by component, each spelt on the
// disk in UTF-8 or in CP936 bytes (a folder made on Chinese Windows and unpacked here keeps its names in
// CP936, and the text names it decoded). The path itself when nothing matches.
std::filesystem::path DiskPathOf(std::string_view text);

// How a message names `file`: by its path below `folder` when it lies there ("screens/3.hsc"), else by
// its whole path. A new project is built in a folder that takes another name when it is finished, or
// is removed when the conversion fails: its files are named by their place in the project.
std::string NameBelow(const std::filesystem::path& file, const std::filesystem::path& folder);
// Whether `file` lies below `folder`, by their names.
bool IsBelow(const std::filesystem::path& file, const std::filesystem::path& folder);

// Compares two names ignoring the case of ASCII letters.
bool EqualsNoCase(std::string_view a, std::string_view b);
// `text` with its ASCII letters in lower case: EqualsNoCase(a, b) exactly when the two are equal, so that
// names can be looked up ignoring case.
std::string FoldNoCase(std::string_view text);
