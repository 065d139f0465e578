// The address update: the register list's in-place edit, the update button and its worker.
#include "app/gui/crashhandler.h"
#include "app/gui/maindlg.h"
#include "app/gui/workerbridge.h"
#include "foundation/log.h"
#include "foundation/textutil.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableWidget>

namespace {

std::string CellText(const QTableWidget* list, int row, int column) {
    const QTableWidgetItem* item = list->item(row, column);
    return item != nullptr ? item->text().toStdString() : std::string();
}

} // namespace

// ---- In-place edit --------------------------------------------------------------------------------------

void CMavo2QXDlg::OnNMDblclkAddrList(int row) {
    m_nEditRow = row;
    if (row < 0 || row >= m_addrList->rowCount())
        return;
    // An applied address is final.
    if (!CellText(m_addrList, row, 3).empty())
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
    const int rows = m_addrList->rowCount();
    if (rows == 0 || m_tab->currentIndex() != kPageRegisters || IsWorkerRunning())
        return;
    m_mapEditAddr.clear();
    const float share = 10.0F / static_cast<float>(rows);
    float progress = 0.0F;
    for (int row = 0; row < rows; ++row) {
        progress += share;
        OnProgress(static_cast<int>(progress));
        const std::string address = CellText(m_addrList, row, 1);
        const std::string newAddress = CellText(m_addrList, row, 2);
        if (!CellText(m_addrList, row, 3).empty() || newAddress.empty())
            continue;
        // A later row with the same register replaces an earlier one.
        m_mapEditAddr[address] = {row, newAddress};
    }
    if (m_mapEditAddr.empty())
        return;
    if (!AskYesNo(LangText("STR_1072"), LangText("STR_1043")))
        return;
    EnableControls(false);
    OnProgress(0);
    m_markedRows.clear();
    m_workerKind = WorkerKind::AddrUpdate;
    m_worker = std::thread([this] { ThreadStartReplaceAddr(); });
}

void CMavo2QXDlg::ThreadStartReplaceAddr() {
    const CCrashThreadScope crashScope;
    // The replacement sends its own progress through the bridge.
    ConvertStatistics statistics;
    const ReportScope scope(m_bridge.get(), statistics);
    if (m_converter->UpdataScreenAddr(m_strNewPrjDir, m_mapEditAddr) == -2)
        MAVO_LOG_ERROR("更新地址存在异常");
    PostProgress(90);

    // The rows of the list are the report's registers with an address, in order: a row's register is
    // found by its position among those.
    std::vector<pugi::xml_node> registers;
    for (pugi::xml_node reg : m_report.RegisterNode().children("Reg")) {
        if (*reg.text().get() != '\0')
            registers.push_back(reg);
    }
    const float step = 7.0F / static_cast<float>(m_mapEditAddr.size());
    float done = 0.0F;
    for (const auto& [address, edit] : m_mapEditAddr) {
        m_markedRows.push_back(edit.row);
        const auto row = static_cast<std::size_t>(edit.row);
        if (row < registers.size() && address == registers[row].text().get()) {
            pugi::xml_node reg = registers[row];
            pugi::xml_attribute modify = reg.attribute("modify");
            (modify ? modify : reg.append_attribute("modify")) = 1;
            pugi::xml_attribute dst = reg.attribute("dstAddr");
            (dst ? dst : reg.append_attribute("dstAddr")) = edit.NewAddr.c_str();
        } else {
            MAVO_LOG_ERROR(FormatWString("报告中没有寄存器%s", address));
        }
        done += step;
        PostProgress(90 + static_cast<int>(done));
    }
    PostProgress(98);
    if (const std::error_code ec = m_report.SaveAs(m_strReportPath))
        MAVO_LOG_ERROR("报告文件更新失败"
                       << ": " << ec.message());
    PostProgress(100);
    m_bridge->Finished(true, {});
}

void CMavo2QXDlg::OnAddrUpdateEnded() {
    const QString state = QString::fromStdString(LangText("STR_1071"));
    for (const int row : m_markedRows) {
        QTableWidgetItem* cell = m_addrList->item(row, 3);
        if (cell == nullptr) {
            cell = new QTableWidgetItem;
            cell->setTextAlignment(Qt::AlignCenter);
            m_addrList->setItem(row, 3, cell);
        }
        cell->setText(state);
    }
    EnableControls(true);
}
