#include "app/gui/app.h"

#include "app/gui/crashhandler.h"
#include "app/gui/maindlg.h"
#include "app/gui/qttranslations.h"
#include "buildversion.h"
#include "foundation/datadirs.h"
#include "foundation/fileio.h"
#include "foundation/language.h"
#include "foundation/log.h"
#include "foundation/logsetup.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <algorithm>
#include <initializer_list>
#include <iostream>
#include <string>
#include <string_view>

const char* const kDialogUsage =
    "Usage: mavo2qx [--verbose] [Qt's options, such as -platform NAME]\n"
    "       mavo2qx --help | --version\n"
    "\n"
    "Opens the conversion dialog: choose a Mavo panel project (*.hmp, *.ump) and the folder in which the new "
    "QX\n"
    "project folder is created, and press Start. The dialog shows the conversion report as it grows, and "
    "opens\n"
    "the report page, the conversion history and the projects in their editors.\n"
    "\n"
    "  --verbose      print the log lines on stderr too (they always go to the log file,\n"
    "                 ~/.local/state/mavo2qx/mavo2qx.log unless XDG_STATE_HOME says otherwise)\n"
    "  --help, -h     print this text\n"
    "  --version      print the program's version\n"
    "\n"
    "The dialog and the report speak the language SoftLang.INI chooses (LANGUAGEID=0 Chinese, 1 English):\n"
    "the one in ~/.local/state/mavo2qx when there is one, else the one in the data folder "
    "($MAVO2QX_DATA_DIR,\n"
    "else <program>/../share/mavo2qx). mavo2qx-cli converts without a window.\n";

int CMavo2QXApp::Run(int argc, char** argv) {
    const auto given = [argc, argv](std::initializer_list<std::string_view> names) {
        return std::any_of(argv + 1, argv + argc, [names](const char* arg) {
            return std::find(names.begin(), names.end(), std::string_view(arg)) != names.end();
        });
    };
    // Asked for the usage or the version, the program answers on stdout and ends: Qt, which without a
    // display would end the program, is not started.
    if (given({"--help", "-h"})) {
        std::cout << kDialogUsage;
        return 0;
    }
    if (given({"--version"})) {
        std::cout << "mavo2qx " << MAVO2QX_VERSION << '\n';
        return 0;
    }
    const bool verbose = given({"--verbose"});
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
    // Qt has taken its own options out of the arguments: whatever else is left is a mistake, not a window.
    const QStringList arguments = QApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] != QStringLiteral("--verbose")) {
            std::cerr << "mavo2qx: unknown argument " << arguments[i].toStdString()
                      << " (mavo2qx --help shows the usage)\n";
            return 2;
        }
    }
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
