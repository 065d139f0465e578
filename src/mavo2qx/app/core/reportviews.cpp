#include "app/core/reportviews.h"

#include "app/core/report.h"
#include "foundation/language.h"
#include "foundation/strconv.h"

ReportColour ReportItemColour(int errorType) {
    switch (errorType) {
    case 1:
    case 3:
        return kReportBlue;
    case 2:
    case 4:
    case 5:
        return kReportRed;
    default:
        return kReportBlack;
    }
}

int CResultTree::AddReportItem(int level, const ReportViewRecord& record, ReportColour treeColour) {
    int parent = -1;
    if (!m_rows.empty() && level >= 2) {
        const int last = static_cast<int>(m_rows.size()) - 1;
        if (level == 2) {
            parent = last;
            while (m_rows[parent].Parent >= 0) {
                parent = m_rows[parent].Parent;
            }
        } else if (level == 3) {
            parent = m_rows[last].Depth == 3 ? m_rows[last].Parent : last;
        } else {
            return -1;
        }
    } else if (level > 3) {
        return -1;
    }
    Row row;
    row.Depth = parent < 0 ? 1 : m_rows[parent].Depth + 1;
    row.Parent = parent;
    row.Record = record;
    row.Colour0 = record.Colour;
    m_rows.push_back(std::move(row));
    const int index = static_cast<int>(m_rows.size()) - 1;
    if (parent >= 0) {
        m_rows[parent].Children.push_back(index);
    }
    MarkParents(index, treeColour);
    return index;
}

void CResultTree::MarkParents(int row, ReportColour treeColour) {
    for (int x = row;;) {
        const int p = m_rows[x].Parent;
        if (p < 0 || treeColour == kReportBlack || m_rows[p].Colour0 == treeColour) {
            return;
        }
        bool tookTreeColour = false;
        bool turnedBlue = false;
        for (int child : m_rows[p].Children) {
            if (m_rows[child].Colour0 == treeColour) {
                m_rows[p].Colour0 = treeColour;
                tookTreeColour = true;
                break;
            }
            if (m_rows[child].Colour0 == kReportBlue && m_rows[p].Colour0 == kReportBlack) {
                m_rows[p].Colour0 = kReportBlue;
                turnedBlue = true;
            }
        }
        if (!tookTreeColour && !turnedBlue) {
            return;
        }
        x = p;
    }
}

void CResultTree::DeleteLastRow() {
    if (m_rows.empty()) {
        return;
    }
    // The last row is a leaf and the last child of its parent.
    if (const int parent = m_rows.back().Parent; parent >= 0) {
        m_rows[parent].Children.pop_back();
    }
    m_rows.pop_back();
}

void CReportViews::Reset() {
    fullTree.Clear();
    warningsTree.Clear();
    errorsTree.Clear();
    m_counter = -1;
    m_warningsState = FilterState{};
    m_errorsState = FilterState{};
}

void CReportViews::Filter(CResultTree& tree, FilterState& state, int level, const ReportViewRecord& record,
                          ReportColour treeColour) {
    const bool ours = record.Colour == treeColour;
    switch (level) {
    case 1:
        // The previous top-level row (and its last second-level row) stay only when they lead to our colour.
        if (state.lastLevel == 2 && !state.childKept) {
            tree.DeleteLastRow();
            if (!state.parentKept) {
                tree.DeleteLastRow();
            }
        } else if (state.lastLevel == 1 && !state.parentKept) {
            tree.DeleteLastRow();
        }
        tree.AddReportItem(1, record, treeColour);
        state = FilterState{1, ours, false};
        break;
    case 2:
        if (!state.childKept && (state.lastLevel == 2 || state.lastLevel == 3)) {
            tree.DeleteLastRow();
        }
        tree.AddReportItem(2, record, treeColour);
        state.childKept = false;
        state.lastLevel = 2;
        if (ours) {
            state.parentKept = state.childKept = true;
        }
        break;
    case 3:
        if (ours) {
            tree.AddReportItem(3, record, treeColour);
            state.parentKept = state.childKept = true;
            state.lastLevel = 3;
        }
        break;
    default:
        break;
    }
}

void CReportViews::AddReportNode(const _ReportItemInfo& item, std::optional<int> option) {
    ReportViewRecord record;
    record.ScreenID = item.ScreenID;
    record.Colour = ReportItemColour(item.ErrorType);
    record.PartName = TruncateCodePoints(item.PartName, kReportPartNameMax);
    record.Caption = TruncateCodePoints(item.caption, kReportCaptionMax);

    ++m_counter;
    if (m_counter < kFirstShownItem) {
        return;
    }
    const int level = ReportLevel(item.id);
    fullTree.AddReportItem(level, record, kReportRed);
    if (m_counter == kFirstShownItem) {
        warningsTree.AddReportItem(level, record, kReportBlue);
        errorsTree.AddReportItem(level, record, kReportRed);
        return;
    }
    // Screen id -9 marks an item for the full tree only; no converter makes such items.
    if (item.ScreenID == -9 || FullViewOnly(option)) {
        return;
    }
    Filter(errorsTree, m_errorsState, level, record, kReportRed);
    Filter(warningsTree, m_warningsState, level, record, kReportBlue);
}

void CReportViews::FillSummary(const CReportDocument& doc) {
    summaryTree.Clear();
    ReportViewRecord root;
    root.Caption = LangText("STR_1068");
    summaryTree.AddReportItem(1, root, kReportBlack);
    for (pugi::xml_node info : doc.SummaryNode().children("Info")) {
        ReportViewRecord line;
        line.Caption = info.text().get();
        summaryTree.AddReportItem(2, line, kReportBlack);
    }
}

void CReportViews::FillRegisters(const CReportDocument& doc) {
    registerRows.clear();
    for (pugi::xml_node reg : doc.RegisterNode().children("Reg")) {
        const std::string address = reg.text().get();
        if (address.empty()) {
            continue;
        }
        RegisterRow row;
        row.Address = address;
        if (reg.attribute("modify").as_int(0) == 1) {
            row.NewAddress = reg.attribute("dstAddr").value();
            row.State = LangText("STR_1071");
        }
        registerRows.push_back(std::move(row));
    }
}

StatusPaneTexts ConversionPaneTexts(const ConvertStatistics& statistics) {
    return CountPaneTexts(static_cast<int>(statistics.warningCount), static_cast<int>(statistics.errorCount));
}

StatusPaneTexts CountPaneTexts(int warnings, int errors) {
    return {FormatLangText("STR_1063", static_cast<double>(warnings)),
            FormatLangText("STR_1064", static_cast<double>(errors))};
}
