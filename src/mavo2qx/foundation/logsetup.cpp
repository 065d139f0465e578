#include "foundation/logsetup.h"

#include "foundation/datadirs.h"
#include "foundation/fileio.h"
#include "foundation/log.h"
#include "foundation/readlimits.h"

#include <log4cplus/configurator.h>
#include <log4cplus/consoleappender.h>
#include <log4cplus/helpers/property.h>
#include <log4cplus/hierarchy.h>
#include <log4cplus/layout.h>
#include <log4cplus/nullappender.h>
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

} // namespace

bool ConfigureLogging(const fs::path& cfgFile, const fs::path& logDir, bool verbose) {
    log4cplus::Logger::getDefaultHierarchy().resetConfiguration();
    // A configuration of a few lines; anything but a regular file of a reasonable size is no configuration.
    std::string cfgText;
    const bool useFile = !cfgFile.empty() && !ReadFileBytes(cfgFile, cfgText, kMaxLogConfigBytes);
    std::istringstream cfgStream(std::move(cfgText));
    log4cplus::helpers::Properties props =
        useFile ? log4cplus::helpers::Properties(cfgStream) : DefaultProperties(logDir);
    // Seen by ${...} in the file, ahead of the environment.
    props.setProperty("MAVO2QX_LOG_DIR", logDir.string());
    log4cplus::PropertyConfigurator configurator(props, log4cplus::Logger::getDefaultHierarchy(),
                                                 log4cplus::PropertyConfigurator::fShadowEnvironment |
                                                     log4cplus::PropertyConfigurator::fRecursiveExpansion);
    configurator.configure();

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
    return useFile;
}

void ConfigureStartupLogging(bool verbose) {
    // Nothing said while the state folder is made goes to the console unasked.
    ConfigureLogging({}, {}, verbose);
    if (const std::optional<fs::path> state = EnsureStateDir())
        ConfigureLogging({}, *state, verbose);
}

bool ConfigureProgramLogging(bool verbose) {
    const std::optional<fs::path> state = EnsureStateDir();
    fs::path cfg;
    std::error_code ec;
    if (state && fs::is_regular_file(*state / "log4cplus.cfg", ec)) {
        cfg = *state / "log4cplus.cfg";
    } else {
        cfg = GetDataPath("log4cplus.cfg");
    }
    const bool fromFile = ConfigureLogging(cfg, state.value_or(fs::path()), verbose);
    MAVO_LOG_INFO("logging configured from " << (fromFile ? cfg.string() : std::string("built-in defaults")));
    MAVO_LOG_INFO("data folder: " << GetDataDir().string());
    return fromFile;
}
