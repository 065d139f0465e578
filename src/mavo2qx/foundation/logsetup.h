// Set-up of the root logger at start.
#pragma once

#include <filesystem>

// Configures the root logger from `cfgFile`, a log4cplus property file, when it exists; in it,
// ${MAVO2QX_LOG_DIR} stands for `logDir`. Otherwise a default: INFO and above into
// <logDir>/mavo2qx.log (rolling, 5 MB, three old files kept), WARN and above to stderr; without a
// `logDir` only stderr. Any earlier configuration is dropped. Returns true when the file was used.
bool ConfigureLogging(const std::filesystem::path& cfgFile, const std::filesystem::path& logDir);

// The program's start-up: log4cplus.cfg from the state folder (a user's own), else from the data
// folder; the log files go under the state folder.
bool ConfigureProgramLogging();
