#include "app/gui/maindlg.h"

#include "app/gui/pathcombo.h"
#include "app/gui/pathtext.h"
#include "app/gui/resultmodels.h"
#include "app/gui/screenfit.h"
#include "app/gui/treelistdisplay.h"
#include "app/gui/workerbridge.h"
#include "buildversion.h"
#include "foundation/convhelpers.h"
#include "foundation/datadirs.h"
#include "foundation/log.h"
#include "foundation/xmlload.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace fs = std::filesystem;

namespace {

// How long the events of a worker may wait before the dialog takes them (milliseconds).
constexpr int kDrainIntervalMs = 50;

// The longest address the register list's in-place edit takes.
constexpr int kAddrEditMax = 32;

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// A text of the language table; the dialog's own default where no language file is loaded.
QString TextOr(const char* id, const char* fallback) {
    const std::string text = LangText(id);
    return text.empty() ? QString::fromUtf8(fallback) : Q(text);
}

QPushButton* MakeButton(const char* text, QWidget* parent) {
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    // Enter never presses a button of this dialog (see eventFilter); no button is a default either.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

} // namespace

CMavo2QXDlg::CMavo2QXDlg(QWidget* parent)
    : QDialog(parent), m_converter(std::make_unique<CConverPrj>(GetDataDir())),
      m_bridge(std::make_unique<CWorkerBridge>()) {
    setWindowTitle(QString::fromUtf8("工程转换"));
    setSizeGripEnabled(true);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    BuildControls();
    // What a worker reports is taken in batches: a tree view lays out all its rows after every change it
    // is shown, so taking every item on its own would cost time in the square of the report's size. Once
    // the dialog has caught up, it lets the next items gather for a moment; while it is behind, the next
    // turn of the event loop goes on (see TakeWorkerEvents).
    m_drainTimer = new QTimer(this);
    m_drainTimer->setSingleShot(true);
    connect(m_drainTimer, &QTimer::timeout, this, &CMavo2QXDlg::TakeWorkerEvents);
    m_syncTimer = new QTimer(this);
    m_syncTimer->setSingleShot(true);
    connect(m_syncTimer, &QTimer::timeout, this, &CMavo2QXDlg::SyncNextPage);
    connect(
        m_bridge.get(), &CWorkerBridge::EventsPending, this,
        [this] {
            if (!m_drainTimer->isActive())
                m_drainTimer->start(kDrainIntervalMs);
        },
        Qt::QueuedConnection);
    // Enter is kept from every control of the dialog, whichever has the focus.
    qApp->installEventFilter(this);
    // No control needs more width for a longer path.
    ResizeWithinScreen(*this, QSize(830, 628));
}

CMavo2QXDlg::~CMavo2QXDlg() {
    qApp->removeEventFilter(this);
    // A worker the window did not wait for (the window goes without being closed) reaches the converter
    // and the report until it ends: it is stopped where it can be, and waited for.
    if (m_job && m_workerKind == WorkerKind::Conversion)
        m_job->RequestStop();
    m_stopReading = true;
    JoinWorker();
    // The result pages go before the models and the trees they show, which go with the dialog's members.
    for (CTreeListDisplay*& tree : m_trees) {
        delete tree;
        tree = nullptr;
    }
}

void CMavo2QXDlg::Register(int id, QWidget* widget) {
    widget->setObjectName(QStringLiteral("IDC_%1").arg(id));
    m_controls[id] = widget;
}

QWidget* CMavo2QXDlg::Control(int id) const {
    const auto found = m_controls.find(id);
    return found == m_controls.end() ? nullptr : found->second;
}

CTreeListDisplay* CMavo2QXDlg::ResultTree(int page) const {
    return page >= 0 && page < 6 ? m_trees[page] : nullptr;
}

QLabel* CMavo2QXDlg::StatusPane(int pane) const {
    return pane >= 0 && pane < 3 ? m_panes[pane] : nullptr;
}

// The controls with their default texts; the language table replaces the texts at set-up. The layout
// keeps the anchors of the window: the path rows stretch along the top, the result area in both
// directions, the editor rows and the progress along the bottom, the command buttons at the bottom right.
void CMavo2QXDlg::BuildControls() {
    m_lblSrc = new QLabel(QString::fromUtf8("源工程路径"), this);
    m_editSrcPath = new QLineEdit(this);
    m_editSrcPath->setReadOnly(true);
    m_btnBrowseSrc = MakeButton("浏览", this);
    m_lblDst = new QLabel(QString::fromUtf8("新工程路径"), this);
    m_editDstDir = new QLineEdit(this);
    m_editDstDir->setReadOnly(true);
    m_btnBrowseDst = MakeButton("浏览", this);
    m_lblNewPrj = new QLabel(QString::fromUtf8("转换后的工程"), this);
    m_editNewPrj = new QLineEdit(this);
    m_editNewPrj->setReadOnly(true);
    m_btnOpenFolder = MakeButton("打开文件夹", this);
    m_btnOpenFolder->setEnabled(false);

    m_tab = new QTabWidget(this);
    m_addrList = new QTableWidget(0, 4, this);
    m_addrEdit = new QLineEdit(m_addrList->viewport());
    m_addrEdit->setMaxLength(kAddrEditMax);
    m_addrEdit->setAcceptDrops(false);
    m_addrEdit->hide();
    BuildResultArea();

    m_lblMavoEditor = new QLabel(QString::fromUtf8("MAVO软件路径"), this);
    m_comboMavoEditor = new CPathComboBox(this);
    m_btnOpenPrj = MakeButton("打开工程", this);
    m_lblQxEditor = new QLabel(QString::fromUtf8("QX软件路径"), this);
    m_comboQxEditor = new CPathComboBox(this);
    m_btnOpenNewPrj = MakeButton("打开新工程", this);

    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 100);
    m_progress->setTextVisible(false);
    m_progress->hide();
    m_lblPercent = new QLabel(QStringLiteral("0%"), this);
    m_lblPercent->hide();
    m_btnUpdateAddr = MakeButton("更新地址", this);
    // Until there is a converted project there are no addresses to update in it.
    m_btnUpdateAddr->setEnabled(false);
    m_btnPrjInfo = MakeButton("源工程信息", this);
    m_btnHistory = MakeButton("转换历史记录", this);
    m_btnStart = MakeButton("开始转换", this);
    m_btnOpenReport = MakeButton("打开报告", this);
    m_btnOpenReport->setEnabled(false);

    m_statusBar = new QStatusBar(this);
    m_statusBar->setSizeGripEnabled(false);
    m_statusBar->setFont(QFont(QStringLiteral("Arial")));
    for (QLabel*& pane : m_panes) {
        pane = new QLabel(m_statusBar);
    }
    m_reportLanguageNote = new QLabel(m_statusBar);
    m_reportLanguageNote->hide();

    Register(IDC_STATIC_SRC, m_lblSrc);
    Register(IDC_EDIT_SRC_PATH, m_editSrcPath);
    Register(IDC_BUTTON_BROWSE_SRC, m_btnBrowseSrc);
    Register(IDC_STATIC_DST, m_lblDst);
    Register(IDC_EDIT_DST_DIR, m_editDstDir);
    Register(IDC_BUTTON_BROWSE_DST, m_btnBrowseDst);
    Register(IDC_STATIC_NEW_PRJ, m_lblNewPrj);
    Register(IDC_EDIT_NEW_PRJ, m_editNewPrj);
    Register(IDC_BUTTON_OPEN_FOLDER, m_btnOpenFolder);
    Register(IDC_STATIC_TAB_AREA, m_tab);
    Register(IDC_LIST_ADDR, m_addrList);
    Register(IDC_EDIT_ADDR, m_addrEdit);
    Register(IDC_STATIC_MAVO_EDITOR, m_lblMavoEditor);
    Register(IDC_COMBO_MAVO_EDITOR, m_comboMavoEditor);
    Register(IDC_BUTTON_OPEN_PRJ, m_btnOpenPrj);
    Register(IDC_STATIC_QX_EDITOR, m_lblQxEditor);
    Register(IDC_COMBO_QX_EDITOR, m_comboQxEditor);
    Register(IDC_BUTTON_OPEN_NEW_PRJ, m_btnOpenNewPrj);
    Register(IDC_PROGRESS, m_progress);
    Register(IDC_STATIC_PERCENT, m_lblPercent);
    Register(IDC_BUTTON_UPDATE_ADDR, m_btnUpdateAddr);
    Register(IDC_BUTTON_PRJ_INFO, m_btnPrjInfo);
    Register(IDC_BUTTON_HISTORY, m_btnHistory);
    Register(IDC_BUTTON_START, m_btnStart);
    Register(IDC_BUTTON_OPEN_REPORT, m_btnOpenReport);

    auto* paths = new QGridLayout;
    paths->addWidget(m_lblSrc, 0, 0);
    paths->addWidget(m_editSrcPath, 0, 1);
    paths->addWidget(m_btnBrowseSrc, 0, 2);
    paths->addWidget(m_lblDst, 1, 0);
    paths->addWidget(m_editDstDir, 1, 1);
    paths->addWidget(m_btnBrowseDst, 1, 2);
    paths->addWidget(m_lblNewPrj, 2, 0);
    paths->addWidget(m_editNewPrj, 2, 1);
    paths->addWidget(m_btnOpenFolder, 2, 2);
    paths->setColumnStretch(1, 1);

    auto* editors = new QGridLayout;
    editors->addWidget(m_lblMavoEditor, 0, 0);
    editors->addWidget(m_comboMavoEditor, 0, 1);
    editors->addWidget(m_btnOpenPrj, 0, 2);
    editors->addWidget(m_lblQxEditor, 1, 0);
    editors->addWidget(m_comboQxEditor, 1, 1);
    editors->addWidget(m_btnOpenNewPrj, 1, 2);
    editors->setColumnStretch(1, 1);

    auto* commands = new QHBoxLayout;
    commands->addWidget(m_progress, 1);
    commands->addWidget(m_lblPercent);
    commands->addStretch(0);
    for (QPushButton* button : {m_btnUpdateAddr, m_btnOpenReport, m_btnStart, m_btnHistory, m_btnPrjInfo})
        commands->addWidget(button);

    m_statusBar->addWidget(m_panes[0]);
    m_statusBar->addWidget(m_panes[1], 1);
    m_statusBar->addWidget(m_reportLanguageNote);
    m_statusBar->addPermanentWidget(m_panes[2]);
    m_panes[0]->setMinimumWidth(100);
    m_panes[1]->setMinimumWidth(100);
    m_panes[2]->setMinimumWidth(220);

    auto* main = new QVBoxLayout(this);
    main->addLayout(paths);
    main->addWidget(m_tab, 1);
    main->addLayout(editors);
    main->addLayout(commands);
    main->addWidget(m_statusBar);

    connect(m_btnBrowseSrc, &QPushButton::clicked, this, &CMavo2QXDlg::OnBnClickedButtonBrowseSrc);
    connect(m_btnBrowseDst, &QPushButton::clicked, this, &CMavo2QXDlg::OnBnClickedButtonBrowseDst);
    connect(m_btnStart, &QPushButton::clicked, this, &CMavo2QXDlg::OnBnClickedButtonStart);
    connect(m_btnUpdateAddr, &QPushButton::clicked, this, &CMavo2QXDlg::OnBnClickedButtonUpdateAddr);
    connect(m_btnOpenPrj, &QPushButton::clicked, this, &CMavo2QXDlg::OnBnClickedButtonOpenPrj);
    connect(m_btnOpenNewPrj, &QPushButton::clicked, this, &CMavo2QXDlg::OnBnClickedButtonOpenNewPrj);
    connect(m_btnOpenReport, &QPushButton::clicked, this, &CMavo2QXDlg::OnBnClickedButtonOpenReport);
    connect(m_btnHistory, &QPushButton::clicked, this, &CMavo2QXDlg::OnBnClickedButtonHistory);
    connect(m_btnPrjInfo, &QPushButton::clicked, this, &CMavo2QXDlg::OnBnClickedButtonPrjInfo);
    connect(m_btnOpenFolder, &QPushButton::clicked, this, &CMavo2QXDlg::OnBnClickedButtonOpenFolder);
    connect(m_tab, &QTabWidget::currentChanged, this, &CMavo2QXDlg::SetActiveTab);
    connect(m_addrList, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int /*column*/) { OnNMDblclkAddrList(row); });
    SetTabOrder();
}

// Tab walks the controls as they stand on the screen: the path rows, the result area, the editor rows,
// then the command row from left to right (the buttons were made in another order).
void CMavo2QXDlg::SetTabOrder() {
    QWidget* const order[] = {m_editSrcPath,   m_btnBrowseSrc,  m_editDstDir,    m_btnBrowseDst,
                              m_editNewPrj,    m_btnOpenFolder, m_tab,           m_comboMavoEditor,
                              m_btnOpenPrj,    m_comboQxEditor, m_btnOpenNewPrj, m_btnUpdateAddr,
                              m_btnOpenReport, m_btnStart,      m_btnHistory,    m_btnPrjInfo};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

bool CMavo2QXDlg::OnInitDialog() {
    const std::string caption = LangText("STR_1043");
    if (!GetLanguageTable().SetDlgAllStr(*this, IDD_MAVO2QX_DIALOG, "ProjectConversion")) {
        // Without a language file the message itself has no text of the table: it names the file and why.
        const std::string refusal = LanguageLoadRefusal();
        ShowMessage(refusal.empty() ? LangText("STR_1046") : refusal, caption.empty() ? "Mavo2QX" : caption,
                    MessageKind::Critical);
        return false;
    }
    m_partsMappingLoaded = m_converter->LoadPartsMappingTable() == 0;
    if (const std::string refusal = DataFolderRefusal(*m_converter); !refusal.empty()) {
        ShowMessage(refusal, caption, MessageKind::Critical);
        return false;
    }
    if (LoadSoftWareNameXml() != 0)
        return false;

    ShowResultPages();
    m_btnOpenNewPrj->setEnabled(false);
    m_btnOpenPrj->setEnabled(false);
    FillEditorLists();
    FillStatusPanes({LangText("STR_1003"), LangText("STR_1004")});
    ShowReleaseText();
    ResetRegisterList();
    return true;
}

// The result pages exist from the start, so that a conversion has its views whatever the set-up did;
// the set-up gives them their labels and fills the text page. The All page shows the report's items through
// one model; the warnings and errors pages filter it.
void CMavo2QXDlg::BuildResultArea() {
    m_itemModel = std::make_unique<CResultTreeModel>(m_views.fullTree);
    m_warningsModel = std::make_unique<CResultFilterModel>(*m_itemModel, m_views.warningsTree);
    m_errorsModel = std::make_unique<CResultFilterModel>(*m_itemModel, m_views.errorsTree);
    m_summaryModel = std::make_unique<CResultTreeModel>(m_views.summaryTree);
    m_textModel = std::make_unique<CResultTreeModel>(m_textTree);
    for (int page = 0; page < 6; ++page) {
        if (page == kPageRegisters) {
            m_tab->addTab(m_addrList, QString());
            continue;
        }
        auto* tree = new CTreeListDisplay(m_tab);
        // The item trees draw their connecting lines and jump to the part; the others are plain lists.
        const bool itemTree = page == kPageAll || page == kPageWarnings || page == kPageErrors;
        tree->InitTree(itemTree, itemTree || page == kPageSummary);
        tree->setObjectName(QStringLiteral("ResultPage%1").arg(page));
        if (page == kPageAll)
            tree->SetRows(m_itemModel.get());
        else if (page == kPageWarnings)
            tree->SetRows(m_warningsModel.get());
        else if (page == kPageErrors)
            tree->SetRows(m_errorsModel.get());
        else if (page == kPageSummary)
            tree->SetRows(m_summaryModel.get());
        else
            tree->SetRows(m_textModel.get());
        connect(tree, &CTreeListDisplay::JumpRequested, this, &CMavo2QXDlg::JumpToPart);
        m_trees[page] = tree;
        m_tab->addTab(tree, QString());
    }
}

void CMavo2QXDlg::ShowResultPages() {
    const char* labels[6] = {"STR_1066", "STR_1002", "STR_1003", "STR_1004", "STR_1067", "STR_1065"};
    for (int page = 0; page < 6; ++page)
        m_tab->setTabText(page, Q(LangText(labels[page])));
    FillTextPage();
}

void CMavo2QXDlg::FillTextPage() {
    m_trees[kPageText]->Clear();
    CResultTree& text = m_textTree;
    text.Clear();
    ReportViewRecord root;
    root.Caption = LangText("STR_4000");
    text.AddReportItem(1, root, kReportBlack);
    for (const char* id : {"STR_4001", "STR_4002", "STR_4003", "STR_4004", "STR_4007", "STR_4008", "STR_4009",
                           "STR_4012", "STR_4010", "STR_4054"}) {
        ReportViewRecord line;
        line.Caption = LangText(id);
        text.AddReportItem(2, line, kReportBlack);
    }
    m_trees[kPageText]->ShowFromTop();
}

void CMavo2QXDlg::FillStatusPanes(const StatusPaneTexts& panes) {
    m_panes[0]->setText(Q(panes.warnings));
    m_panes[1]->setText(Q(panes.errors));
}

void CMavo2QXDlg::ShowReportLanguageNote(std::string_view reportLanguage) {
    // The report's lines stay as its conversion wrote them, under the dialog's own headings and pages: said
    // once, so that the mix is not taken for a fault.
    const bool other =
        !reportLanguage.empty() && reportLanguage != ReportLanguage(GetLanguageTable().GetLanguageId());
    ShowStatusNote(other ? LangText("STR_9884") : std::string());
}

void CMavo2QXDlg::ShowStatusNote(const std::string& text) {
    // Cut where the window is too narrow for it, and whole in its tooltip: a note never widens the window.
    m_reportLanguageNote->setMinimumWidth(1);
    m_reportLanguageNote->setText(Q(text));
    m_reportLanguageNote->setToolTip(Q(text));
    m_reportLanguageNote->setVisible(!text.empty());
}

void CMavo2QXDlg::ShowReleaseText() {
    pugi::xml_document doc;
    const fs::path file = GetDataPath("InitData.xml");
    if (file.empty() || LoadXmlAnyEncoding(doc, file).status != pugi::status_ok)
        return;
    const char* info = doc.document_element().child("ReleaseLog").attribute("Info").value();
    if (*info != '\0')
        m_panes[2]->setText(QString::fromUtf8(info));
}

int CMavo2QXDlg::LoadSoftWareNameXml() {
    pugi::xml_document doc;
    const fs::path file = GetDataPath("SoftWareName.xml");
    if (file.empty() || LoadXmlAnyEncoding(doc, file).status != pugi::status_ok) {
        MAVO_LOG_ERROR("加载SoftWareName.xml失败");
        return -2;
    }
    const unsigned edition = doc.document_element().attribute("HmiType").as_uint(0);
    m_nBrandEdition = edition > 2 ? 0 : static_cast<int>(edition);
    static constexpr const char* kBrandKeys[3][3] = {
        {"ZAMOR", "ZAMOR", "ZAMOR"},
        {"TU40Studio_OEM", "TU40Studio_OEM", "TU40Studio_OEM"},
        {"RZStudio_OEM", "RZStudio_OEM", ""},
    };
    const char* const* keys = kBrandKeys[m_nBrandEdition];
    CollectNodeTexts(doc, MakeWareSoftPath("/HMI/QXAppName/", keys[0]), m_setQxAppNames);
    CollectNodeTexts(doc, MakeWareSoftPath("/HMI/MavoAppName/", keys[1]), m_setMavoAppNames);
    CollectNodeTexts(doc, MakeWareSoftPath("/HMI/MavoUAppName/", keys[2]), m_setMavoUAppNames);
    return 0;
}

// ---- Texts of the language table
// ---------------------------------------------------------------------------

void CMavo2QXDlg::SetCaption(const std::string& text) {
    setWindowTitle(Q(text));
}

std::vector<int> CMavo2QXDlg::ChildControlIds() const {
    std::vector<int> ids;
    ids.reserve(m_controls.size());
    for (const auto& [id, widget] : m_controls)
        ids.push_back(id);
    return ids;
}

void CMavo2QXDlg::SetControlText(int controlId, const std::string& text) {
    QWidget* widget = Control(controlId);
    if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(Q(text));
    else if (auto* button = qobject_cast<QPushButton*>(widget))
        button->setText(Q(text));
}

// ---- Messages --------------------------------------------------------------------------------------------

void CMavo2QXDlg::ShowMessage(const std::string& text, const std::string& caption, MessageKind kind) {
    switch (kind) {
    case MessageKind::Information:
        QMessageBox::information(this, Q(caption), Q(text));
        break;
    case MessageKind::Warning:
        QMessageBox::warning(this, Q(caption), Q(text));
        break;
    case MessageKind::Critical:
        QMessageBox::critical(this, Q(caption), Q(text));
        break;
    }
}

bool CMavo2QXDlg::AskYesNo(const std::string& text, const std::string& caption) {
    QMessageBox box(QMessageBox::Question, Q(caption), Q(text), QMessageBox::Yes | QMessageBox::No, this);
    // Held while it is open, so that a question the dialog's own events make false can be withdrawn.
    const QPointer<QMessageBox> outer = std::exchange(m_question, &box);
    const int answer = box.exec();
    m_question = outer;
    return answer == QMessageBox::Yes;
}

bool CMavo2QXDlg::AskToStopAndClose() {
    m_closeQuestionWithdrawn = false;
    m_askingToClose = true;
    const bool yes = AskYesNo(LangText("STR_9880"), LangText("STR_1043"));
    m_askingToClose = false;
    // An answer given to a withdrawn question answers nothing: the conversion is over, and the user sees
    // its result before closing the window.
    return yes && !std::exchange(m_closeQuestionWithdrawn, false);
}

void CMavo2QXDlg::WithdrawCloseQuestion() {
    if (!m_askingToClose)
        return;
    m_closeQuestionWithdrawn = true;
    // The question's own event loop ends when the event that ended the conversion has been handled.
    if (m_question)
        m_question->done(QMessageBox::No);
}

std::string CMavo2QXDlg::ChooseSourceFile(const std::string& startDir) {
    return QFileDialog::getOpenFileName(this, QString(), Q(startDir),
                                        TextOr("STR_9889", "All Support Format (*.hmp *.ump)"))
        .toStdString();
}

std::string CMavo2QXDlg::ChooseTargetFolder(const std::string& title, const std::string& startDir) {
    return QFileDialog::getExistingDirectory(this, Q(title), Q(startDir), QFileDialog::ShowDirsOnly)
        .toStdString();
}

// ---- Enabling and progress ------------------------------------------------------------------------------

void CMavo2QXDlg::EnableControls(bool enable) {
    for (QWidget* widget : {static_cast<QWidget*>(m_btnBrowseSrc), static_cast<QWidget*>(m_btnBrowseDst),
                            static_cast<QWidget*>(m_btnStart), static_cast<QWidget*>(m_btnPrjInfo),
                            static_cast<QWidget*>(m_btnHistory), static_cast<QWidget*>(m_comboMavoEditor),
                            static_cast<QWidget*>(m_comboQxEditor)})
        widget->setEnabled(enable);
    // The report, the address update and the new project's editor need a converted project.
    m_btnOpenReport->setEnabled(enable && HasConvertedProject());
    m_btnUpdateAddr->setEnabled(enable && HasConvertedProject());
    EnableEditorButtons(enable);
    m_progress->setVisible(!enable);
    m_lblPercent->setVisible(!enable);
}

// The editor lists offer only editors that can open their project (the Mavo list is filled for the kind of
// the source chosen), and one of them is chosen whenever there is one: an open button is pressed for the
// chosen editor and a project to open.
void CMavo2QXDlg::EnableEditorButtons(bool enable) {
    m_btnOpenPrj->setEnabled(enable && CanOpenSource());
    m_btnOpenNewPrj->setEnabled(enable && m_comboQxEditor->currentIndex() >= 0 && HasConvertedProject());
}

bool CMavo2QXDlg::CanOpenSource() const {
    return m_comboMavoEditor->currentIndex() >= 0 && !m_strSrcPrjPath.empty();
}

void CMavo2QXDlg::OnConvertFailed(const std::string& text) {
    ResumeAfterFailure();
    ShowMessage(text.empty() ? LangText("STR_1050") : text, {}, MessageKind::Critical);
}

void CMavo2QXDlg::ResumeAfterFailure() {
    for (QWidget* widget : {static_cast<QWidget*>(m_btnBrowseSrc), static_cast<QWidget*>(m_btnBrowseDst),
                            static_cast<QWidget*>(m_btnStart), static_cast<QWidget*>(m_btnPrjInfo),
                            static_cast<QWidget*>(m_btnHistory), static_cast<QWidget*>(m_comboMavoEditor),
                            static_cast<QWidget*>(m_comboQxEditor)})
        widget->setEnabled(true);
    // A failed conversion has no project: no report to open, no addresses to update, nothing for the
    // new project's editor.
    m_btnOpenReport->setEnabled(HasConvertedProject());
    EnableEditorButtons(true);
    m_btnUpdateAddr->setEnabled(false);
    m_progress->hide();
    m_lblPercent->hide();
}

void CMavo2QXDlg::OnProgress(int percent) {
    m_progress->setValue(percent);
    m_lblPercent->setText(QStringLiteral("%1%").arg(percent));
}

void CMavo2QXDlg::SetActiveTab(int page) {
    if (m_tab->currentIndex() != page)
        m_tab->setCurrentIndex(page);
}

// ---- Browse buttons
// ----------------------------------------------------------------------------------------

void CMavo2QXDlg::OnBnClickedButtonBrowseSrc() {
    const std::string file = ChooseSourceFile(m_strParentDir);
    if (!file.empty())
        ApplySourceFile(file);
}

void CMavo2QXDlg::ApplySourceFile(const std::string& file) {
    // What was shown belongs to the project converted before.
    ClearResults();
    m_strSrcPrjPath = file;
    RefreshOldFamilyEditors();
    const fs::path source(file);
    m_strSrcDir = source.parent_path().string();
    // The new project goes beside the source project's folder, unless that folder lies directly under the
    // root: the root is no place for a new project, so the target fields stay as they were.
    const fs::path parent = source.parent_path().parent_path();
    if (!parent.empty() && parent != parent.root_path()) {
        m_strParentDir = parent.string();
        m_strNewPrjDir = m_strParentDir;
        m_strTargetDir = m_strParentDir;
    }
    if (!m_strSrcPrjPath.empty())
        m_btnPrjInfo->setEnabled(true);
    m_editSrcPath->setText(PathText(m_strSrcPrjPath));
    m_editDstDir->setText(PathText(m_strTargetDir));
}

void CMavo2QXDlg::OnBnClickedButtonBrowseDst() {
    const std::string folder = ChooseTargetFolder(LangText("STR_1015"), m_strParentDir);
    if (!folder.empty())
        ApplyTargetFolder(folder);
}

void CMavo2QXDlg::ApplyTargetFolder(const std::string& folder) {
    m_strTargetDir = folder;
    m_strNewPrjDir = folder;
    // One trailing separator goes; the root itself stays the root.
    if (m_strNewPrjDir.size() > 1 && m_strNewPrjDir.back() == '/')
        m_strNewPrjDir.pop_back();
    m_editDstDir->setText(PathText(m_strTargetDir));
}

// ---- About box, keys, closing ----------------------------------------------------------------------------

void CMavo2QXDlg::contextMenuEvent(QContextMenuEvent* event) {
    // The window's own menu: the About box.
    QMenu menu(this);
    QAction* about = menu.addAction(TextOr("STR_9885", "关于 Mavo2QX(&A)..."));
    if (menu.exec(event->globalPos()) == about)
        ShowAboutBox();
}

void CMavo2QXDlg::ShowAboutBox() {
    QDialog box(this);
    box.setWindowTitle(TextOr("STR_9886", "关于 Mavo2QX"));
    auto* layout = new QVBoxLayout(&box);
    const std::string version = LangText("STR_9887").empty() ? std::string("Mavo2QX，" MAVO2QX_VERSION " 版")
                                                             : FormatLangText("STR_9887", MAVO2QX_VERSION);
    layout->addWidget(new QLabel(Q(version), &box));
    auto* buttons = new QDialogButtonBox(&box);
    buttons->addButton(TextOr("STR_9888", "确定"), QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    layout->addWidget(buttons);
    box.exec();
}

bool CMavo2QXDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_addrEdit && FilterAddrEditEvent(event))
        return true;
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        auto* widget = static_cast<QWidget*>(watched);
        // Enter in any control of this window does nothing (popups and other windows are not ours).
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (widget == this || isAncestorOf(widget)))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CMavo2QXDlg::keyPressEvent(QKeyEvent* event) {
    // Esc would end the dialog, and with it a running conversion or a result not yet looked at.
    if (event->key() == Qt::Key_Escape || event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CMavo2QXDlg::done(int result) {
    // The worker reaches the dialog's converter and report until it ends: the window waits for it, while
    // the event loop turns.
    if ((IsWorkerRunning() || m_waitingOffUiThread) && !m_closeWhenIdle) {
        // A conversion that has ended and is being shown has nothing left to stop.
        if (m_workerKind == WorkerKind::Conversion && !m_workerEnd) {
            if (!AskToStopAndClose())
                return;
            m_job->RequestStop();
        } else if (m_workerKind == WorkerKind::HistoryRead) {
            m_stopReading = true;
        }
        m_closeWhenIdle = result;
        // A worker that has ended while its rows were being shown is finished now: nobody will see them.
        if (m_workerEnd)
            FinishEndedWorker();
        return;
    }
    if (!IsWorkerRunning() && !m_waitingOffUiThread)
        QDialog::done(result);
}
