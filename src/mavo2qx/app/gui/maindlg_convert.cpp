// The start button, the conversion worker and the result views of the main dialog.
#include "app/core/history.h"
#include "app/core/reporthistory.h"
#include "app/gui/crashhandler.h"
#include "app/gui/maindlg.h"
#include "app/gui/pathcombo.h"
#include "app/gui/pathtext.h"
#include "app/gui/resultmodels.h"
#include "app/gui/treelistdisplay.h"
#include "app/gui/workerbridge.h"
#include "foundation/datadirs.h"
#include "foundation/log.h"
#include "foundation/systemreason.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <algorithm>
#include <new>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The least and the most time one turn of the event loop gives to taking a worker's items, and how often
// the pages are brought in step while more items come (milliseconds).
constexpr qint64 kShowBudgetMs = 20;
constexpr qint64 kLongestTurnMs = 40;
constexpr qint64 kSyncIntervalMs = 200;
// The time between two changes of the page in view, at least, in its layouts.
constexpr qint64 kLayoutShare = 5;

// The pages of the report's items, in the order they are brought in step: the filters show rows of the
// All page's model.
constexpr int kItemPages[] = {kPageAll, kPageWarnings, kPageErrors};

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// A failure, followed by the line that says the conversion is not in the history when it could not be
// recorded.
std::string WithHistoryLine(const std::string& text, const ConversionResult& result) {
    return result.HistoryFailureText.empty() ? text : text + "\n" + result.HistoryFailureText;
}

} // namespace

// ---- The start -------------------------------------------------------------------------------------------

void CMavo2QXDlg::OnBnClickedButtonStart() {
    // The button is disabled while a worker runs; a second worker must never share the converter.
    if (IsWorkerRunning())
        return;
    const std::string caption = LangText("STR_1043");
    if (const std::string refusal = SourceRefusal(); !refusal.empty()) {
        ShowMessage(refusal, caption, MessageKind::Warning);
        return;
    }
    m_hmiInfo.ModelFound = false;
    // The project file is read once: for the question, and by the conversion after it.
    pugi::xml_document sourceDoc;
    const PrepareResult prepared = PrepareHmiInfo(*m_converter, m_strSrcPrjPath, m_hmiInfo, sourceDoc);
    m_nPrepStatus = prepared == PrepareResult::Ok ? 0 : -1;
    // What cannot be converted is refused before the question, which would otherwise name the panels of
    // the project read before. A source that did not load is refused by the job below, which reads it
    // again and names why it did not load.
    if (prepared == PrepareResult::TablesMissing) {
        ShowMessage(LangText("STR_1047"), caption, MessageKind::Critical);
        return;
    }
    ConversionRequest request;
    request.SourcePrjFile = m_strSrcPrjPath;
    request.TargetParent = m_strTargetDir;
    request.DataDir = GetDataDir();
    request.LanguageId = GetLanguageTable().GetLanguageId();
    request.BrandEdition = m_nBrandEdition;
    // The job checks the data folder, the source and the folder for the new project, and takes the
    // document and the panels read above: every refusal it knows is told before the question, which would
    // otherwise ask about a conversion that cannot start. Nothing is created when it refuses; the new
    // project folder is created and filled on the worker.
    auto job = std::make_unique<CConversionJob>(*m_converter, request, &ConversionSink());
    if (prepared == PrepareResult::Ok)
        job->UseSourceDocument(std::move(sourceDoc), m_hmiInfo);
    if (!job->Prepare()) {
        ShowRefusal(job->Result());
        return;
    }
    m_hmiInfo = job->HmiInfo();
    const std::string question = FormatWString("%s\n%s%s\n%s%s", LangText("STR_1042"), LangText("STR_4057"),
                                               m_hmiInfo.SrcModel, LangText("STR_4058"), m_hmiInfo.DstModel);
    if (!AskYesNo(question, caption))
        return;
    // The source may have gone while the user was asked; a folder for the new project that went meanwhile
    // is found when the worker creates the project in it.
    if (const std::string refusal = SourceRefusal(); !refusal.empty()) {
        ShowMessage(refusal, caption, MessageKind::Warning);
        return;
    }
    // The new project has its folder once the conversion finishes (see OnConversionEnded).
    m_strNewPrjDir.clear();
    m_strReportPath.clear();
    m_job = std::move(job);

    m_nLoadResult = 0;
    ClearResults();
    EnableControls(false);
    OnProgress(0);

    m_workerKind = WorkerKind::Conversion;
    // The job records the conversion in the history when it finishes. A thread that cannot start (memory or
    // threads run out) leaves the conversion not begun, and says why.
    if (const std::error_code ec = StartThread(m_worker, [this] { ThreadStartConvert(); })) {
        m_job.reset();
        m_workerKind = WorkerKind::None;
        EnableControls(true);
        ShowMessage(LangText("STR_1050") + ": " + SystemReason(ec), caption, MessageKind::Critical);
    }
}

// What the user chose and cannot be done as it stands is a warning; a data folder that lacks what every
// conversion needs, or a folder that refuses the new project, is an error.
void CMavo2QXDlg::ShowRefusal(const ConversionResult& refused) {
    const std::string text = WithHistoryLine(FailureMessage(refused), refused);
    switch (refused.Refusal) {
    case ConversionRefusal::TargetMissing:
        // The one refusal that is told without a caption.
        ShowMessage(text, {}, MessageKind::Warning);
        return;
    case ConversionRefusal::NoSource:
    case ConversionRefusal::Source:
    case ConversionRefusal::TargetNotFolder:
    case ConversionRefusal::TargetInSource:
        ShowMessage(text, LangText("STR_1043"), MessageKind::Warning);
        return;
    case ConversionRefusal::None:
    case ConversionRefusal::DataFolder:
    case ConversionRefusal::TargetNotWritable:
    case ConversionRefusal::Memory:
        ShowMessage(text, LangText("STR_1043"), MessageKind::Critical);
        return;
    }
}

std::error_code CMavo2QXDlg::StartThread(std::thread& thread, std::function<void()> work) {
    try {
        thread = std::thread(std::move(work));
    } catch (const std::system_error& e) {
        return e.code();
    } catch (const std::bad_alloc&) {
        return std::make_error_code(std::errc::not_enough_memory);
    }
    return {};
}

IReportSink& CMavo2QXDlg::ConversionSink() {
    return *m_bridge;
}

void CMavo2QXDlg::ThreadStartConvert() {
    const CCrashThreadScope crashScope;
    // Items, progress and the end reach the dialog through the bridge.
    m_job->Run();
}

// ---- What the workers report
// -------------------------------------------------------------------------------

void CMavo2QXDlg::JoinWorker() {
    if (m_worker.joinable())
        m_worker.join();
}

// A worker reports far faster than a tree view takes rows: the items are taken in turns of the event loop,
// each ending when its time is up, so that the dialog repaints and answers the user between turns. A turn
// gives the items as long as the dialog took since the last one (within bounds), so that the time to show
// a report stays in proportion to its size. The pages are brought in step with the items in turns of their
// own (SyncNextPage), now and then while more come and once more when the worker has ended. The progress is
// shown as the worker reports it, however far the pages are behind.
void CMavo2QXDlg::TakeWorkerEvents() {
    const qint64 budget =
        std::clamp(m_betweenTurns.isValid() ? m_betweenTurns.elapsed() : 0, kShowBudgetMs, kLongestTurnMs);
    QElapsedTimer turn;
    turn.start();
    while (!m_workerEnd && !turn.hasExpired(budget)) {
        const CWorkerBridge::Taken taken = m_bridge->Take();
        for (const int percent : taken.progress)
            OnProgress(percent);
        const CWorkerBridge::Events& events = taken.events;
        if (events.empty())
            break;
        for (std::size_t i = 0; i < events.size(); ++i) {
            const CWorkerBridge::Event event = events[i];
            if (event.kind == CWorkerBridge::Event::Kind::Item) {
                // Rows nobody will see are not taken while the window closes.
                if (m_closeWhenIdle)
                    continue;
                if (!std::exchange(m_itemsToShow, true))
                    RetractUndecidedRows();
                m_views.AddReportNode(event.id, event.errorType, event.screenId, event.partName,
                                      event.caption, event.option);
                continue;
            }
            // The worker's last act was to report its end. Everything it reported before is shown first:
            // its end is taken once the pages show every row.
            m_workerEnd = WorkerEnd{event.succeeded, std::string(event.failureText)};
            // Whether to stop it is no question any more.
            WithdrawCloseQuestion();
            if (m_closeWhenIdle)
                FinishEndedWorker();
            else
                StartSync(true);
            return;
        }
    }
    const bool pending = m_bridge->Pending();
    // The page in view lays out all its rows after each change: it is changed at most once in so long as
    // its last layout took several times.
    qint64 interval = kSyncIntervalMs;
    if (const auto* tree = qobject_cast<const CTreeListDisplay*>(m_tab->currentWidget()))
        interval = std::max(interval, kLayoutShare * tree->LayoutMs());
    if (m_itemsToShow && m_nextSyncPage < 0 &&
        (!pending || !m_sinceSync.isValid() || m_sinceSync.hasExpired(interval)))
        StartSync(false);
    if (pending) {
        m_drainTimer->start(0);
        m_betweenTurns.start();
    } else {
        m_betweenTurns.invalidate();
    }
}

void CMavo2QXDlg::StartSync(bool all) {
    m_itemsToShow = false;
    m_sinceSync.start();
    m_syncAll = all;
    m_nextSyncPage = 0;
    m_syncTarget.reset();
    m_syncTimer->start(0);
}

// The pages are brought in step one after the other, by at most so many rows in a turn of the event loop,
// and the page in view lays out all its rows after each change. While items come, a page shows the rows no
// later item changes, up to those there were when its turn came; at the end, all of them.
void CMavo2QXDlg::SyncNextPage() {
    if (m_nextSyncPage < 0)
        return;
    const int page = kItemPages[m_nextSyncPage];
    if (!m_syncTarget)
        m_syncTarget = PageTarget(page, m_syncAll);
    const std::size_t shown = static_cast<std::size_t>(m_trees[page]->RowCount());
    m_trees[page]->ShowRows(std::min(*m_syncTarget, shown + m_rowsPerTurn));
    if (static_cast<std::size_t>(m_trees[page]->RowCount()) < *m_syncTarget) {
        m_syncTimer->start(0);
        return;
    }
    m_syncTarget.reset();
    if (++m_nextSyncPage < static_cast<int>(std::size(kItemPages))) {
        m_syncTimer->start(0);
        return;
    }
    m_nextSyncPage = -1;
    // Items taken while the pages were brought in step wait for the next time: a drain turn decides when,
    // at once if the worker reports nothing more for now.
    if (m_itemsToShow && !m_workerEnd)
        m_drainTimer->start(0);
    // The newest row of the page in view is shown while a conversion runs (a report read back is shown from
    // its top), once the page has laid out its rows, in a turn of its own.
    if (m_workerKind == WorkerKind::Conversion)
        QTimer::singleShot(0, this, [this] {
            if (auto* tree = qobject_cast<CTreeListDisplay*>(m_tab->currentWidget()))
                tree->ScrollToLast();
        });
    if (m_workerEnd)
        FinishEndedWorker();
}

void CMavo2QXDlg::FinishEndedWorker() {
    m_syncTimer->stop();
    m_nextSyncPage = -1;
    m_syncTarget.reset();
    const WorkerEnd end = *std::exchange(m_workerEnd, std::nullopt);
    JoinWorker();
    OnWorkerFinished(end.succeeded, end.text);
}

// The filtered pages show the rows their trees keep for good while items come, and the undecided last
// ones only when no more come, instead of rows that come and go as the next items decide them. They show
// rows of the All page's model, only those it shows already.
std::size_t CMavo2QXDlg::PageTarget(int page, bool all) const {
    const CResultTree& tree = page == kPageAll        ? m_views.fullTree
                              : page == kPageWarnings ? m_views.warningsTree
                                                      : m_views.errorsTree;
    const std::size_t rows = all ? tree.Rows().size() : m_views.SettledRows(tree);
    if (page == kPageAll)
        return rows;
    return std::min(rows, tree.RowsBefore(m_trees[kPageAll]->RowCount()));
}

void CMavo2QXDlg::RetractUndecidedRows() {
    m_trees[kPageWarnings]->RetractRows(m_views.SettledRows(m_views.warningsTree));
    m_trees[kPageErrors]->RetractRows(m_views.SettledRows(m_views.errorsTree));
}

void CMavo2QXDlg::OnWorkerFinished(bool succeeded, const std::string& failureText) {
    const WorkerKind kind = std::exchange(m_workerKind, WorkerKind::None);
    const std::optional<int> close = std::exchange(m_closeWhenIdle, std::nullopt);
    if (kind == WorkerKind::Conversion) {
        // A conversion ends without a word when the window closes: stopped, or complete before the stop
        // was heeded (its project stands, and the history has it).
        if (close)
            m_job.reset();
        else
            OnConversionEnded(succeeded, failureText);
    } else if (kind == WorkerKind::AddrUpdate) {
        OnAddrUpdateEnded();
    } else if (kind == WorkerKind::HistoryRead) {
        OnHistoryReadEnded(succeeded);
    }
    if (close)
        done(*close);
}

void CMavo2QXDlg::OnConversionEnded(bool succeeded, const std::string& failureText) {
    const std::unique_ptr<CConversionJob> job = std::move(m_job);
    ShowStatusNote(job->Result().HistorySetAsideText);
    if (!succeeded && job->Result().Refusal != ConversionRefusal::None) {
        // The folder refused the new project when the worker created it there: nothing was made.
        ResumeAfterFailure();
        ShowRefusal(job->Result());
        return;
    }
    if (!succeeded) {
        OnConvertFailed(
            WithHistoryLine(failureText.empty() ? LangText("STR_1050") : failureText, job->Result()));
        return;
    }
    // The project's folder as it stands at the end: the user sees where it is and can open it.
    m_strNewPrjDir = job->Result().ProjectDir.string();
    m_strReportPath = job->Result().ReportFile.string();
    ShowNewProject(m_strNewPrjDir);
    // The dialog keeps the report as saved: the address update marks its registers and saves it again.
    m_report = job->TakeReport();
    ShowSummary();
    m_views.FillRegisters(m_report);
    ShowRegisterRows();
    FillStatusPanes(ConversionPaneTexts(job->Statistics()));
    EnableControls(true);
    OnProgress(100);
    // The project stands; its record is missing, or was saved without the history's lock and may be lost.
    if (!job->Result().HistoryFailureText.empty())
        ShowMessage(job->Result().HistoryFailureText, LangText("STR_1043"), MessageKind::Warning);
}

// ---- The result views -------------------------------------------------------------------------------------

void CMavo2QXDlg::ClearResults() {
    ShowNewProject({});
    m_strReportPath.clear();
    // The pages let go of their rows before the trees do.
    for (int page : {kPageWarnings, kPageErrors, kPageAll, kPageSummary})
        m_trees[page]->Clear();
    m_views.Reset();
    m_views.summaryTree.Clear();
    m_views.registerRows.clear();
    ResetRegisterList();
    FillStatusPanes({LangText("STR_1003"), LangText("STR_1004")});
    ShowReportLanguageNote({});
    for (QWidget* button : {m_btnOpenReport, m_btnUpdateAddr, m_btnOpenNewPrj})
        button->setEnabled(false);
}

void CMavo2QXDlg::ShowNewProject(const std::string& projectDir) {
    // The text ends in view (setText leaves the cursor there): the folder's own name, NAME_QX_n.
    m_shownNewPrjDir = projectDir;
    m_editNewPrj->setText(PathText(projectDir));
    m_editNewPrj->setToolTip(PathText(projectDir));
    m_btnOpenFolder->setEnabled(!projectDir.empty());
}

void CMavo2QXDlg::ResetRegisterList() {
    m_addrEdit->hide();
    m_nEditRow = -1;
    m_addrList->clear();
    m_addrList->setRowCount(0);
    m_addrList->setColumnCount(4);
    m_addrList->setHorizontalHeaderLabels(
        {QString(), Q(LangText("STR_1073")), Q(LangText("STR_1074")), Q(LangText("STR_1075"))});
    // Nothing on the page says how a new address is typed but this.
    m_addrList->horizontalHeaderItem(2)->setToolTip(Q(LangText("STR_9879")));
    m_addrList->setColumnHidden(0, true);
    m_addrList->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_addrList->verticalHeader()->hide();
    m_addrList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_addrList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_addrList->setSelectionMode(QAbstractItemView::SingleSelection);
}

void CMavo2QXDlg::ShowRegisterRows() {
    ResetRegisterList();
    m_addrList->setRowCount(static_cast<int>(m_views.registerRows.size()));
    int row = 0;
    const QString hint = Q(LangText("STR_9879"));
    for (const RegisterRow& reg : m_views.registerRows) {
        const std::string* texts[4] = {nullptr, &reg.Address, &reg.NewAddress, &reg.State};
        for (int column = 0; column < 4; ++column) {
            auto* item = new QTableWidgetItem(texts[column] != nullptr ? Q(*texts[column]) : QString());
            item->setTextAlignment(Qt::AlignCenter);
            m_addrList->setItem(row, column, item);
        }
        // A register that took its new address is final (see OnNMDblclkAddrList).
        MarkAddrRowApplied(row, reg.Applied);
        if (!reg.Applied)
            m_addrList->item(row, 2)->setToolTip(hint);
        ++row;
    }
}

void CMavo2QXDlg::ShowSummary() {
    m_trees[kPageSummary]->Clear();
    m_views.FillSummary(m_report);
    m_trees[kPageSummary]->ShowFromTop();
}

int CMavo2QXDlg::LoadHistoryReport(const fs::path& reportFile) {
    // A worker reads the report and the project folder until it ends.
    if (IsWorkerRunning())
        return -1;
    const fs::path file = reportFile.empty() ? TempReportPath() : reportFile;
    // Nothing of the project shown before stays while this report is read: its rows would be taken for
    // rows of that project.
    ClearResults();
    m_stopReading = false;
    m_historyResult = -1;
    PauseControls();
    m_progress->show();
    m_lblPercent->show();
    OnProgress(0);
    m_workerKind = WorkerKind::HistoryRead;
    // A thread that cannot start leaves the report unread, which is said as a report that cannot be read.
    if (const std::error_code ec = StartThread(m_worker, [this, file] { ThreadReadHistoryReport(file); })) {
        m_workerKind = WorkerKind::None;
        m_historyResult = -1;
        m_historyFailure = HistoryReportFailureText(-1, file, {}, SystemReason(ec));
        OnHistoryReadEnded(false);
        return m_historyResult;
    }
    // The rows reach the pages in the turns of this loop, as a conversion's do; it ends with the worker.
    QEventLoop loop;
    m_historyLoop = &loop;
    loop.exec();
    m_historyLoop = nullptr;
    return m_historyResult;
}

// The report document is the worker's until it ends: the window touches it only afterwards.
void CMavo2QXDlg::ThreadReadHistoryReport(const fs::path& reportFile) {
    const CCrashThreadScope crashScope;
    HistoryReportPaths paths;
    StatusPaneTexts panes;
    std::string loadFailure;
    const int result = OpenHistoryReport(reportFile, m_report, paths, panes, &loadFailure);
    m_historyFailure = result != 0 ? HistoryReportFailureText(result, reportFile, paths, loadFailure) : "";
    bool complete = result == 0;
    if (complete) {
        const std::size_t groups = std::max<std::size_t>(HistoryItemGroups(m_report), 1);
        std::size_t group = 0;
        complete = ReplayHistoryItems(m_report, [&](const _ReportItemInfo& item, std::optional<int> option) {
            if (m_stopReading)
                return false;
            if (ReportLevel(item.id) == 1)
                m_bridge->Progress(static_cast<int>(100 * group++ / groups));
            m_bridge->Item(item, option);
            return true;
        });
    }
    m_historyResult = result;
    m_historyPaths = std::move(paths);
    m_historyPanes = std::move(panes);
    m_bridge->Finished(complete, {});
}

void CMavo2QXDlg::OnHistoryReadEnded(bool complete) {
    ResumeControls();
    m_progress->hide();
    m_lblPercent->hide();
    if (m_historyLoop != nullptr)
        m_historyLoop->quit();
    const int result = m_historyResult;
    const HistoryReportPaths& paths = m_historyPaths;
    if (result != 0)
        ShowMessage(m_historyFailure, LangText("STR_1043"), MessageKind::Warning);
    // The report and the views now hold what was read of this report: nothing of the project shown before
    // may be worked on with them. A reading stopped because the window closes shows nothing either.
    if (result != 0 || !complete) {
        ClearResults();
        m_historyResult = result != 0 ? result : -1;
        return;
    }

    m_strSrcPrjPath = paths.sourcePrjFile;
    m_strSrcDir = paths.sourceDir;
    m_strNewPrjDir = paths.newProjectDir;
    m_strTargetDir = paths.targetParentDir;
    // The Mavo editor list offers the editors of this source's kind.
    RefreshOldFamilyEditors();
    // The address update saves the report it shows into the project it belongs to, not into the copy
    // that was loaded.
    m_strReportPath = (fs::path(paths.newProjectDir) / "ReportFile" / "Report.xml").string();
    m_editSrcPath->setText(PathText(m_strSrcPrjPath));
    m_editDstDir->setText(PathText(m_strTargetDir));
    ShowNewProject(m_strNewPrjDir);

    ShowSummary();
    m_views.FillRegisters(m_report);
    ShowRegisterRows();
    FillStatusPanes(m_historyPanes);
    ShowReportLanguageNote(m_report.ReportNode().attribute("lang").value());
    for (int page : {kPageAll, kPageWarnings, kPageErrors})
        m_trees[page]->ShowFromTop();
    // The shown report's registers can be given new addresses, and the report opened, whatever the last
    // conversion did and whether editors are installed or not.
    m_btnUpdateAddr->setEnabled(true);
    m_btnOpenReport->setEnabled(true);

    m_historyResult = [this] {
        if (m_comboMavoEditor->currentIndex() < 0)
            return -10;
        if (!m_comboMavoEditor->currentText().isEmpty())
            m_btnOpenPrj->setEnabled(true);
        if (m_comboQxEditor->currentIndex() < 0)
            return -11;
        if (!m_comboQxEditor->currentText().isEmpty())
            m_btnOpenNewPrj->setEnabled(true);
        return 0;
    }();
}

// The buttons and the editor lists, as while a conversion runs; the result pages fill meanwhile.
void CMavo2QXDlg::PauseControls() {
    m_pausedControls.clear();
    for (const auto& [id, widget] : m_controls) {
        if (qobject_cast<QPushButton*>(widget) == nullptr && qobject_cast<QComboBox*>(widget) == nullptr)
            continue;
        m_pausedControls.emplace_back(widget, widget->isEnabled());
        widget->setEnabled(false);
    }
}

void CMavo2QXDlg::ResumeControls() {
    for (const auto& [widget, enabled] : std::exchange(m_pausedControls, {}))
        if (widget)
            widget->setEnabled(enabled);
}
