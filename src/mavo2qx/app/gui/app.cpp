#include "app/gui/app.h"

#include "app/gui/crashhandler.h"
#include "app/gui/maindlg.h"
#include "app/gui/qttranslations.h"
#include "foundation/datadirs.h"
#include "foundation/language.h"
#include "foundation/log.h"
#include "foundation/logsetup.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <string>

int CMavo2QXApp::Run(int argc, char** argv) {
    QApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("mavo2qx"));
    application.setWindowIcon(QIcon(QStringLiteral(":/mavo2qx.png")));
    const bool verbose = QApplication::arguments().contains(QStringLiteral("--verbose"));
    ConfigureStartupLogging(verbose);
    // The data folder: $MAVO2QX_DATA_DIR, beside the program, or the source tree's data/.
    std::string why;
    if (!SetDataDir({}, &why)) {
        QMessageBox::critical(nullptr, QStringLiteral("Mavo2QX"), QString::fromStdString(why));
        return 1;
    }
    ConfigureProgramLogging(verbose);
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
