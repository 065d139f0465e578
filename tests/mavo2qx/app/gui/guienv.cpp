// The process-wide set-up of the dialog's tests. MAVO_TEST_LANGUAGE (0 Chinese, 1 English) chooses the
// interface language of a run, Qt's own texts included; without it the shipped choice holds.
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

class QtEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        std::error_code ec;
        m_state = CTempDir::Create("mavo2qx-guitest", ec);
        ASSERT_TRUE(m_state) << ec.message();
        // History, logs, crash reports and the working copy of reports go into the test's own folder.
        setenv("XDG_STATE_HOME", m_state->Path().c_str(), 1);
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
    void TearDown() override {
        m_app.reset();
        m_state.reset();
    }

private:
    int m_argc = 1;
    char m_name[16] = "mavo_gui_test";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QApplication> m_app;
    std::optional<CTempDir> m_state;
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

} // namespace
