#include "app/gui/app.h"

#include "app/gui/crashhandler.h"
#include "app/gui/dialogargs.h"
#include "app/gui/maindlg.h"
#include "app/gui/platformstart.h"
#include "app/gui/qttranslations.h"
#include "buildversion.h"
#include "foundation/datadirs.h"
#include "foundation/fileio.h"
#include "foundation/format.h"
#include "foundation/language.h"
#include "foundation/log.h"
#include "foundation/logsetup.h"
#include "foundation/strconv.h"
#include "memory/allocationrecord.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <iostream>
#include <optional>
#include <span>
#include <string>

const char* const kDialogUsage =
    "Usage: mavo2qx [--verbose] [Qt's options]\n"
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
    "Qt's own options go to Qt: -platform NAME, -platformpluginpath PATH, -platformtheme NAME,\n"
    "-plugin NAME, -qwindowgeometry GEOMETRY, -qwindowicon FILE, -qwindowtitle TITLE, -session ID,\n"
    "-style NAME, -stylesheet FILE, -qmljsdebugger VALUE, -reverse, -widgetcount, -testability, and\n"
    "on X11 -display NAME, -geometry GEOMETRY, -title TITLE, -icon FILE, -name NAME, -visual ID,\n"
    "-nograb and -dograb. Any other argument ends the program with exit status 2: the project is\n"
    "chosen in the dialog. Without a display to open the window on, the program says so in one line\n"
    "and ends with exit status 1.\n"
    "\n"
    "The dialog and the report speak the language SoftLang.INI chooses (LANGUAGEID=0 Chinese, 1 English):\n"
    "the one in ~/.local/state/mavo2qx when there is one, else the one in the data folder "
    "($MAVO2QX_DATA_DIR,\n"
    "else <program>/../share/mavo2qx). mavo2qx-cli converts without a window.\n";

namespace {

// The text of an id in the interface language, or the English one when the language table is not there.
template <typename... Args>
std::string TextOrEnglish(bool tableLoaded, const char* id, std::string_view english, const Args&... args) {
    if (tableLoaded && !LangText(id).empty())
        return FormatLangText(id, args...);
    return FormatWString(english, args...);
}

// The program's line when Qt's platform does not start: without a display, the window cannot be opened,
// and the command-line program converts all the same.
std::string PlatformFailureLine(const PlatformFailure& failure, bool tableLoaded) {
    if (!failure.noDisplay)
        return TextOrEnglish(
            tableLoaded, "STR_9883",
            "The window cannot be opened, since Qt's platform did not start (%s); mavo2qx-cli "
            "converts without a window",
            failure.qtReason);
    const std::string display = failure.display.empty()
                                    ? std::string()
                                    : TextOrEnglish(tableLoaded, "STR_9895", "%s (%s)", "", failure.display);
    return TextOrEnglish(tableLoaded, "STR_9882",
                         "There is no display to open the window on%s; mavo2qx-cli converts without one",
                         display);
}

} // namespace

int CMavo2QXApp::Run(int argc, char** argv) {
    // Asked for the usage or the version, or given a wrong argument, the program answers and ends before
    // Qt starts: Qt, which without a display would end the program, would otherwise have the last word.
    const std::span<const char* const> all(argv, static_cast<std::size_t>(argc));
    const DialogArguments args = ParseDialogArguments(all.empty() ? all : all.subspan(1));
    switch (args.command) {
    case DialogArguments::Command::Help:
        std::cout << kDialogUsage;
        return 0;
    case DialogArguments::Command::Version:
        std::cout << "mavo2qx " << MAVO2QX_VERSION << '\n';
        return 0;
    case DialogArguments::Command::UsageError:
        std::cerr << args.errorLine << '\n';
        return 2;
    case DialogArguments::Command::Open:
        break;
    }
    const bool verbose = args.verbose;
    // An allocation that failed while the dialog starts, also one that a library hid (a row missing from a
    // table of the data folder, which every conversion would then miss), ends the program as memory that
    // runs out there does (see main).
    const mavo::memory::CAllocationWatch start;
    // A file-size limit makes a write fail with its reason, like a full disk, instead of ending the program.
    IgnoreFileSizeLimitSignal();
    // A stderr whose reader has gone (a closed log pipe, with --verbose) fails the log lines, and ends no
    // conversion half way.
    CatchBrokenPipeSignal();
    QuietLoggingUntilConfigured(verbose);
    // The data folder: $MAVO2QX_DATA_DIR, beside the program, or the source tree's data/. It holds the
    // language files, and the interface language must be known before Qt reads its system locale. Logging
    // is set up once, by its configuration.
    std::string why;
    const bool dataDirSet = SetDataDir({}, &why);
    ConfigureProgramLogging(verbose);
    if (dataDirSet)
        SetQtSystemLocale(GetLanguageTable().GetLanguageId());
    else
        MAVO_LOG_ERROR(why);
    // Qt would end the program with its own lines and an abort when there is no display.
    std::optional<CPlatformStartWatch> platformWatch(
        std::in_place,
        [dataDirSet](const PlatformFailure& failure) { return PlatformFailureLine(failure, dataDirSet); });
    QApplication application(argc, argv);
    platformWatch.reset();
    application.setApplicationName(QStringLiteral("mavo2qx"));
    application.setWindowIcon(QIcon(QStringLiteral(":/mavo2qx.png")));
    if (!dataDirSet) {
        QMessageBox::critical(nullptr, QStringLiteral("Mavo2QX"), QString::fromStdString(why));
        return 1;
    }
    // The C library's text converters are opened before any work, which could do nothing sound without
    // them.
    if (const std::string unopened = OpenTextConverters(); !unopened.empty()) {
        QMessageBox::critical(nullptr, QStringLiteral("Mavo2QX"),
                              QString::fromStdString(TextOrEnglish(
                                  true, "STR_9950", "The C library cannot convert text (%s)", unopened)));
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
    start.ThrowIfFailed();
    dialog.exec();
    return 0;
}
