// The process-wide set-up of the dialog's tests. MAVO_TEST_LANGUAGE (0 Chinese, 1 English) chooses the
// interface language of a run, Qt's own texts included; without it the shipped choice holds. Each test has a
// state folder of its own, so that what one test finds there (the history above all) does not depend on
// the tests that ran before it in the same process.
#include "app/gui/qttranslations.h"
#include "foundation/datadirs.h"
#include "foundation/language.h"
#include "foundation/tempdir.h"

#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

// History, logs, crash reports and the working copy of reports go into a folder of the running test's own,
// made before the test and removed after it; outside a test, into one of the process.
class StateFolder final : public ::testing::EmptyTestEventListener {
public:
    void OnTestProgramStart(const ::testing::UnitTest&) override { m_process = Fresh(); }
    void OnTestStart(const ::testing::TestInfo&) override { m_test = Fresh(); }
    void OnTestEnd(const ::testing::TestInfo&) override {
        m_test.reset();
        if (m_process)
            setenv("XDG_STATE_HOME", m_process->Path().c_str(), 1);
    }
    void OnTestProgramEnd(const ::testing::UnitTest&) override { m_process.reset(); }

private:
    static std::optional<CTempDir> Fresh() {
        std::error_code ec;
        std::optional<CTempDir> folder = CTempDir::Create("mavo2qx-guitest", ec);
        EXPECT_TRUE(folder) << ec.message();
        if (folder)
            setenv("XDG_STATE_HOME", folder->Path().c_str(), 1);
        return folder;
    }

    std::optional<CTempDir> m_process;
    std::optional<CTempDir> m_test;
};

class QtEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        ASSERT_TRUE(SetDataDir(std::filesystem::path(MAVO_BINARY_DIR) / "share" / "mavo2qx"));
        const char* language = std::getenv("MAVO_TEST_LANGUAGE");
        if (language != nullptr)
            SetProcessLanguage(std::atoi(language));
        // No display is needed.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        m_app = std::make_unique<QApplication>(m_argc, m_argv);
        if (language != nullptr)
            InstallQtTranslations(*m_app, GetLanguageTable().GetLanguageId());
    }
    void TearDown() override { m_app.reset(); }

private:
    int m_argc = 1;
    char m_name[16] = "mavo_gui_test";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QApplication> m_app;
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

[[maybe_unused]] const bool g_stateFolders = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new StateFolder);
    return true;
}();

} // namespace
