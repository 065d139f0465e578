#include "foundation/log.h"
#include "foundation/logsetup.h"
#include "test_folder.h"

#include <gtest/gtest.h>
#include <log4cplus/hierarchy.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

class LogSetupTest : public TestFolder {
protected:
    void TearDown() override { log4cplus::Logger::getDefaultHierarchy().resetConfiguration(); }
};

TEST_F(LogSetupTest, DefaultWritesErrorsWithTheirSiteIntoTheLogFolder) {
    EXPECT_FALSE(ConfigureLogging(Root() / "missing.cfg", Root() / "logs"));
    MAVO_LOG_ERROR("加载Mavo工程文件失败");
    MAVO_LOG_DEBUG("not at the default level");
    log4cplus::Logger::getDefaultHierarchy().shutdown();
    const std::string log = Read(Root() / "logs/mavo2qx.log");
    EXPECT_NE(log.find("ERROR"), std::string::npos);
    EXPECT_NE(log.find("加载Mavo工程文件失败"), std::string::npos);
    EXPECT_NE(log.find("logsetup_test.cpp:"), std::string::npos);
    EXPECT_NE(log.find("TestBody"), std::string::npos); // the function's signature
    EXPECT_EQ(log.find("not at the default level"), std::string::npos);
}

TEST_F(LogSetupTest, ConfigurationFileWithTheLogFolderVariable) {
    const fs::path cfg = Put("log4cplus.cfg", "log4cplus.rootLogger=WARN, F\n"
                                              "log4cplus.appender.F=log4cplus::FileAppender\n"
                                              "log4cplus.appender.F.File=${MAVO2QX_LOG_DIR}/own.log\n"
                                              "log4cplus.appender.F.layout=log4cplus::PatternLayout\n"
                                              "log4cplus.appender.F.layout.ConversionPattern=%p %m%n\n");
    EXPECT_TRUE(ConfigureLogging(cfg, Root()));
    MAVO_LOG_WARN("警告 " << 42);
    MAVO_LOG_INFO("below the threshold");
    log4cplus::Logger::getDefaultHierarchy().shutdown();
    EXPECT_EQ(Read(Root() / "own.log"), "WARN 警告 42\n");
}

TEST_F(LogSetupTest, GarbageConfigurationDoesNotCrash) {
    const fs::path cfg = Put("log4cplus.cfg", std::string("\x00\xFF=\n log4cplus.rootLogger=\n==\n", 30));
    EXPECT_TRUE(ConfigureLogging(cfg, Root()));
    MAVO_LOG_ERROR("goes nowhere");
}

// A FIFO, a folder or a file far beyond any configuration in place of log4cplus.cfg is no configuration: the
// set-up ends at once (a FIFO is never waited on, a huge file never read) and the default logging is used.
TEST_F(LogSetupTest, SpecialOrHugeConfigurationGivesTheDefault) {
    const fs::path fifo = Root() / "fifo.cfg";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path folder = Root() / "folder.cfg";
    fs::create_directory(folder);
    const fs::path zero = Root() / "zero.cfg";
    fs::create_symlink("/dev/zero", zero);
    // Sparse: 4 GiB on the disk's books, no space taken.
    const fs::path huge = Put("huge.cfg", "log4cplus.rootLogger=WARN, F\n");
    fs::resize_file(huge, std::uintmax_t{4} << 30);
    for (const fs::path& cfg : {fifo, folder, zero, huge}) {
        const fs::path logs = Root() / ("logs-" + cfg.stem().string());
        EXPECT_FALSE(ConfigureLogging(cfg, logs)) << cfg;
        MAVO_LOG_ERROR("default in use");
        log4cplus::Logger::getDefaultHierarchy().shutdown();
        EXPECT_NE(Read(logs / "mavo2qx.log").find("default in use"), std::string::npos) << cfg;
    }
}

// A FIFO where the log file goes would hold every run at open for ever: the program runs without a log file
// and says so once on stderr, however often logging is set up; so for a folder in its place.
TEST_F(LogSetupTest, LogFileThatIsNoRegularFileIsNotUsed) {
    const fs::path fifoDir = Root() / "fifo";
    fs::create_directory(fifoDir);
    ASSERT_EQ(::mkfifo((fifoDir / "mavo2qx.log").c_str(), 0600), 0);
    const fs::path folderDir = Root() / "folder";
    fs::create_directories(folderDir / "mavo2qx.log");
    for (const fs::path& logs : {fifoDir, folderDir}) {
        SCOPED_TRACE(logs.filename().string());
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(ConfigureLogging({}, logs));
        MAVO_LOG_ERROR("goes nowhere");
        EXPECT_FALSE(ConfigureLogging({}, logs));
        MAVO_LOG_ERROR("goes nowhere again");
        log4cplus::Logger::getDefaultHierarchy().shutdown();
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(said, std::string(program_invocation_short_name) + ": the log file " +
                            (logs / "mavo2qx.log").string() + " cannot be used (" +
                            (logs == fifoDir ? "not a regular file" : "Is a directory") +
                            "); running without a log file\n");
    }
    EXPECT_EQ(fs::status(fifoDir / "mavo2qx.log").type(), fs::file_type::fifo);
    EXPECT_TRUE(fs::is_empty(folderDir / "mavo2qx.log"));
}

} // namespace
