// The address update: the register list's in-place edit, the update button and its worker.
#include "app/core/addrupdate.h"
#include "app/gui/crashhandler.h"
#include "app/gui/maindlg.h"
#include "app/gui/workerbridge.h"
#include "foundation/log.h"
#include "foundation/strconv.h"
#include "foundation/systemreason.h"
#include "foundation/textutil.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableWidget>
#include <new>
#include <system_error>

namespace {

std::string CellText(const QTableWidget* list, int row, int column) {
    const QTableWidgetItem* item = list->item(row, column);
    return item != nullptr ? item->text().toStdString() : std::string();
}

// How many of the files an address update left as they were the message names; a read-only project
// would otherwise list every screen.
constexpr std::size_t kNamedFailures = 8;

// The files an address update left as they were, each with why.
std::string AddrFailureText(const std::vector<AddrFileFailure>& failures) {
    std::string lines;
    for (std::size_t i = 0; i < failures.size() && i < kNamedFailures; ++i)
        lines += "\n" + MixedToUtf8(failures[i].File.string()) + ": " + failures[i].Reason;
    if (failures.size() > kNamedFailures)
        lines += "\n" + FormatLangText("STR_9852", failures.size() - kNamedFailures);
    return FormatLangText("STR_9851", lines);
}

} // namespace

// ---- In-place edit --------------------------------------------------------------------------------------

void CMavo2QXDlg::OnNMDblclkAddrList(int row) {
    m_nEditRow = row;
    if (row < 0 || row >= m_addrList->rowCount())
        return;
    // An applied address is final.
    if (IsAddrRowApplied(row))
        return;
    m_addrEdit->setGeometry(m_addrList->visualRect(m_addrList->model()->index(row, 2)));
    m_addrEdit->setText(QString::fromStdString(CellText(m_addrList, row, 2)));
    m_addrEdit->show();
    m_addrEdit->setFocus();
    m_addrEdit->setCursorPosition(static_cast<int>(m_addrEdit->text().size()));
}

void CMavo2QXDlg::OnEnKillfocusAddrEdit() {
    if (m_addrEdit->isHidden())
        return;
    if (m_nEditRow >= 0 && m_nEditRow < m_addrList->rowCount()) {
        QTableWidgetItem* cell = m_addrList->item(m_nEditRow, 2);
        if (cell == nullptr) {
            cell = new QTableWidgetItem;
            cell->setTextAlignment(Qt::AlignCenter);
            m_addrList->setItem(m_nEditRow, 2, cell);
        }
        cell->setText(m_addrEdit->text());
    }
    m_addrEdit->hide();
}

// The edit takes letters, digits and "." only: typed characters are filtered here, pasted text is
// cleaned on the clipboard first.
bool CMavo2QXDlg::FilterAddrEditEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            OnEnKillfocusAddrEdit();
            m_addrList->setFocus();
            return true;
        }
        if (key->matches(QKeySequence::Paste)) {
            PasteAddrText();
            return false;
        }
        if (key->modifiers() & Qt::ControlModifier)
            return false;
        // Backspace edits; Tab and Backtab leave the edit.
        if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            return false;
        const std::string text = key->text().toStdString();
        return !text.empty() && !IsValidAddrText(text);
    }
    case QEvent::MouseButtonPress:
        return static_cast<QMouseEvent*>(event)->button() == Qt::RightButton;
    case QEvent::ContextMenu:
        // The menu would paste uncleaned text.
        return true;
    case QEvent::FocusOut:
        OnEnKillfocusAddrEdit();
        return false;
    default:
        return false;
    }
}

void CMavo2QXDlg::PasteAddrText() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString text = clipboard->text();
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '.')
            kept.append(c);
    }
    if (kept != text)
        clipboard->setText(kept);
}

// ---- The update button and its worker -------------------------------------------------------------------

void CMavo2QXDlg::OnBnClickedButtonUpdateAddr() {
    if (IsWorkerRunning())
        return;
    const std::string caption = LangText("STR_1043");
    const int rows = m_addrList->rowCount();
    if (rows == 0) {
        ShowMessage(LangText("STR_9876"), caption, MessageKind::Information);
        return;
    }
    // The new addresses are typed on the register page: it is shown, and how to type them told.
    if (m_tab->currentIndex() != kPageRegisters) {
        SetActiveTab(kPageRegisters);
        ShowMessage(LangText("STR_9877"), caption, MessageKind::Information);
        return;
    }
    m_mapEditAddr.clear();
    const float share = 10.0F / static_cast<float>(rows);
    float progress = 0.0F;
    for (int row = 0; row < rows; ++row) {
        progress += share;
        OnProgress(static_cast<int>(progress));
        const std::string address = CellText(m_addrList, row, 1);
        const std::string newAddress = CellText(m_addrList, row, 2);
        if (IsAddrRowApplied(row) || newAddress.empty())
            continue;
        // A later row with the same register replaces an earlier one.
        m_mapEditAddr[address] = {row, newAddress};
    }
    if (m_mapEditAddr.empty()) {
        ShowMessage(LangText("STR_9878"), caption, MessageKind::Information);
        return;
    }
    if (!AskYesNo(LangText("STR_1072"), caption))
        return;
    EnableControls(false);
    OnProgress(0);
    m_markedRows.clear();
    m_addrFailures.clear();
    m_workerKind = WorkerKind::AddrUpdate;
    // A thread that cannot start (memory or threads run out) leaves every file as it was, and says why.
    if (const std::error_code ec = StartThread(m_worker, [this] { ThreadStartReplaceAddr(); })) {
        m_workerKind = WorkerKind::None;
        EnableControls(true);
        ShowMessage(AddrFailureText({{m_shownNewPrjDir, SystemReason(ec)}}), caption, MessageKind::Critical);
    }
}

void CMavo2QXDlg::ThreadStartReplaceAddr() {
    const CCrashThreadScope crashScope;
    // The replacement sends its own progress through the bridge.
    ConvertStatistics statistics;
    const ReportScope scope(m_bridge.get(), statistics);
    // The converted project shown, whichever folder was chosen for the next one since.
    AddrUpdateResult result;
    try {
        result = ApplyAddrEdits(*m_converter, m_shownNewPrjDir, m_mapEditAddr, m_report);
    } catch (const std::bad_alloc&) {
        // Memory ran out: the project's files that were not replaced whole keep their old text, and the
        // update ends as one whose failures are listed.
        m_addrFailures.push_back(
            {m_shownNewPrjDir, SystemReason(std::make_error_code(std::errc::not_enough_memory))});
        PostProgress(100);
        m_bridge->Finished(true, {});
        return;
    }
    if (result.replaceResult == -2)
        MAVO_LOG_ERROR("更新地址存在异常");
    for (const auto& [address, edit] : m_mapEditAddr)
        m_markedRows.emplace_back(edit.row, result.outcomes.at(address));
    m_addrFailures = std::move(result.failures);
    PostProgress(98);
    if (const std::error_code ec = m_report.SaveAs(m_strReportPath)) {
        MAVO_LOG_ERROR("报告文件更新失败"
                       << ": " << ec.message());
        m_addrFailures.push_back({m_strReportPath, SystemReason(ec)});
    }
    PostProgress(100);
    m_bridge->Finished(true, {});
}

void CMavo2QXDlg::OnAddrUpdateEnded() {
    // A register that took its new address is final; one that did not says why and can be edited again.
    for (const auto& [row, outcome] : m_markedRows) {
        QTableWidgetItem* cell = m_addrList->item(row, 3);
        if (cell == nullptr) {
            cell = new QTableWidgetItem;
            cell->setTextAlignment(Qt::AlignCenter);
            m_addrList->setItem(row, 3, cell);
        }
        const char* state = outcome == AddrEditOutcome::Applied     ? "STR_1071"
                            : outcome == AddrEditOutcome::NotFound  ? "STR_9416"
                            : outcome == AddrEditOutcome::Unwritten ? "STR_9850"
                                                                    : "STR_9417";
        cell->setText(QString::fromStdString(LangText(state)));
        MarkAddrRowApplied(row, outcome == AddrEditOutcome::Applied);
        // An applied address is final: its cell takes no new one.
        if (outcome == AddrEditOutcome::Applied)
            if (QTableWidgetItem* address = m_addrList->item(row, 2))
                address->setToolTip(QString());
    }
    EnableControls(true);
    if (!m_addrFailures.empty())
        ShowMessage(AddrFailureText(m_addrFailures), LangText("STR_1043"), MessageKind::Critical);
}

bool CMavo2QXDlg::IsAddrRowApplied(int row) const {
    const QTableWidgetItem* state = m_addrList->item(row, 3);
    return state != nullptr && state->data(kAddrAppliedRole).toBool();
}

void CMavo2QXDlg::MarkAddrRowApplied(int row, bool applied) {
    if (QTableWidgetItem* state = m_addrList->item(row, 3))
        state->setData(kAddrAppliedRole, applied);
}
