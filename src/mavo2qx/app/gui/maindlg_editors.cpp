// The editor lists, the buttons that open the projects in the editors, the report page, the history and
// the source-project information, and the jump from a report row to a running editor.
#include "app/core/editorjump.h"
#include "app/core/editorlists.h"
#include "app/core/history.h"
#include "app/core/srcprjinfo.h"
#include "app/core/winereg.h"
#include "app/gui/crashhandler.h"
#include "app/gui/hismsgdisplaydlg.h"
#include "app/gui/maindlg.h"
#include "app/gui/pathcombo.h"
#include "app/gui/pathtext.h"
#include "app/gui/treelistdisplay.h"
#include "foundation/convhelpers.h"
#include "foundation/pathjoin.h"
#include "foundation/strconv.h"
#include "foundation/systemreason.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

namespace fs = std::filesystem;

namespace {

// How long an opener is watched, and how often it is looked at (milliseconds). xdg-open that finds no
// program ends within a moment; one that started a browser in the foreground runs as long as the browser,
// which is no failure.
constexpr qint64 kOpenerWatchMs = 20000;
constexpr int kOpenerPollMs = 100;
constexpr int kLongRunPollMs = 1000;

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// An editor whose program is gone is named in the list, below the editors it offers, where it cannot be
// chosen, and in the list's tooltip; when the list has no editor to offer, in its place too. Offered, it
// would only start Wine, which sets up its prefix and then fails.
void NameMissingEditors(CPathComboBox* combo, const std::vector<_InstalledApp>& missing) {
    QStringList lines;
    for (const _InstalledApp& editor : missing)
        lines << Q(FormatLangText("STR_9875", MixedToUtf8(editor.ProgramPath.string())));
    combo->SetNotes(lines);
    combo->setPlaceholderText(combo->currentIndex() < 0 && !lines.isEmpty() ? lines.front() : QString());
}

// Each entry of an editor list shows the editor's program; its Wine prefix rides along as the item's data.
void FillEditorCombo(CPathComboBox* combo, CBaseApp& finder, int kind, int edition,
                     const std::set<std::string>& names) {
    std::optional<std::vector<_InstalledApp>> editors = FillEditorList(finder, kind, edition, names);
    if (!editors)
        return;
    const std::vector<_InstalledApp> missing = TakeMissingPrograms(*editors);
    for (const _InstalledApp& editor : *editors)
        combo->addItem(Q(editor.ProgramPath.string()), Q(editor.WinePrefix.string()));
    if (!editors->empty())
        combo->setCurrentIndex(0);
    NameMissingEditors(combo, missing);
}

// The editor chosen in a list; nullopt when none is.
std::optional<_InstalledApp> ChosenEditor(const QComboBox* combo) {
    if (combo->currentIndex() < 0)
        return std::nullopt;
    return _InstalledApp{
        true, {}, combo->currentText().toStdString(), combo->currentData().toString().toStdString()};
}

} // namespace

std::error_code CMavo2QXDlg::RunProgram(const SpawnRequest& request, std::shared_ptr<ProgramEnd> end) {
    return SpawnDetached(request, std::move(end));
}

void CMavo2QXDlg::OpenWithDesktop(const fs::path& target, const fs::path& workDir, const char* textId) {
    auto end = std::make_shared<ProgramEnd>();
    const std::string shown = MixedToUtf8(target.string());
    if (const std::error_code ec = RunProgram(DesktopOpenRequest(target, workDir), end)) {
        ShowMessage(FormatLangText(textId, DesktopOpenFailure(ec, 0), shown), LangText("STR_1043"),
                    MessageKind::Critical);
        return;
    }
    WatchProgram(std::move(end), kOpenerWatchMs, [this, textId, shown](int exitCode) {
        ShowMessage(FormatLangText(textId, DesktopOpenFailure({}, exitCode), shown), LangText("STR_1043"),
                    MessageKind::Critical);
    });
}

// The program runs on its own; the dialog looks at its end now and then and tells the user when it failed.
void CMavo2QXDlg::WatchProgram(std::shared_ptr<ProgramEnd> end, qint64 watchMs,
                               std::function<void(int)> onFailure) {
    auto* timer = new QTimer(this);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    connect(timer, &QTimer::timeout, this,
            [timer, clock, watchMs, end = std::move(end), onFailure = std::move(onFailure)] {
                const bool expired = watchMs > 0 && clock->hasExpired(watchMs);
                if (!end->ended && !expired) {
                    // A program that runs on (an editor the user works in) is looked at less often.
                    if (clock->hasExpired(kOpenerWatchMs))
                        timer->setInterval(kLongRunPollMs);
                    return;
                }
                timer->stop();
                timer->deleteLater();
                if (end->ended && end->exitCode != 0)
                    onFailure(end->exitCode);
            });
    timer->start(kOpenerPollMs);
}

// An editor under Wine that cannot open the project ends with an error, at once or after Wine has set up
// its prefix; one that the user closes later with an error is told too.
void CMavo2QXDlg::LaunchEditor(const _InstalledApp& editor, const fs::path& project) {
    const SpawnRequest request = EditorLaunchRequest(editor, project);
    const std::string program = MixedToUtf8(editor.ProgramPath.string());
    const std::string shownProject = MixedToUtf8(project.string());
    auto end = std::make_shared<ProgramEnd>();
    if (const std::error_code ec = RunProgram(request, end)) {
        ShowMessage(FormatLangText("STR_9856", ProgramFailure(request.Program, ec, 0), program, shownProject),
                    LangText("STR_1043"), MessageKind::Critical);
        return;
    }
    WatchProgram(std::move(end), 0, [this, name = request.Program, program, shownProject](int exitCode) {
        ShowMessage(FormatLangText("STR_9857", ProgramFailure(name, {}, exitCode), program, shownProject),
                    LangText("STR_1043"), MessageKind::Critical);
    });
}

void CMavo2QXDlg::FillEditorLists() {
    m_finder.ScanInstalledApps(FindWinePrefixes());
    m_finder.ScanRunningApps(kEditorMavoHmp, "Desk.exe");
    m_finder.ScanRunningApps(kEditorMavoUmp, "Desk.exe");
    m_finder.ScanRunningApps(kEditorQx, "PanelDesk.exe");
    FillEditorCombo(m_comboMavoEditor, m_finder, kEditorMavoHmp, m_nBrandEdition, m_setMavoAppNames);
    FillEditorCombo(m_comboQxEditor, m_finder, kEditorQx, m_nBrandEdition, m_setQxAppNames);
}

void CMavo2QXDlg::RefreshOldFamilyEditors() {
    m_comboMavoEditor->clear();
    NameMissingEditors(m_comboMavoEditor, {});
    const int kind = MavoEditorKindOf(m_strSrcPrjPath);
    if (kind != 0)
        FillEditorCombo(m_comboMavoEditor, m_finder, kind, m_nBrandEdition,
                        kind == kEditorMavoUmp ? m_setMavoUAppNames : m_setMavoAppNames);
    // The list now holds the editors of this kind of project.
    m_btnOpenPrj->setEnabled(m_comboMavoEditor->isEnabled() && CanOpenSource());
}

void CMavo2QXDlg::OnBnClickedButtonOpenPrj() {
    const std::optional<_InstalledApp> editor = ChosenEditor(m_comboMavoEditor);
    if (!editor)
        return;
    if (const std::string refusal = SourceRefusal(); !refusal.empty()) {
        ShowMessage(refusal, LangText("STR_1043"), MessageKind::Warning);
        return;
    }
    LaunchEditor(*editor, m_strSrcPrjPath);
}

void CMavo2QXDlg::OnBnClickedButtonOpenNewPrj() {
    const std::optional<_InstalledApp> editor = ChosenEditor(m_comboQxEditor);
    if (!editor)
        return;
    // The converted project, whichever folder was chosen for the next one since.
    std::error_code ec;
    if (!HasConvertedProject() || !fs::is_directory(m_shownNewPrjDir, ec)) {
        ShowMessage(LangText("STR_1049"), LangText("STR_1043"), MessageKind::Warning);
        return;
    }
    LaunchEditor(*editor, NewProjectFile(m_shownNewPrjDir));
}

void CMavo2QXDlg::OnBnClickedButtonOpenReport() {
    if (!HasConvertedProject())
        return;
    auto end = std::make_shared<ProgramEnd>();
    std::string page;
    const std::string failure = OpenReportPage(m_shownNewPrjDir, [&](const SpawnRequest& request) {
        const std::error_code ec = RunProgram(request, end);
        if (!ec && !request.Args.empty())
            page = MixedToUtf8(request.Args.front());
        return ec;
    });
    if (!failure.empty())
        ShowMessage(failure, LangText("STR_1043"), MessageKind::Critical);
    if (!page.empty())
        WatchProgram(std::move(end), kOpenerWatchMs, [this, page](int exitCode) {
            ShowMessage(FormatLangText("STR_9601", DesktopOpenFailure({}, exitCode), page),
                        LangText("STR_1043"), MessageKind::Critical);
        });
}

// The folder the row shows: choosing another target folder since does not change which project it names.
void CMavo2QXDlg::OnBnClickedButtonOpenFolder() {
    const fs::path folder = m_shownNewPrjDir;
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(folder, ec)) {
        ShowMessage(LangText("STR_1049"), LangText("STR_1043"), MessageKind::Warning);
        return;
    }
    OpenWithDesktop(folder, {}, "STR_9602");
}

void CMavo2QXDlg::OnBnClickedButtonHistory() {
    std::vector<_tagHistoryRecord> records;
    bool loaded = false;
    std::string failure;
    fs::path setAside;
    // The history's lock may be held by a conversion of another process until it has saved, and a long
    // history takes its moment to read and write: the window goes on meanwhile. A file that is no history,
    // or cannot be read, is shown as an empty list, with why, and never written over.
    if (!WaitOffUiThread([&records, &loaded, &failure, &setAside] {
            loaded = LoadHistoryRecord(records, HistoryFilePath(), &failure, &setAside);
        }))
        return;
    if (!setAside.empty())
        ShowStatusNote(FormatLangText("STR_9925", setAside.string()));
    const std::vector<_tagHistoryRecord> shown = records;
    CHisMsgDisplayDlg history(records, this);
    if (!loaded)
        history.SetLoadFailure(failure);
    history.SetMessageBox([this](const QString& text, const QString& caption,
                                 QMessageBox::StandardButtons buttons) {
        if (buttons.testFlag(QMessageBox::Yes))
            return AskYesNo(text.toStdString(), caption.toStdString()) ? QMessageBox::Yes : QMessageBox::No;
        // What the history view says without asking is why an entry cannot be shown.
        ShowMessage(text.toStdString(), caption.toStdString(), MessageKind::Warning);
        return QMessageBox::Ok;
    });
    const bool open = history.exec() == QDialog::Accepted && history.OpenReportRequested();
    // Conversions that ended while the list was shown keep their records; what the user deleted stays
    // deleted, whether the chosen report can be shown or not. A history the user did not change is not
    // written: its lock may be held for a while, and a write may fail for nothing.
    if (loaded && records != shown) {
        HistoryWrite saved;
        if (!WaitOffUiThread([&shown, &records, &saved] { saved = SaveHistoryEdits(shown, records); }))
            return;
        if (!saved)
            ShowMessage(FormatLangText("STR_9926", saved.Failure()), LangText("STR_1043"),
                        MessageKind::Warning);
    }
    if (open)
        ShowHistoryEntry(history.DstPrjPath());
}

bool CMavo2QXDlg::WaitOffUiThread(const std::function<void()>& work) {
    PauseControls();
    QEventLoop loop;
    m_waitingOffUiThread = true;
    // Memory that runs out in the work ends it, and is told here; a thread that cannot start (memory or
    // threads run out) leaves the work to this thread, the window waiting.
    bool ranOut = false;
    const auto guarded = [&work, &ranOut] {
        try {
            work();
        } catch (const std::bad_alloc&) {
            ranOut = true;
        }
    };
    std::thread thread;
    const std::error_code notStarted = StartThread(thread, [&guarded, &loop] {
        const CCrashThreadScope crashScope;
        guarded();
        // Queued: the loop may not run yet, and it is the window's thread that ends it.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    if (notStarted) {
        guarded();
    } else {
        loop.exec();
        thread.join();
    }
    m_waitingOffUiThread = false;
    ResumeControls();
    if (const std::optional<int> close = std::exchange(m_closeWhenIdle, std::nullopt)) {
        done(*close);
        return false;
    }
    if (ranOut) {
        ShowMessage(SystemReason(std::make_error_code(std::errc::not_enough_memory)), LangText("STR_1043"),
                    MessageKind::Critical);
        return false;
    }
    return true;
}

int CMavo2QXDlg::ShowHistoryEntry(const std::string& newProjectDir) {
    // The history names folders in UTF-8; one made on Chinese Windows is named in CP936 on the disk.
    const int result = LoadHistoryReport(HistoryReportPath(DiskPathOf(newProjectDir)));
    // A report that cannot be shown leaves the source and the target as the fields show them, and Start
    // converts that project; an empty editor list (-10, -11) is no failure of the report.
    if (result < 0 && result > -10)
        return result;
    m_nPrepStatus = 0;
    m_strParentDir = m_strTargetDir;
    return result;
}

void CMavo2QXDlg::OnBnClickedButtonPrjInfo() {
    // Without a project there is nothing to tell: a box of empty fields would read as a project without
    // a panel and without PLCs.
    if (const std::string refusal = SourceRefusal(); !refusal.empty()) {
        ShowMessage(refusal, LangText("STR_1043"), MessageKind::Warning);
        return;
    }
    _SrcPrjInfo info;
    info.PrjPath = m_strSrcPrjPath;
    if (!ReadSrcPrjInfo(info)) {
        ShowMessage(TextNaming(LangText("STR_1016"), m_strSrcPrjPath), LangText("STR_1043"),
                    MessageKind::Warning);
        return;
    }
    ShowMessage(FormatSrcPrjInfoText(info, FormatCreationTime(info.PrjPath)), LangText("STR_1055"),
                MessageKind::Information);
    m_btnStart->setEnabled(true);
}

std::string CMavo2QXDlg::SourceRefusal() const {
    if (m_strSrcPrjPath.empty())
        return LangText("STR_1053");
    const std::string refusal = SourceFileRefusal(m_strSrcPrjPath);
    return refusal.empty() ? refusal : TextNaming(refusal, m_strSrcPrjPath);
}

// The editors run under Wine: the jump is sent from inside their Wine session by the helper program.
void CMavo2QXDlg::JumpToPart(const ReportJumpTarget& target) {
    if (m_strSrcDir.empty() || !HasConvertedProject())
        return;
    const int kind = JumpSourceKind(m_strSrcPrjPath);
    CBaseApp finder;
    ScanEditorsForJump(finder, m_nBrandEdition, kind,
                       kind == kEditorMavoHmp ? m_setMavoAppNames : m_setMavoUAppNames, m_setQxAppNames);
    const EditorJump jump{target.ScreenID, target.PartName, target.Caption,
                          m_strSrcPrjPath, m_strSrcDir,     m_shownNewPrjDir};
    for (const SpawnRequest& request : JumpRequests(finder, kind, jump, FindJumpHelper()))
        RunProgram(request);
}
