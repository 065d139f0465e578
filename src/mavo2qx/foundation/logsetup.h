// Set-up of the root logger at start.
#pragma once

#include <filesystem>

// Configures the root logger from `cfgFile`, a log4cplus property file, when it is a regular file (of at
// most a megabyte: a FIFO, a device or a huge file is no configuration); in it,
// ${MAVO2QX_LOG_DIR} stands for `logDir`; without a `logDir` the file is not used. Otherwise a default: INFO
// and above into <logDir>/mavo2qx.log (rolling, 5 MB, three old files kept), nothing without a `logDir`. With
// `verbose` every event the root logger passes also goes to stderr. Log lines never reach the console
// otherwise: what a user is told comes from the program itself, in one plain line. A set-up that leaves the
// root logger without an appender gets one that drops the events, so that log4cplus has nothing to complain
// about on the console. A log file that is no regular file (a FIFO, which would hold the program at open,
// a device, a folder), or that cannot be opened for writing (a read-only folder or file system, a full one
// that takes no new file), is not used: the program runs without it and says so once on stderr. The
// library's own messages reach the console only with `verbose`. Any earlier configuration is dropped.
// Returns true when the file was used.
bool ConfigureLogging(const std::filesystem::path& cfgFile, const std::filesystem::path& logDir,
                      bool verbose = false);

// The first set-up of a program, before the data folder is known: the default into the state folder, so
// that what is logged while the data folder is looked for is kept (and printed only when `verbose`).
void ConfigureStartupLogging(bool verbose = false);

// The program's set-up once the data folder is fixed: log4cplus.cfg from the state folder (a user's own),
// else from the data folder; the log files go under the state folder. Without a state folder (it cannot be
// made, or there is no home) there is no log file, and the program says so once on stderr, in either
// set-up.
bool ConfigureProgramLogging(bool verbose = false);
