// Where the program's files are. Read-only data that ships with the program (tables, language files,
// templates, the report viewer) is in the data folder; what the program writes for itself (history,
// logs, crash reports, the user's SoftLang.INI) is in the state folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The data folder, the first existing folder of: `commandLineDir` (the --data-dir option; when given
// it must exist), $MAVO2QX_DATA_DIR (when set it must exist), <folder of the program>/../share/mavo2qx,
// the data/ of the source tree the program was built from. nullopt (logged at ERROR, and the reason in
// `why` when given, naming the folder) when none exists.
std::optional<std::filesystem::path> FindDataDir(const std::filesystem::path& commandLineDir = {},
                                                 std::string* why = nullptr);

// Fixes the process's data folder (call once at start, before any table is loaded); false (with the
// reason in `why` when given) when FindDataDir finds none.
bool SetDataDir(const std::filesystem::path& commandLineDir, std::string* why = nullptr);

// The process's data folder: the one SetDataDir fixed, else FindDataDir() on first use. Empty when
// there is none, so that every file below it is missing.
std::filesystem::path GetDataDir();

// A file of the data folder by its relative name ("Language/Language.xml", "Template\\CH"); empty for
// a name that would leave the folder or when there is no data folder.
std::filesystem::path GetDataPath(std::string_view relativeName);

// $XDG_STATE_HOME/mavo2qx when that variable holds an absolute path, else ~/.local/state/mavo2qx.
// Empty when neither is known. Not created here.
std::filesystem::path GetStateDir();

// GetStateDir(), created with its missing parents when it is missing; nullopt (with the reason in `why` when
// given) when there is none or it cannot be made. Only a folder made here gets mode 0700: one that exists
// keeps its mode (a folder shared on purpose, 2775, stays so).
std::optional<std::filesystem::path> EnsureStateDir(std::string* why = nullptr);
