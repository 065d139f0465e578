#include "foundation/logsetup.h"

#include "foundation/datadirs.h"
#include "foundation/filedescriptor.h"
#include "foundation/fileio.h"
#include "foundation/log.h"
#include "foundation/readlimits.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <iostream>
#include <log4cplus/configurator.h>
#include <log4cplus/consoleappender.h>
#include <log4cplus/helpers/loglog.h>
#include <log4cplus/helpers/property.h>
#include <log4cplus/hierarchy.h>
#include <log4cplus/layout.h>
#include <log4cplus/nullappender.h>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

constexpr const char* kPattern = "%D{%Y-%m-%d %H:%M:%S.%q} [%t] %-5p %b:%L %M - %m%n";
// On the console a line says what happened and where, without the time and the function's signature.
constexpr const char* kConsolePattern = "%-5p %b:%L - %m%n";

log4cplus::helpers::Properties DefaultProperties(const fs::path& logDir) {
    log4cplus::helpers::Properties p;
    if (logDir.empty()) {
        p.setProperty("log4cplus.rootLogger", "INFO");
        return p;
    }
    p.setProperty("log4cplus.rootLogger", "INFO, LOGFILE");
    p.setProperty("log4cplus.appender.LOGFILE", "log4cplus::RollingFileAppender");
    p.setProperty("log4cplus.appender.LOGFILE.File", (logDir / "mavo2qx.log").string());
    p.setProperty("log4cplus.appender.LOGFILE.CreateDirs", "true");
    p.setProperty("log4cplus.appender.LOGFILE.MaxFileSize", "5MB");
    p.setProperty("log4cplus.appender.LOGFILE.MaxBackupIndex", "3");
    p.setProperty("log4cplus.appender.LOGFILE.layout", "log4cplus::PatternLayout");
    p.setProperty("log4cplus.appender.LOGFILE.layout.ConversionPattern", kPattern);
    return p;
}

// A property's value with ${NAME} replaced as the configurator replaces it: by the property NAME, else the
// environment variable.
std::string Expanded(const log4cplus::helpers::Properties& props, std::string value) {
    for (int round = 0; round < 16; ++round) {
        const std::size_t open = value.find("${");
        const std::size_t close = open == std::string::npos ? open : value.find('}', open);
        if (close == std::string::npos)
            break;
        const std::string name = value.substr(open + 2, close - open - 2);
        std::string replacement = props.getProperty(name);
        if (replacement.empty() && !props.exists(name))
            if (const char* env = std::getenv(name.c_str()))
                replacement = env;
        value.replace(open, close - open + 1, replacement);
    }
    return value;
}

// Why a log file cannot be used: nothing for a regular file that can be opened for appending (made here when
// it is missing, as the appender would make it), or one in a folder not made yet (the appender's CreateDirs
// makes it). Anything else (a FIFO, which would hold every run at open for ever, a device, a folder) is
// found without opening it; a file or folder that refuses the write (its modes, a read-only or full file
// system) is found by the open, before the library could say so on the console in its own words.
std::error_code LogFileProblem(const fs::path& file) {
    const std::error_code problem = RegularFileProblem(file);
    if (problem && problem != std::errc::no_such_file_or_directory)
        return problem;
    std::error_code ec;
    if (problem && !fs::is_directory(file.parent_path(), ec))
        return {};
    const CFileDescriptor fd(
        ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666));
    return fd.IsOpen() ? std::error_code() : LastError();
}

// Each file appender whose file cannot be used is replaced by one that drops the events; the user hears of
// it once per file and run, on stderr.
void DropUnusableLogFiles(log4cplus::helpers::Properties& props) {
    static std::mutex mutex;
    static std::set<std::string> told;
    const std::string prefix = "log4cplus.appender.";
    for (const std::string& key : props.propertyNames()) {
        if (key.size() <= prefix.size() + 5 || key.compare(0, prefix.size(), prefix) != 0 ||
            key.compare(key.size() - 5, 5, ".File") != 0)
            continue;
        const std::string file = Expanded(props, props.getProperty(key));
        const std::error_code problem = LogFileProblem(file);
        if (!problem)
            continue;
        props.setProperty(key.substr(0, key.size() - 5), "log4cplus::NullAppender");
        const std::lock_guard<std::mutex> guard(mutex);
        if (told.insert(file).second)
            std::cerr << program_invocation_short_name << ": the log file " << file << " cannot be used ("
                      << problem.message() << "); running without a log file\n";
    }
}

// Notes memory that runs out while it lives (through the new handler, which then throws std::bad_alloc as
// operator new would): log4cplus's configurator catches what making an appender throws and goes on without
// it, and memory that runs out there would leave the program silently without its log.
class CMemoryThatRunsOutNoted {
public:
    CMemoryThatRunsOutNoted() : m_previous(std::set_new_handler(&Note)) { s_ranOut = false; }
    ~CMemoryThatRunsOutNoted() { std::set_new_handler(m_previous); }
    CMemoryThatRunsOutNoted(const CMemoryThatRunsOutNoted&) = delete;
    CMemoryThatRunsOutNoted& operator=(const CMemoryThatRunsOutNoted&) = delete;

    bool RanOut() const { return s_ranOut; }

private:
    static void Note() {
        s_ranOut = true;
        throw std::bad_alloc();
    }

    static inline std::atomic<bool> s_ranOut{false};
    std::new_handler m_previous;
};

// Keeps the appenders of a configuration until the process ends, never destroyed: log4cplus builds a line
// in an appender's destructor, and memory that runs out in a destructor ends the program, at its end (where
// the library's own shutdown drops the appenders) as at a later configuration. Each appender has written
// what it was given by then (the file appenders flush every event unless told otherwise), and the library's
// shutdown closes their files.
void KeepUntilTheEnd(const log4cplus::SharedAppenderPtrList& appenders) {
    static auto* const kept = new log4cplus::SharedAppenderPtrList();
    kept->insert(kept->end(), appenders.begin(), appenders.end());
}

} // namespace

bool ConfigureLogging(const fs::path& cfgFile, const fs::path& logDir, bool verbose) {
    // The library's own complaints ("log4cplus:ERROR ...") stay off the console: a log file that cannot be
    // used is told once, in the program's words (DropUnusableLogFiles). With --verbose the user asked to see
    // everything, the library's words on a configuration of their own included.
    log4cplus::helpers::LogLog::getLogLog()->setQuietMode(!verbose);
    log4cplus::Logger::getDefaultHierarchy().resetConfiguration();
    // A configuration of a few lines; anything but a regular file of a reasonable size is no configuration.
    // Its files are named after the log folder: without one they would land wherever the program runs (a
    // folder literally named "${MAVO2QX_LOG_DIR}" in the working folder), so it is not used then.
    std::string cfgText;
    const bool useFile =
        !cfgFile.empty() && !logDir.empty() && !ReadFileBytes(cfgFile, cfgText, kMaxLogConfigBytes);
    std::istringstream cfgStream(std::move(cfgText));
    log4cplus::helpers::Properties props =
        useFile ? log4cplus::helpers::Properties(cfgStream) : DefaultProperties(logDir);
    // Seen by ${...} in the file, ahead of the environment.
    props.setProperty("MAVO2QX_LOG_DIR", logDir.string());
    DropUnusableLogFiles(props);
    log4cplus::PropertyConfigurator configurator(props, log4cplus::Logger::getDefaultHierarchy(),
                                                 log4cplus::PropertyConfigurator::fShadowEnvironment |
                                                     log4cplus::PropertyConfigurator::fRecursiveExpansion);
    bool ranOut = false;
    {
        const CMemoryThatRunsOutNoted noted;
        configurator.configure();
        ranOut = noted.RanOut();
    }
    if (ranOut) {
        KeepUntilTheEnd(log4cplus::Logger::getRoot().getAllAppenders());
        throw std::bad_alloc();
    }

    log4cplus::Logger root = log4cplus::Logger::getRoot();
    if (verbose) {
        log4cplus::SharedAppenderPtr console(new log4cplus::ConsoleAppender(true, true));
        console->setName(LOG4CPLUS_TEXT("VERBOSE"));
        console->setLayout(std::make_unique<log4cplus::PatternLayout>(kConsolePattern));
        root.addAppender(console);
    }
    if (root.getAllAppenders().empty()) {
        log4cplus::SharedAppenderPtr none(new log4cplus::NullAppender());
        none->setName(LOG4CPLUS_TEXT("NONE"));
        root.addAppender(none);
    }
    KeepUntilTheEnd(root.getAllAppenders());
    return useFile;
}

namespace {

// The state folder, which holds the log files; without one the program says so once on stderr and runs
// without a log file, since a log file anywhere else (the working folder, which may be the source project)
// would be written where the user did not ask for it.
std::optional<fs::path> LogFolder() {
    std::string why;
    std::optional<fs::path> state = EnsureStateDir(&why);
    if (!state) {
        static std::once_flag told;
        std::call_once(told, [&why] {
            std::cerr << program_invocation_short_name << ": no state folder (" << why
                      << "); running without a log file and without the history of conversions\n";
        });
    }
    return state;
}

} // namespace

void QuietLoggingUntilConfigured(bool verbose) {
    log4cplus::helpers::LogLog::getLogLog()->setQuietMode(!verbose);
}

bool ConfigureProgramLogging(bool verbose) {
    const std::optional<fs::path> state = LogFolder();
    fs::path cfg;
    std::error_code ec;
    if (state && fs::is_regular_file(*state / "log4cplus.cfg", ec)) {
        cfg = *state / "log4cplus.cfg";
    } else {
        cfg = GetDataPath("log4cplus.cfg");
    }
    const bool fromFile = ConfigureLogging(cfg, state.value_or(fs::path()), verbose);
    MAVO_LOG_INFO("logging configured from " << (fromFile ? cfg.string() : std::string("built-in defaults")));
    if (const fs::path data = GetDataDir(); !data.empty())
        MAVO_LOG_INFO("data folder: " << data.string());
    return fromFile;
}

void EndLogging() noexcept {
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            log4cplus::Logger::getDefaultHierarchy().shutdown();
            return;
        } catch (const std::bad_alloc&) {
        }
    }
}
