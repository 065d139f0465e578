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
// library's own messages reach the console only with `verbose`. Any earlier configuration is dropped; the
// appenders of every configuration live until the process ends (their destructors allocate, and must never
// run out of memory). Returns true when the file was used.
bool ConfigureLogging(const std::filesystem::path& cfgFile, const std::filesystem::path& logDir,
                      bool verbose = false);

// What a program does first: until logging is set up, what is logged goes nowhere, and the library says
// nothing of it on the console unless `verbose`. Sets nothing up.
void QuietLoggingUntilConfigured(bool verbose = false);

// The program's one set-up, once the data folder has been looked for: log4cplus.cfg from the state folder (a
// user's own), else from the data folder (none when no data folder was found), else the default; the log
// files go under the state folder. Without a state folder (it cannot be made, or there is no home) there is
// no log file, and the program says so once on stderr. Called once: a set-up that replaces another destroys
// its appenders, whose destructors allocate, and memory that runs out there would end the program.
bool ConfigureProgramLogging(bool verbose = false);

// The end of a program's logging, as main returns: the appenders' files are closed and the appenders taken
// from the loggers. The library would do it as the process ends, in a destructor, where memory that runs out
// ends the program; here it is tried twice, and then left as it is.
void EndLogging() noexcept;
