#include "app/gui/app.h"

#include "app/gui/crashhandler.h"
#include "app/gui/maindlg.h"
#include "foundation/datadirs.h"
#include "foundation/log.h"
#include "foundation/logsetup.h"

#include <QApplication>
#include <QMessageBox>
#include <string>

int CMavo2QXApp::Run(int argc, char** argv) {
    QApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("mavo2qx"));
    // The data folder: $MAVO2QX_DATA_DIR, beside the program, or the source tree's data/.
    if (!SetDataDir({})) {
        QMessageBox::critical(
            nullptr, QStringLiteral("Mavo2QX"),
            QStringLiteral("The data folder of Mavo2QX was not found (set MAVO2QX_DATA_DIR)."));
        return 1;
    }
    ConfigureProgramLogging();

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
