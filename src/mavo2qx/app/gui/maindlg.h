// The main dialog of mavo2qx: the source and target paths, the editor lists, the command buttons, the
// progress, the tabbed result views and the status panes. A conversion or an address update runs on a
// worker thread the dialog owns, and so does the reading of a stored report; what the worker finds reaches
// the widgets through queued signals, and the window closes only once its worker has ended (a conversion is
// asked to stop first, when the user says so). No widget is touched off the user-interface thread.
//
// The handlers of the editor, report, history and source-information buttons, the editor lists and the
// jump from a report row to a running editor are defined in maindlg_editors.cpp.
#pragma once

#include "app/core/addrupdate.h"
#include "app/core/baseapp.h"
#include "app/core/conversionjob.h"
#include "app/core/conversionstart.h"
#include "app/core/editorlaunch.h"
#include "app/core/report.h"
#include "app/core/reporthistory.h"
#include "app/core/reportviews.h"
#include "driver/converprj.h"
#include "foundation/language.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTabWidget>
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

class QEventLoop;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTableWidget;
class QTimer;
class CPathComboBox;
class CResultFilterModel;
class CResultTreeModel;
class CTreeListDisplay;
class CWorkerBridge;
struct ReportJumpTarget;

// Ids of the dialog's controls; the language table names the controls' texts by them.
enum MainDlgControl : int {
    IDD_MAVO2QX_DIALOG = 102,
    IDC_STATIC_PERCENT = 1000,
    IDC_BUTTON_START = 1001,
    IDC_EDIT_SRC_PATH = 1004,
    IDC_BUTTON_OPEN_REPORT = 1005,
    IDC_STATIC_SRC = 1008,
    IDC_BUTTON_BROWSE_SRC = 1009,
    IDC_STATIC_DST = 1010,
    IDC_EDIT_DST_DIR = 1011,
    IDC_BUTTON_BROWSE_DST = 1012,
    IDC_BUTTON_HISTORY = 1013,
    IDC_BUTTON_PRJ_INFO = 1014,
    IDC_LIST_ADDR = 1015,
    IDC_BUTTON_UPDATE_ADDR = 1016,
    IDC_BUTTON_OPEN_PRJ = 1018,
    IDC_BUTTON_OPEN_NEW_PRJ = 1019,
    IDC_STATIC_TAB_AREA = 1029,
    IDC_EDIT_ADDR = 1031,
    IDC_STATIC_QX_EDITOR = 1036,
    IDC_STATIC_MAVO_EDITOR = 1037,
    IDC_PROGRESS = 1046,
    IDC_COMBO_MAVO_EDITOR = 1048,
    IDC_COMBO_QX_EDITOR = 1049,
    // The row that names the converted project and opens its folder.
    IDC_STATIC_NEW_PRJ = 1050,
    IDC_EDIT_NEW_PRJ = 1051,
    IDC_BUTTON_OPEN_FOLDER = 1052,
};

// What a message box tells: the icon it shows.
enum class MessageKind {
    Information, // what the user asked to see
    Warning,     // a request that cannot be done as it stands (a missing file, nothing chosen)
    Critical,    // something that was tried and failed
};

// Pages of the result area, in tab order.
enum ResultPage : int {
    kPageSummary = 0,
    kPageAll = 1,
    kPageWarnings = 2,
    kPageErrors = 3,
    kPageRegisters = 4,
    kPageText = 5,
};

class CMavo2QXDlg : public QDialog, public CDlgTextTarget {
    Q_OBJECT

public:
    // Builds the controls and the converter (which loads the conversion tables of the data folder).
    explicit CMavo2QXDlg(QWidget* parent = nullptr);
    ~CMavo2QXDlg() override;

    // The set-up after construction: texts, parts mapping, SoftWareName.xml, result views, editor lists,
    // status panes, register list. A failing step shows its message and ends the set-up; the dialog still
    // opens. False when the set-up ended early.
    bool OnInitDialog();

    // ---- What the user is told and asked (tests replace these) -------------------------------------------
    virtual void ShowMessage(const std::string& text, const std::string& caption, MessageKind kind);
    virtual bool AskYesNo(const std::string& text, const std::string& caption);
    // The file and folder choosers; an empty result when the user cancels.
    virtual std::string ChooseSourceFile(const std::string& startDir);
    virtual std::string ChooseTargetFolder(const std::string& title, const std::string& startDir);
    // Starts a program (an editor with a project, the report page, the jump helper) without waiting for it;
    // the error when it cannot be started. Its end is written to `end` when one is given.
    virtual std::error_code RunProgram(const SpawnRequest& request, std::shared_ptr<ProgramEnd> end = {});
    // Starts `work` on `thread`. A thread that cannot start, for want of threads or of memory, leaves
    // `thread` as it was and gives the reason.
    virtual std::error_code StartThread(std::thread& thread, std::function<void()> work);
    // Where a conversion's worker reports its items, its progress and its end: the bridge, whose queue the
    // window takes in turns of its event loop. Tests put a sink before it that holds the worker at a
    // report of their choosing.
    virtual IReportSink& ConversionSink();

    // ---- Enabling and progress ----------------------------------------------------------------------------
    void EnableControls(bool enable);
    // After a failed conversion: everything but the update-addresses button comes back; the text (or the
    // general failure text when empty) is shown.
    void OnConvertFailed(const std::string& text);
    void OnProgress(int percent);
    void SetActiveTab(int page);

    // ---- Buttons -----------------------------------------------------------------------------------------
    void OnBnClickedButtonBrowseSrc();
    void OnBnClickedButtonBrowseDst();
    void OnBnClickedButtonStart();
    void OnBnClickedButtonUpdateAddr();
    void ShowAboutBox();
    // The rules of the browse buttons once a file or folder is chosen.
    void ApplySourceFile(const std::string& file);
    void ApplyTargetFolder(const std::string& folder);

    // Defined in maindlg_editors.cpp.
    void OnBnClickedButtonOpenPrj();
    void OnBnClickedButtonOpenNewPrj();
    void OnBnClickedButtonOpenReport();
    void OnBnClickedButtonHistory();
    void OnBnClickedButtonPrjInfo();
    void OnBnClickedButtonOpenFolder();
    void FillEditorLists();
    void RefreshOldFamilyEditors();
    void JumpToPart(const ReportJumpTarget& target);
    // Why the chosen source project cannot be worked on, naming it: none chosen, or its file is missing
    // or no regular file. Empty when it can.
    std::string SourceRefusal() const;

    // ---- The report and the result views -----------------------------------------------------------------
    // Shows a stored report (by default Temp/Report.xml of the state folder). 0, or the negative code of
    // the first failing step, which is told in one message naming its file. The report is read on a worker
    // while the window goes on painting and shows its rows as they come, and returns when it is shown; the
    // controls wait meanwhile. The projects it names become the dialog's once it is shown.
    int LoadHistoryReport(const std::filesystem::path& reportFile = {});
    // Shows the report of a history entry, the report in its new project folder, as LoadHistoryReport
    // does; the dialog's source and target stay as they were when it cannot be shown.
    int ShowHistoryEntry(const std::string& newProjectDir);
    // The most rows an item page takes in one turn of the event loop as it is brought in step with the
    // report (kRowsPerTurn unless set, at least 1): a page of more rows is shown in several turns, the
    // event loop turning between them.
    void SetRowsPerTurn(std::size_t rows) { m_rowsPerTurn = std::max<std::size_t>(rows, 1); }
    static constexpr std::size_t kRowsPerTurn = 20000;
    // Reads SoftWareName.xml of the data folder: the brand edition and the editors' display names.
    // 0, or -2 when the file does not load.
    int LoadSoftWareNameXml();

    // ---- The worker --------------------------------------------------------------------------------------
    bool IsWorkerRunning() const { return m_worker.joinable(); }
    // Waits for a running worker and hands over what it left.
    void JoinWorker();

    // ---- Access for the editor buttons and for tests
    // -------------------------------------------------------
    QWidget* Control(int id) const;
    CTreeListDisplay* ResultTree(int page) const;
    QTableWidget* RegisterList() const { return m_addrList; }
    QLineEdit* AddrEdit() const { return m_addrEdit; }
    QLabel* StatusPane(int pane) const;
    QTabWidget* ResultTabs() const { return m_tab; }
    const CReportViews& Views() const { return m_views; }
    const CReportDocument& Report() const { return m_report; }

    // CDlgTextTarget: the texts of dialog 102 from the language table.
    void SetCaption(const std::string& text) override;
    std::vector<int> ChildControlIds() const override;
    void SetControlText(int controlId, const std::string& text) override;

    // Fields the buttons and the workers share (paths as they are on the disk; the fields show them decoded).
    std::string m_strSrcDir;     // folder of the source project file
    std::string m_strSrcPrjPath; // the source project file (*.hmp, *.ump)
    std::string m_strParentDir;  // the folder that holds the source project's folder
    std::string m_strNewPrjDir;  // the new project folder (after a start: the folder created)
    std::string m_strTargetDir;  // the chosen target folder, as shown in 1011
    std::string m_strReportPath; // ReportFile/Report.xml of the new project
    // Display names of the three editor kinds from SoftWareName.xml: new family, old family, old family
    // for *.ump projects.
    std::set<std::string> m_setQxAppNames;
    std::set<std::string> m_setMavoAppNames;
    std::set<std::string> m_setMavoUAppNames;
    int m_nBrandEdition = 0; // 0, 1 or 2
    _HmiPrepInfo m_hmiInfo;  // the panels of the last start
    int m_nPrepStatus = -1;  // 0 after the last start read the source panel
    int m_nLoadResult = 0;   // the source load of the last conversion
    // The converted project the new project's row shows, as it is on the disk (the row shows a name in
    // CP936 decoded); empty until there is one. The buttons that work on a converted project (open report,
    // update addresses, open the new project, open its folder) act on it and are disabled without it.
    std::string m_shownNewPrjDir;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Esc closes nothing: the window keeps what it shows until the user closes it.
    void keyPressEvent(QKeyEvent* event) override;
    // Closing while a worker runs: a conversion is stopped when the user confirms it (else it goes on), the
    // reading of a report is stopped, an address update is finished; the window closes when its worker has
    // ended, and goes on painting and answering meanwhile.
    void done(int result) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void BuildControls();
    void BuildResultArea();
    void ShowResultPages();
    void Register(int id, QWidget* widget);
    void FillTextPage();
    void ResetRegisterList();
    void FillStatusPanes(const StatusPaneTexts& panes);
    // Says in the status line that the report shown keeps the language it was made in, when that is not
    // the dialog's (`reportLanguage` is its `lang`; empty or the dialog's own says nothing).
    void ShowReportLanguageNote(std::string_view reportLanguage);
    // Says `text` in the status line beside the panes (nothing for an empty text).
    void ShowStatusNote(const std::string& text);
    void ShowReleaseText();
    void ShowRegisterRows();
    // The converted project's row: its folder, and the button that opens it (disabled when none).
    void ShowNewProject(const std::string& projectDir);
    bool HasConvertedProject() const { return !m_shownNewPrjDir.empty(); }
    // No converted project: the row, the result pages, the register list and the status panes are
    // emptied, and the buttons that need a converted project are disabled.
    void ClearResults();
    void SetTabOrder();
    // The buttons that open a project in an editor: enabled with `enable` when there is an editor for it.
    void EnableEditorButtons(bool enable);
    // A source project is chosen and the Mavo editor list, filled for its kind, offers an editor for it.
    bool CanOpenSource() const;
    // Opens a file or folder with the desktop's opener; when the opener cannot be started, or ends with a
    // failure while it is watched, the text `textId` tells the user, with the reason and the target.
    void OpenWithDesktop(const std::filesystem::path& target, const std::filesystem::path& workDir,
                         const char* textId);
    // Looks at a started program's end without waiting for it; `onFailure` gets its exit status when it
    // ends with a failure within `watchMs` (for as long as it runs when 0).
    void WatchProgram(std::shared_ptr<ProgramEnd> end, qint64 watchMs, std::function<void(int)> onFailure);
    // Starts an editor with a project; a start that fails, or an editor that ends with an error, is told.
    void LaunchEditor(const _InstalledApp& editor, const std::filesystem::path& project);

    // The worker's side: events from the bridge, in order. A turn of the event loop takes what fits in its
    // time budget and leaves the rest for the next.
    void TakeWorkerEvents();
    // Brings the item pages in step with the result views, in turns of their own: the rows no later item
    // changes, or all of them once no more come.
    void StartSync(bool all);
    void SyncNextPage();
    // How many rows of its tree an item page is to show.
    std::size_t PageTarget(int page, bool all) const;
    // Takes back the rows of the filtered trees the next items may remove, where they were shown.
    void RetractUndecidedRows();
    // Tells why a conversion did not start, as a warning or an error by what it is about.
    void ShowRefusal(const ConversionResult& refused);
    void OnWorkerFinished(bool succeeded, const std::string& failureText);
    // While the window closes: a worker whose end is taken is finished at once, with the rows it left for
    // the pages dropped.
    void FinishEndedWorker();
    // After a failed conversion: the controls come back as they were before it, with nothing of a project.
    void ResumeAfterFailure();
    // Closing while a conversion runs: whether the user wants it stopped and the window closed. The
    // question stands only while the conversion runs: its end withdraws it, there being nothing left to
    // stop, and the window stays with the result.
    bool AskToStopAndClose();
    void WithdrawCloseQuestion();
    void OnConversionEnded(bool succeeded, const std::string& failureText);
    void OnAddrUpdateEnded();
    // Whether the register of a row took its new address (and is final): kept on the row's state cell.
    bool IsAddrRowApplied(int row) const;
    void MarkAddrRowApplied(int row, bool applied);
    static constexpr int kAddrAppliedRole = Qt::UserRole;
    void ThreadStartConvert();
    void ThreadStartReplaceAddr();
    // The reading of a stored report: the worker loads and checks it and hands its items on; at its end the
    // dialog takes over the paths, the summary, the registers and the panes.
    void ThreadReadHistoryReport(const std::filesystem::path& reportFile);
    void OnHistoryReadEnded(bool complete);
    // The summary page from the report document.
    void ShowSummary();
    // Runs `work` on a thread of its own while the window goes on painting, its controls waiting; false when
    // the window was closed meanwhile (it then closes now).
    bool WaitOffUiThread(const std::function<void()>& work);
    // The controls of the window are disabled while a worker reads a report, and come back as they were.
    void PauseControls();
    void ResumeControls();

    // The register list's in-place edit.
    void OnNMDblclkAddrList(int row);
    void OnEnKillfocusAddrEdit();
    bool FilterAddrEditEvent(QEvent* event);
    void PasteAddrText();

    enum class WorkerKind { None, Conversion, AddrUpdate, HistoryRead };

    // Controls (their ids in the comments).
    QLabel* m_lblSrc = nullptr;                 // 1008
    QLineEdit* m_editSrcPath = nullptr;         // 1004
    QPushButton* m_btnBrowseSrc = nullptr;      // 1009
    QLabel* m_lblDst = nullptr;                 // 1010
    QLineEdit* m_editDstDir = nullptr;          // 1011
    QPushButton* m_btnBrowseDst = nullptr;      // 1012
    QLabel* m_lblNewPrj = nullptr;              // 1050
    QLineEdit* m_editNewPrj = nullptr;          // 1051
    QPushButton* m_btnOpenFolder = nullptr;     // 1052
    QTabWidget* m_tab = nullptr;                // over 1029
    QTableWidget* m_addrList = nullptr;         // 1015
    QLineEdit* m_addrEdit = nullptr;            // 1031
    QLabel* m_lblMavoEditor = nullptr;          // 1037
    CPathComboBox* m_comboMavoEditor = nullptr; // 1048
    QPushButton* m_btnOpenPrj = nullptr;        // 1018
    QLabel* m_lblQxEditor = nullptr;            // 1036
    CPathComboBox* m_comboQxEditor = nullptr;   // 1049
    QPushButton* m_btnOpenNewPrj = nullptr;     // 1019
    QProgressBar* m_progress = nullptr;         // 1046
    QLabel* m_lblPercent = nullptr;             // 1000
    QPushButton* m_btnUpdateAddr = nullptr;     // 1016
    QPushButton* m_btnPrjInfo = nullptr;        // 1014
    QPushButton* m_btnHistory = nullptr;        // 1013
    QPushButton* m_btnStart = nullptr;          // 1001
    QPushButton* m_btnOpenReport = nullptr;     // 1005
    QStatusBar* m_statusBar = nullptr;
    QLabel* m_panes[3] = {nullptr, nullptr, nullptr};
    // Beside the counts of a report read back from the history when it is in the other language.
    QLabel* m_reportLanguageNote = nullptr;
    CTreeListDisplay* m_trees[6] = {}; // by page; page 4 (the register list) has none
    CResultTree m_textTree;            // the text page
    std::map<int, QWidget*> m_controls;

    CBaseApp m_finder; // the editors found at start; the editor lists narrow it
    std::unique_ptr<CConverPrj> m_converter;
    bool m_partsMappingLoaded = false;
    CReportDocument m_report;
    CReportViews m_views;
    // The models of the result pages over m_views and m_textTree (going before them): the report's items
    // through one model, which the warnings and errors pages filter.
    std::unique_ptr<CResultTreeModel> m_itemModel;
    std::unique_ptr<CResultFilterModel> m_warningsModel;
    std::unique_ptr<CResultFilterModel> m_errorsModel;
    std::unique_ptr<CResultTreeModel> m_summaryModel;
    std::unique_ptr<CResultTreeModel> m_textModel;
    int m_nEditRow = -1;
    AddrEditMap m_mapEditAddr;

    // The worker and what it shares with the dialog while it runs.
    std::unique_ptr<CWorkerBridge> m_bridge;
    QTimer* m_drainTimer = nullptr;
    // Since the last turn that left items to take (invalid when none are left), and since the pages were
    // last brought in step with the items; whether items were taken since.
    QElapsedTimer m_betweenTurns;
    QElapsedTimer m_sinceSync;
    bool m_itemsToShow = false;
    // The item page brought in step next (of All, Warnings, Errors; -1 none), in turns of its own, whether
    // it shows all rows, up to which row, and by how many rows at most in a turn.
    QTimer* m_syncTimer = nullptr;
    int m_nextSyncPage = -1;
    bool m_syncAll = false;
    std::optional<std::size_t> m_syncTarget;
    std::size_t m_rowsPerTurn = kRowsPerTurn;
    // How the worker ended, until the pages show all it reported.
    struct WorkerEnd {
        bool succeeded = false;
        std::string text;
    };
    std::optional<WorkerEnd> m_workerEnd;
    std::unique_ptr<CConversionJob> m_job;
    std::thread m_worker;
    WorkerKind m_workerKind = WorkerKind::None;
    // Rows the address update worked on, with what it did, and the files it left as they were (written by
    // its worker).
    std::vector<std::pair<int, AddrEditOutcome>> m_markedRows;
    std::vector<AddrFileFailure> m_addrFailures;
    // The reading of a stored report: what it found (written by its worker before its end), whether it is
    // to stop, the loop LoadHistoryReport waits in, and the controls it disabled with their states.
    int m_historyResult = 0;
    std::string m_historyFailure; // what the user is told when the report cannot be shown
    HistoryReportPaths m_historyPaths;
    StatusPaneTexts m_historyPanes;
    std::atomic<bool> m_stopReading = false;
    QEventLoop* m_historyLoop = nullptr;
    std::vector<std::pair<QPointer<QWidget>, bool>> m_pausedControls;
    // The window closes with this result once its worker, or the work it waits for, has ended.
    std::optional<int> m_closeWhenIdle;
    bool m_waitingOffUiThread = false; // while WaitOffUiThread waits
    // The question AskYesNo shows, while it is open; whether it is the one about closing during a
    // conversion, and whether the conversion's end withdrew it.
    QPointer<QMessageBox> m_question;
    bool m_askingToClose = false;
    bool m_closeQuestionWithdrawn = false;
};
