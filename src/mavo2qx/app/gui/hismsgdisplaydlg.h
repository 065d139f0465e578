// The conversion history dialog: the list of earlier conversions, with deleting, clearing and reopening
// the report of one of them. It edits the caller's list in memory; the caller saves it afterwards.
#pragma once

#include "app/core/history.h"
#include "foundation/language.h"

#include <QDialog>
#include <QMessageBox>
#include <functional>
#include <map>
#include <string>
#include <vector>

class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class CHisMsgDisplayDlg : public QDialog, private CDlgTextTarget {
    Q_OBJECT
public:
    // Control ids of the dialog (its texts in the language files are those of dialog 129).
    enum : int {
        kDialogId = 129,
        IDC_LIST_HISTORY = 1040,
        IDC_STATIC_TIME = 1041,
        IDC_EDIT_TIME = 1042,
        IDC_STATIC_SRC = 1044,
        IDC_EDIT_SRC = 1032,
        IDC_STATIC_DST = 1043,
        IDC_EDIT_DST = 1033,
        IDC_BUTTON_DELETE = 1045,
        IDC_BUTTON_CLEAR = 1046,
        IDC_BUTTON_OPENHISREP = 1048,
        IDOK_BUTTON = 1,
    };

    // Shows a message box: text, caption, buttons; returns the button chosen. Tests put their own here.
    using MessageBoxFn = std::function<QMessageBox::StandardButton(
        const QString& text, const QString& caption, QMessageBox::StandardButtons buttons)>;

    // `records` is edited in place.
    explicit CHisMsgDisplayDlg(std::vector<_tagHistoryRecord>& records, QWidget* parent = nullptr);

    void SetMessageBox(MessageBoxFn messageBox) { m_messageBox = std::move(messageBox); }
    // Why the history's records could not be had (LoadHistoryRecord's failure): the window says so when it
    // is set up, instead of passing an empty list off as an empty history.
    void SetLoadFailure(std::string why) { m_loadFailure = std::move(why); }

    // Sets the texts and fills the list; called by exec() through showEvent, or directly by tests.
    bool OnInitDialog();

    // After the dialog ended with OK: whether the user asked to open an entry's report, and that entry (its
    // report is there; it is read by the caller).
    bool OpenReportRequested() const { return m_openReport; }
    const std::string& ReportPath() const { return m_reportPath; }
    const std::string& SrcPrjPath() const { return m_srcPrjPath; }
    const std::string& DstPrjPath() const { return m_dstPrjPath; }

    // The buttons and the list notifications.
    void OnBnClickedButtonDelete();
    void OnBnClickedButtonClear();
    void OnBnClickedButtonOpenhisrep();
    void OnBnClickedOk();
    void OnNMDblclkListHistory(QTreeWidgetItem* item);
    void OnHdnItemclickListHistory(int column);

    QTreeWidget* List() const { return m_list; }
    QPushButton* Button(int id) const;
    QLineEdit* DetailEdit(int id) const;

private:
    void showEvent(QShowEvent* event) override;
    // The list's columns are shared out again when the list's width changes.
    bool eventFilter(QObject* watched, QEvent* event) override;

    // CDlgTextTarget
    void SetCaption(const std::string& text) override;
    std::vector<int> ChildControlIds() const override;
    void SetControlText(int controlId, const std::string& text) override;

    void InitHistoryList();
    void FillHistoryList();
    void FitColumns();
    void ShareColumns();
    void OnSelectionChanged();
    void OnItemChanged(QTreeWidgetItem* item, int column);
    void OnColumnResized(int column, int oldSize, int newSize);
    std::vector<int> CheckedRows() const;
    void UpdateCheckState();
    void UpdateButtons();
    void ShowHeaderImage(bool allChecked);
    void ShowRecordDetails(int row);
    void ClearDetails();
    // Steps shared by the button and the double-click: find the entry's report, end with OK.
    void OpenReportOf(int row);
    QMessageBox::StandardButton Message(const std::string& text, const std::string& caption,
                                        QMessageBox::StandardButtons buttons = QMessageBox::Ok);

    std::vector<_tagHistoryRecord>& m_records;
    MessageBoxFn m_messageBox;
    QTreeWidget* m_list = nullptr;
    std::map<int, QWidget*> m_controls; // by control id, in window order
    bool m_headerClicked = false;
    bool m_allChecked = false;
    bool m_openReport = false;
    bool m_initDone = false;
    bool m_syncing = false; // while checks and selection are brought in line
    int m_checkedCount = 0;
    // What the source and the new project columns' texts need, measured when the list is filled.
    int m_sourceWidth = 0;
    int m_newProjectWidth = 0;
    std::string m_reportPath;
    std::string m_dstPrjPath;
    std::string m_srcPrjPath;
    std::string m_loadFailure;
};
