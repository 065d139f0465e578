// The editor lists, the buttons that open the projects in the editors, the report page, the history and
// the source-project information, and the jump from a report row to a running editor.
#include "app/gui/maindlg.h"
#include "app/gui/treelistdisplay.h"

void CMavo2QXDlg::FillEditorLists() {}

void CMavo2QXDlg::RefreshOldFamilyEditors() {}

void CMavo2QXDlg::OnBnClickedButtonOpenPrj() {}

void CMavo2QXDlg::OnBnClickedButtonOpenNewPrj() {}

void CMavo2QXDlg::OnBnClickedButtonOpenReport() {}

void CMavo2QXDlg::OnBnClickedButtonHistory() {}

void CMavo2QXDlg::OnBnClickedButtonPrjInfo() {}

void CMavo2QXDlg::JumpToPart(const ReportJumpTarget& /*target*/) {}
