// The start button, the conversion worker and the result views of the main dialog.
#include "app/core/history.h"
#include "app/core/reporthistory.h"
#include "app/gui/crashhandler.h"
#include "app/gui/maindlg.h"
#include "app/gui/pathtext.h"
#include "app/gui/treelistdisplay.h"
#include "app/gui/workerbridge.h"
#include "foundation/datadirs.h"
#include "foundation/log.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <algorithm>

namespace fs = std::filesystem;

namespace {

// The least time one turn of the event loop gives to showing a worker's items (milliseconds), and how
// many items the result views take before the trees are brought in step.
constexpr qint64 kShowBudgetMs = 20;
constexpr std::size_t kItemsPerSync = 256;

QString Q(const std::string& text) {
    return QString::fromStdString(text);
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
    const PrepareResult prepared = PrepareHmiInfo(*m_converter, m_strSrcPrjPath, m_hmiInfo);
    m_nPrepStatus = prepared == PrepareResult::Ok ? 0 : -1;
    // What cannot be converted is refused before the question, which would otherwise name the panels of
    // the project read before.
    if (prepared == PrepareResult::SourceUnreadable) {
        ShowMessage(TextNaming(LangText("STR_1016"), m_strSrcPrjPath), caption, MessageKind::Warning);
        return;
    }
    if (prepared == PrepareResult::TablesMissing) {
        ShowMessage(LangText("STR_1047"), caption, MessageKind::Critical);
        return;
    }
    const std::string question = FormatWString("%s\n%s%s\n%s%s", LangText("STR_1042"), LangText("STR_4057"),
                                               m_hmiInfo.SrcModel, LangText("STR_4058"), m_hmiInfo.DstModel);
    if (!AskYesNo(question, caption))
        return;

    ConversionRequest request;
    request.SourcePrjFile = m_strSrcPrjPath;
    request.TargetParent = m_strTargetDir;
    request.DataDir = GetDataDir();
    request.LanguageId = GetLanguageTable().GetLanguageId();
    request.BrandEdition = m_nBrandEdition;
    // The job checks the source again (it may be gone since the question), reads its panel, and creates
    // and fills the new project folder; nothing is created when it refuses.
    auto job = std::make_unique<CConversionJob>(*m_converter, request, m_bridge.get());
    if (!job->Prepare()) {
        ShowRefusal(job->Result());
        return;
    }
    m_hmiInfo = job->HmiInfo();
    // The new project has its folder once the conversion finishes (see OnConversionEnded).
    m_strNewPrjDir.clear();
    m_strReportPath.clear();
    m_job = std::move(job);

    m_nLoadResult = 0;
    ClearResults();
    EnableControls(false);
    OnProgress(0);

    m_workerKind = WorkerKind::Conversion;
    // The job records the conversion in the history when it finishes.
    m_worker = std::thread([this] { ThreadStartConvert(); });
}

// What the user chose and cannot be done as it stands is a warning; a data folder that lacks what every
// conversion needs, or a folder that refuses the new project, is an error.
void CMavo2QXDlg::ShowRefusal(const ConversionResult& refused) {
    const std::string text = FailureMessage(refused);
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
        ShowMessage(text, LangText("STR_1043"), MessageKind::Critical);
        return;
    }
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

void CMavo2QXDlg::DrainWorkerEvents() {
    TakeWorkerEvents(true);
}

// A worker reports far faster than a tree view takes rows: the items are shown in batches, each reaching the
// trees in one sync, and a turn of the event loop ends when its time is up, so that the dialog repaints and
// answers the user between turns. The view in sight lays all its rows out again once a turn, which takes
// longer as the report grows: a turn gives the items at least as long as the dialog took since the last
// one, so that the time to show a report stays in proportion to its size. The progress is shown as the
// worker reports it, however far the trees are behind.
void CMavo2QXDlg::TakeWorkerEvents(bool withinBudget) {
    const qint64 budget = std::max(kShowBudgetMs, m_betweenTurns.isValid() ? m_betweenTurns.elapsed() : 0);
    QElapsedTimer turn;
    turn.start();
    bool shown = false;
    bool more = true;
    while (more && !(withinBudget && turn.hasExpired(budget))) {
        for (const int percent : m_bridge->TakeProgress())
            OnProgress(percent);
        const std::vector<CWorkerBridge::Event> events = m_bridge->TakeEvents(kItemsPerSync);
        more = events.size() == kItemsPerSync;
        bool items = false;
        for (const CWorkerBridge::Event& event : events) {
            if (event.kind == CWorkerBridge::Event::Kind::Item) {
                m_views.AddReportNode(event.item, event.option);
                items = true;
                continue;
            }
            // The worker's last act was to report its end: it is about to return. What it reported before
            // is shown first.
            if (items)
                SyncItemTrees();
            items = false;
            JoinWorker();
            OnWorkerFinished(event.succeeded, event.text);
        }
        if (items) {
            SyncItemTrees();
            shown = true;
        }
    }
    // The newest row of the page in view is shown, once per turn.
    if (shown) {
        if (auto* tree = qobject_cast<CTreeListDisplay*>(m_tab->currentWidget()))
            tree->ScrollToLast();
    }
    if (m_bridge->Pending()) {
        m_drainTimer->start(0);
        m_betweenTurns.start();
    } else {
        m_betweenTurns.invalidate();
    }
}

void CMavo2QXDlg::SyncItemTrees() {
    m_trees[kPageAll]->Sync(m_views.fullTree);
    m_trees[kPageWarnings]->Sync(m_views.warningsTree);
    m_trees[kPageErrors]->Sync(m_views.errorsTree);
}

void CMavo2QXDlg::OnWorkerFinished(bool succeeded, const std::string& failureText) {
    const WorkerKind kind = m_workerKind;
    m_workerKind = WorkerKind::None;
    if (kind == WorkerKind::Conversion)
        OnConversionEnded(succeeded, failureText);
    else if (kind == WorkerKind::AddrUpdate)
        OnAddrUpdateEnded();
}

void CMavo2QXDlg::OnConversionEnded(bool succeeded, const std::string& failureText) {
    const std::unique_ptr<CConversionJob> job = std::move(m_job);
    if (!succeeded) {
        OnConvertFailed(failureText);
        return;
    }
    // The project's folder as it stands at the end: the user sees where it is and can open it.
    m_strNewPrjDir = job->Result().ProjectDir.string();
    m_strReportPath = job->Result().ReportFile.string();
    ShowNewProject(m_strNewPrjDir);
    // The dialog keeps the report as saved: the address update marks its registers and saves it again.
    if (!m_report.Load(job->Result().ReportFile))
        MAVO_LOG_ERROR(FormatWString("加载%s失败", job->Result().ReportFile.string()));
    m_views.FillSummary(m_report);
    m_views.FillRegisters(m_report);
    m_trees[kPageSummary]->Rebuild(m_views.summaryTree);
    m_trees[kPageSummary]->expandAll();
    ShowRegisterRows();
    FillStatusPanes(ConversionPaneTexts(job->Statistics()));
    EnableControls(true);
    OnProgress(100);
}

// ---- The result views -------------------------------------------------------------------------------------

void CMavo2QXDlg::ClearResults() {
    ShowNewProject({});
    m_strReportPath.clear();
    m_views.Reset();
    for (int page : {kPageAll, kPageWarnings, kPageErrors, kPageSummary})
        m_trees[page]->Clear();
    m_views.summaryTree.Clear();
    m_views.registerRows.clear();
    ResetRegisterList();
    FillStatusPanes({LangText("STR_1003"), LangText("STR_1004")});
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
        if (!IsAddrRowApplied(row))
            m_addrList->item(row, 2)->setToolTip(hint);
        ++row;
    }
}

int CMavo2QXDlg::LoadHistoryReport(const fs::path& reportFile) {
    // A worker reads the report and the project folder until it ends.
    if (IsWorkerRunning())
        return -1;
    const fs::path file = reportFile.empty() ? TempReportPath() : reportFile;
    const std::string caption = LangText("STR_1043");
    HistoryReportPaths paths;
    StatusPaneTexts panes;
    const int result = ::LoadHistoryReport(file, m_report, m_views, paths, panes);
    for (int page : {kPageAll, kPageWarnings, kPageErrors})
        m_trees[page]->Clear();
    if (result == -4)
        ShowMessage(MissingProjectsText(paths.sourcePrjFile, paths.targetPrjFile), caption,
                    MessageKind::Warning);
    else if (result == -5)
        ShowMessage(TextNaming(LangText("STR_1016"), paths.sourcePrjFile), caption, MessageKind::Warning);
    // The report and the views now hold what was read of this report: nothing of the project shown before
    // may be worked on with them.
    if (result != 0) {
        ClearResults();
        return result;
    }

    m_strSrcPrjPath = paths.sourcePrjFile;
    m_strSrcDir = paths.sourceDir;
    m_strNewPrjDir = paths.newProjectDir;
    m_strTargetDir = paths.targetParentDir;
    // The address update saves the report it shows into the project it belongs to, not into the copy
    // that was loaded.
    m_strReportPath = (fs::path(paths.newProjectDir) / "ReportFile" / "Report.xml").string();
    m_editSrcPath->setText(PathText(m_strSrcPrjPath));
    m_editDstDir->setText(PathText(m_strTargetDir));
    ShowNewProject(m_strNewPrjDir);

    m_trees[kPageSummary]->Rebuild(m_views.summaryTree);
    m_trees[kPageSummary]->expandAll();
    ShowRegisterRows();
    FillStatusPanes(panes);
    m_trees[kPageAll]->Rebuild(m_views.fullTree);
    m_trees[kPageWarnings]->Rebuild(m_views.warningsTree);
    m_trees[kPageErrors]->Rebuild(m_views.errorsTree);
    // The shown report's registers can be given new addresses, and the report opened, whatever the last
    // conversion did and whether editors are installed or not.
    m_btnUpdateAddr->setEnabled(true);
    m_btnOpenReport->setEnabled(true);

    if (m_comboMavoEditor->currentIndex() < 0)
        return -10;
    if (!m_comboMavoEditor->currentText().isEmpty())
        m_btnOpenPrj->setEnabled(true);
    if (m_comboQxEditor->currentIndex() < 0)
        return -11;
    if (!m_comboQxEditor->currentText().isEmpty())
        m_btnOpenNewPrj->setEnabled(true);
    return 0;
}
