#include "app/gui/hismsgdisplaydlg.h"

#include "app/core/reporthistory.h"
#include "app/gui/screenfit.h"
#include "foundation/pathjoin.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace fs = std::filesystem;

namespace {

constexpr int kColumnWidths[] = {70, 120, 180, 240};
constexpr int kColumnMinWidths[] = {35, 60, 90, 120};
// The source project column grows with its paths up to this width, within what it shares with the new
// project column (ShareColumns); a longer path is cut in its middle (the project's own folder and file stay
// in view) and shown whole in its tooltip, as a new project's path is.
constexpr int kSourceColumnMaxWidth = 420;
const char* const kColumnTitles[] = {"STR_1032", "STR_1033", "STR_1034", "STR_1035"};

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}
std::string S(const QString& text) {
    return text.toStdString();
}

// A record's time and paths, compared ignoring case.
std::string RecordKey(std::string_view time, std::string_view src, std::string_view dst) {
    std::string key = FoldNoCase(time);
    for (const std::string_view text : {src, dst}) {
        key += '\0';
        key += FoldNoCase(text);
    }
    return key;
}

// The new project column of a failed conversion, which made no project, shows why there is none; the cell's
// own text stays empty, so that nothing takes it for a folder to open.
constexpr int kFailureRole = Qt::UserRole;
// Whether the row's record is of a failed conversion (column 0).
constexpr int kFailedRole = Qt::UserRole + 1;

bool IsFailedRow(const QTreeWidgetItem* item) {
    return item->data(0, kFailedRole).toBool();
}

// A failed conversion made no project, and a record may name none: there is no report to open.
bool HasNoProject(const QTreeWidgetItem* item) {
    return IsFailedRow(item) || item->text(3).isEmpty();
}

// A detail field shows its text from the start; the whole text is in its tooltip too.
void ShowDetail(QLineEdit* edit, const QString& text) {
    edit->setText(text);
    edit->setCursorPosition(0);
    edit->setToolTip(text);
}
class CFailedConversionDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (const QString failure = index.data(kFailureRole).toString(); !failure.isEmpty()) {
            option->text = failure;
            option->palette.setColor(QPalette::Text, Qt::red);
            // A failure is read from its start ("Failed, no new project: ..."); its reason is whole in the
            // row's tooltip. The paths of the other rows are cut in their middle.
            option->textElideMode = Qt::ElideRight;
        }
    }
};

} // namespace

CHisMsgDisplayDlg::CHisMsgDisplayDlg(std::vector<_tagHistoryRecord>& records, QWidget* parent)
    : QDialog(parent), m_records(records) {
    setWindowTitle(QStringLiteral("转换历史记录"));
    setSizeGripEnabled(true);
    // Wide enough for the time and a usual source path beside the new project's path, where the screen is.
    ResizeWithinScreen(*this, QSize(900, 420));

    m_list = new QTreeWidget(this);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setAllColumnsShowFocus(true);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setTextElideMode(Qt::ElideMiddle);
    // Every row one line high, whatever a failure's reason holds.
    m_list->setUniformRowHeights(true);
    m_list->setItemDelegateForColumn(3, new CFailedConversionDelegate(m_list));
    m_list->viewport()->installEventFilter(this);

    auto label = [this](int id, const char* text) {
        auto* widget = new QLabel(QString::fromUtf8(text), this);
        m_controls[id] = widget;
        return widget;
    };
    // Read-only, but not disabled: a path or a failure's reason longer than the field is scrolled through
    // and can be copied.
    auto edit = [this](int id) {
        auto* widget = new QLineEdit(this);
        widget->setReadOnly(true);
        m_controls[id] = widget;
        return widget;
    };
    auto button = [this](int id, const char* text) {
        auto* widget = new QPushButton(QString::fromUtf8(text), this);
        widget->setAutoDefault(false);
        m_controls[id] = widget;
        return widget;
    };
    m_controls[IDC_LIST_HISTORY] = m_list;

    auto* grid = new QGridLayout(this);
    grid->addWidget(m_list, 0, 0, 1, 2);
    grid->setRowStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->addWidget(label(IDC_STATIC_TIME, "转换时间："), 1, 0);
    grid->addWidget(edit(IDC_EDIT_TIME), 1, 1);
    grid->addWidget(label(IDC_STATIC_SRC, "源工程信息："), 2, 0);
    grid->addWidget(edit(IDC_EDIT_SRC), 2, 1);
    grid->addWidget(label(IDC_STATIC_DST, "目标工程信息："), 3, 0);
    grid->addWidget(edit(IDC_EDIT_DST), 3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(button(IDC_BUTTON_DELETE, "删除"));
    buttons->addWidget(button(IDC_BUTTON_CLEAR, "清空"));
    buttons->addWidget(button(IDC_BUTTON_OPENHISREP, "打开报告"));
    QPushButton* ok = button(IDOK_BUTTON, "确定");
    ok->setDefault(true);
    buttons->addWidget(ok);
    grid->addLayout(buttons, 4, 0, 1, 2);

    connect(Button(IDC_BUTTON_DELETE), &QPushButton::clicked, this, [this] { OnBnClickedButtonDelete(); });
    connect(Button(IDC_BUTTON_CLEAR), &QPushButton::clicked, this, [this] { OnBnClickedButtonClear(); });
    connect(Button(IDC_BUTTON_OPENHISREP), &QPushButton::clicked, this,
            [this] { OnBnClickedButtonOpenhisrep(); });
    connect(ok, &QPushButton::clicked, this, [this] { OnBnClickedOk(); });
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] { OnSelectionChanged(); });
    connect(m_list, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* item, int column) { OnItemChanged(item, column); });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item, int) { OnNMDblclkListHistory(item); });
    connect(m_list, &QTreeWidget::itemPressed, this,
            [this](QTreeWidgetItem*, int) { m_headerClicked = false; });
    connect(m_list->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { OnHdnItemclickListHistory(column); });
    connect(m_list->header(), &QHeaderView::sectionResized, this,
            [this](int column, int oldSize, int newSize) { OnColumnResized(column, oldSize, newSize); });
}

QPushButton* CHisMsgDisplayDlg::Button(int id) const {
    const auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : qobject_cast<QPushButton*>(it->second);
}

QLineEdit* CHisMsgDisplayDlg::DetailEdit(int id) const {
    const auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : qobject_cast<QLineEdit*>(it->second);
}

void CHisMsgDisplayDlg::showEvent(QShowEvent* event) {
    if (!m_initDone)
        OnInitDialog();
    QDialog::showEvent(event);
}

void CHisMsgDisplayDlg::SetCaption(const std::string& text) {
    setWindowTitle(Q(text));
}

std::vector<int> CHisMsgDisplayDlg::ChildControlIds() const {
    std::vector<int> ids;
    for (const auto& [id, widget] : m_controls)
        ids.push_back(id);
    return ids;
}

void CHisMsgDisplayDlg::SetControlText(int controlId, const std::string& text) {
    QWidget* widget = m_controls.count(controlId) ? m_controls.at(controlId) : nullptr;
    if (auto* button = qobject_cast<QPushButton*>(widget))
        button->setText(Q(text));
    else if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(Q(text));
}

QMessageBox::StandardButton CHisMsgDisplayDlg::Message(const std::string& text, const std::string& caption,
                                                       QMessageBox::StandardButtons buttons) {
    if (m_messageBox)
        return m_messageBox(Q(text), Q(caption), buttons);
    // A question, or why an entry cannot be shown.
    const QMessageBox::Icon icon =
        buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Question : QMessageBox::Warning;
    QMessageBox box(icon, Q(caption), Q(text), buttons, this);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

bool CHisMsgDisplayDlg::OnInitDialog() {
    m_initDone = true;
    if (!GetLanguageTable().SetDlgAllStr(*this, kDialogId, "ProjectConversion")) {
        Message("SetDlgAllStr Error", LangText("STR_1043"));
        return false;
    }
    Button(IDC_BUTTON_DELETE)->setEnabled(false);
    Button(IDC_BUTTON_OPENHISREP)->setEnabled(false);
    Button(IDC_BUTTON_CLEAR)->setEnabled(!m_records.empty());
    InitHistoryList();
    FillHistoryList();
    if (!m_loadFailure.empty())
        Message(FormatLangText("STR_9924", m_loadFailure), LangText("STR_1043"));
    return true;
}

void CHisMsgDisplayDlg::InitHistoryList() {
    m_list->clear();
    m_list->setColumnCount(4);
    QStringList titles;
    for (const char* id : kColumnTitles)
        titles << Q(LangText(id));
    m_list->setHeaderLabels(titles);
    for (int column = 0; column < 4; ++column)
        m_list->setColumnWidth(column, kColumnWidths[column]);
    m_list->header()->setSectionsClickable(true);
    // The new project's path takes what the other columns leave.
    m_list->header()->setStretchLastSection(true);
    ShowHeaderImage(false);
}

void CHisMsgDisplayDlg::FillHistoryList() {
    const QSignalBlocker blocker(m_list);
    m_list->clear();
    int number = 0;
    for (const _tagHistoryRecord& record : m_records) {
        auto* item = new QTreeWidgetItem(m_list, {QString::number(++number), Q(record.DateTime),
                                                  Q(record.SrcPrjPath), Q(record.DstPrjPath)});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
        item->setToolTip(2, Q(record.SrcPrjPath));
        item->setData(0, kFailedRole, record.Failed);
        // One line, as every row is: a reason of several lines (a message that lists files) is joined.
        const QString failure =
            record.Failed ? Q(FormatLangText("STR_9700", record.Reason)).simplified() : QString();
        item->setData(3, kFailureRole, failure);
        item->setToolTip(3, record.Failed ? failure : Q(record.DstPrjPath));
    }
    FitColumns();
}

// The time column takes the width of what it shows, never less than its first width; the source and the new
// project columns share what is left (ShareColumns). Every row is measured (the view's own fitting looks
// only at the rows in sight). A failed row's failure is no path: it is cut at its end where the column is
// narrower, and asks nothing of the sharing.
void CHisMsgDisplayDlg::FitColumns() {
    int needed[4] = {};
    for (const int column : {1, 2, 3})
        needed[column] = std::max(kColumnWidths[column], m_list->header()->sectionSizeHint(column));
    for (int row = 0; row < m_list->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = m_list->topLevelItem(row);
        for (const int column : {1, 2, 3}) {
            if (column == 3 && IsFailedRow(item))
                continue;
            needed[column] = std::max(needed[column],
                                      m_list->sizeHintForIndex(m_list->model()->index(row, column)).width());
        }
    }
    m_list->setColumnWidth(1, needed[1]);
    m_sourceWidth = needed[2];
    m_newProjectWidth = needed[3];
    ShareColumns();
}

// The source and the new project's paths share what the number and the time leave of the list's width:
// each column takes what its paths need, and where the two do not fit side by side, the one that needs
// more is cut to what the other leaves it, never to less than half. So on a small screen both stand in
// view, their paths cut in the middle, and none is scrolled away; the new project's column, the last, is
// stretched over what is left.
void CHisMsgDisplayDlg::ShareColumns() {
    const int shared = m_list->viewport()->width() - m_list->columnWidth(0) - m_list->columnWidth(1);
    const int source =
        std::min({m_sourceWidth, kSourceColumnMaxWidth, std::max(shared / 2, shared - m_newProjectWidth)});
    m_list->setColumnWidth(2, std::max(kColumnMinWidths[2], source));
}

bool CHisMsgDisplayDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list->viewport() && event->type() == QEvent::Resize)
        ShareColumns();
    return QDialog::eventFilter(watched, event);
}

// The header of column 0 stands for "all rows checked": a check mark in front of its title.
void CHisMsgDisplayDlg::ShowHeaderImage(bool allChecked) {
    const QString title = Q(LangText(kColumnTitles[0]));
    m_list->headerItem()->setText(0, (allChecked ? QStringLiteral("☑ ") : QStringLiteral("☐ ")) + title);
}

std::vector<int> CHisMsgDisplayDlg::CheckedRows() const {
    std::vector<int> rows;
    for (int row = 0; row < m_list->topLevelItemCount(); ++row)
        if (m_list->topLevelItem(row)->checkState(0) == Qt::Checked)
            rows.push_back(row);
    return rows;
}

// Checks and selection move together: a click selects (and so checks) one row, Ctrl adds or removes one,
// and a check box click selects or deselects its row.
void CHisMsgDisplayDlg::OnSelectionChanged() {
    if (m_syncing)
        return;
    m_syncing = true;
    // The selection model is asked, not the items: their own flag may not follow it yet here. A set, so
    // that a selection of many rows is looked up in time linear in the rows.
    const QList<QTreeWidgetItem*> selectedItems = m_list->selectedItems();
    const QSet<QTreeWidgetItem*> selected(selectedItems.begin(), selectedItems.end());
    for (int row = 0; row < m_list->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = m_list->topLevelItem(row);
        item->setCheckState(0, selected.contains(item) ? Qt::Checked : Qt::Unchecked);
    }
    m_syncing = false;
    UpdateCheckState();
    if (QTreeWidgetItem* current = m_list->currentItem())
        ShowRecordDetails(m_list->indexOfTopLevelItem(current));
}

void CHisMsgDisplayDlg::OnItemChanged(QTreeWidgetItem* item, int column) {
    if (m_syncing || column != 0)
        return;
    m_syncing = true;
    item->setSelected(item->checkState(0) == Qt::Checked);
    m_syncing = false;
    UpdateCheckState();
    ShowRecordDetails(m_list->indexOfTopLevelItem(item));
}

void CHisMsgDisplayDlg::UpdateCheckState() {
    m_checkedCount = static_cast<int>(CheckedRows().size());
    m_allChecked = m_checkedCount > 0 && m_checkedCount == m_list->topLevelItemCount();
    ShowHeaderImage(m_allChecked);
    UpdateButtons();
}

void CHisMsgDisplayDlg::UpdateButtons() {
    Button(IDC_BUTTON_DELETE)->setEnabled(m_checkedCount >= 1);
    const std::vector<int> rows = m_checkedCount == 1 ? CheckedRows() : std::vector<int>();
    Button(IDC_BUTTON_OPENHISREP)
        ->setEnabled(rows.size() == 1 && !HasNoProject(m_list->topLevelItem(rows[0])));
}

void CHisMsgDisplayDlg::ShowRecordDetails(int row) {
    if (row < 0 || row >= m_list->topLevelItemCount())
        return;
    const QTreeWidgetItem* item = m_list->topLevelItem(row);
    ShowDetail(DetailEdit(IDC_EDIT_TIME), item->text(1));
    ShowDetail(DetailEdit(IDC_EDIT_SRC), item->text(2));
    ShowDetail(DetailEdit(IDC_EDIT_DST),
               IsFailedRow(item) ? item->data(3, kFailureRole).toString() : item->text(3));
    m_srcPrjPath = S(item->text(2));
    m_dstPrjPath = S(item->text(3));
}

void CHisMsgDisplayDlg::ClearDetails() {
    for (const int id : {IDC_EDIT_TIME, IDC_EDIT_SRC, IDC_EDIT_DST})
        ShowDetail(DetailEdit(id), QString());
}

void CHisMsgDisplayDlg::OnHdnItemclickListHistory(int column) {
    m_headerClicked = true;
    if (column != 0)
        return;
    const bool all = !m_allChecked;
    m_syncing = true;
    for (int row = 0; row < m_list->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = m_list->topLevelItem(row);
        item->setCheckState(0, all ? Qt::Checked : Qt::Unchecked);
        item->setSelected(all);
    }
    m_syncing = false;
    m_checkedCount = all ? m_list->topLevelItemCount() : 0;
    m_allChecked = all;
    ShowHeaderImage(all);
    UpdateButtons();
}

void CHisMsgDisplayDlg::OnColumnResized(int column, int /*oldSize*/, int newSize) {
    if (column >= 0 && column < 4 && newSize < kColumnMinWidths[column])
        m_list->setColumnWidth(column, kColumnMinWidths[column]);
}

void CHisMsgDisplayDlg::OnBnClickedButtonDelete() {
    if (Message(LangText("STR_1051"), LangText("STR_1043"), QMessageBox::Yes | QMessageBox::No) ==
        QMessageBox::No)
        return;
    // Each checked row, in row order, takes away the first record left whose time and paths equal its
    // texts ignoring case: of the records with the same texts, as many go, from the first, as rows name
    // them. The rows are counted by their texts and the records kept in one pass.
    std::unordered_map<std::string, int> named;
    for (const int row : CheckedRows()) {
        const QTreeWidgetItem* item = m_list->topLevelItem(row);
        ++named[RecordKey(S(item->text(1)), S(item->text(2)), S(item->text(3)))];
    }
    std::size_t kept = 0;
    for (_tagHistoryRecord& record : m_records) {
        const auto row = named.find(RecordKey(record.DateTime, record.SrcPrjPath, record.DstPrjPath));
        if (row != named.end() && row->second > 0) {
            --row->second;
            continue;
        }
        if (&m_records[kept] != &record)
            m_records[kept] = std::move(record);
        ++kept;
    }
    m_records.resize(kept);
    m_checkedCount = 0;
    m_allChecked = false;
    ShowHeaderImage(false);
    FillHistoryList();
    ClearDetails();
    Button(IDC_BUTTON_DELETE)->setEnabled(false);
    Button(IDC_BUTTON_OPENHISREP)->setEnabled(false);
    Button(IDC_BUTTON_CLEAR)->setEnabled(!m_records.empty());
}

void CHisMsgDisplayDlg::OnBnClickedButtonClear() {
    if (Message(LangText("STR_1052"), LangText("STR_1043"), QMessageBox::Yes | QMessageBox::No) ==
        QMessageBox::No)
        return;
    m_checkedCount = 0;
    m_allChecked = false;
    {
        const QSignalBlocker blocker(m_list);
        m_list->clear();
    }
    ShowHeaderImage(false);
    m_records.clear();
    ClearDetails();
    for (const int id : {IDC_BUTTON_DELETE, IDC_BUTTON_CLEAR, IDC_BUTTON_OPENHISREP})
        Button(id)->setEnabled(false);
}

void CHisMsgDisplayDlg::OnBnClickedButtonOpenhisrep() {
    const std::vector<int> rows = CheckedRows();
    if (rows.size() >= 2)
        return;
    if (rows.empty() || HasNoProject(m_list->topLevelItem(rows[0]))) {
        Button(IDC_BUTTON_OPENHISREP)->setEnabled(false);
        return;
    }
    OpenReportOf(rows[0]);
}

void CHisMsgDisplayDlg::OnNMDblclkListHistory(QTreeWidgetItem* item) {
    if (!item || m_list->topLevelItemCount() == 0 || m_headerClicked)
        return;
    if (HasNoProject(item)) {
        Button(IDC_BUTTON_OPENHISREP)->setEnabled(false);
        return;
    }
    OpenReportOf(m_list->indexOfTopLevelItem(item));
}

// The report is read by the caller once the dialog has ended, while its window goes on; here it is only
// looked up, so that an entry without its report keeps the dialog open for another.
void CHisMsgDisplayDlg::OpenReportOf(int row) {
    const std::string dstPrjPath = S(m_list->topLevelItem(row)->text(3));
    if (std::error_code ec; !fs::is_regular_file(HistoryEntryReport(dstPrjPath), ec)) {
        Message(MissingReportText(dstPrjPath), LangText("STR_1043"));
        Button(IDC_BUTTON_OPENHISREP)->setEnabled(false);
        return;
    }
    ShowRecordDetails(row);
    m_reportPath = HistoryReportPath(dstPrjPath).string();
    m_openReport = true;
    accept();
}

void CHisMsgDisplayDlg::OnBnClickedOk() {
    m_openReport = false;
    accept();
}
