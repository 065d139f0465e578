#include "app/gui/app.h"

#include "app/gui/crashhandler.h"
#include "app/gui/maindlg.h"
#include "app/gui/qttranslations.h"
#include "foundation/datadirs.h"
#include "foundation/fileio.h"
#include "foundation/language.h"
#include "foundation/log.h"
#include "foundation/logsetup.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <algorithm>
#include <string>
#include <string_view>

int CMavo2QXApp::Run(int argc, char** argv) {
    const bool verbose = std::any_of(argv + 1, argv + argc,
                                     [](const char* arg) { return std::string_view(arg) == "--verbose"; });
    // A file-size limit makes a write fail with its reason, like a full disk, instead of ending the program.
    IgnoreFileSizeLimitSignal();
    ConfigureStartupLogging(verbose);
    // The data folder: $MAVO2QX_DATA_DIR, beside the program, or the source tree's data/. It holds the
    // language files, and the interface language must be known before Qt reads its system locale.
    std::string why;
    const bool dataDirSet = SetDataDir({}, &why);
    if (dataDirSet) {
        ConfigureProgramLogging(verbose);
        SetQtSystemLocale(GetLanguageTable().GetLanguageId());
    }
    QApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("mavo2qx"));
    application.setWindowIcon(QIcon(QStringLiteral(":/mavo2qx.png")));
    if (!dataDirSet) {
        QMessageBox::critical(nullptr, QStringLiteral("Mavo2QX"), QString::fromStdString(why));
        return 1;
    }
    if (!InstallQtTranslations(application, GetLanguageTable().GetLanguageId()))
        MAVO_LOG_WARN("Qt's translation of the interface language is not installed (qt6-translations-l10n); "
                      "Qt's own texts stay English");

    std::string error;
    if (!InstallCrashHandler(DefaultCrashReportDir(), error)) {
        QMessageBox::critical(nullptr, QStringLiteral("Mavo2QX"), QString::fromStdString(error));
        MAVO_LOG_ERROR("崩溃模块初始化失败");
        return 1;
    }

    CMavo2QXDlg dialog;
    dialog.OnInitDialog();
    dialog.exec();
    return 0;
}
