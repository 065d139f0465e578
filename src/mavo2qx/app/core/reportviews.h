// The result views of the report as plain data: the full, warnings, errors and summary trees and the
// register list. A front end shows them as they are; every rule of what goes where (which items are hidden,
// how the warnings and errors trees keep only what leads to a finding, under which row an item goes, how
// parents take the colour of their children) is decided here.
#pragma once

#include "foundation/reportitem.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CReportDocument;

// Windows COLORREF values (0x00BBGGRR) of the report's text colours.
using ReportColour = std::uint32_t;
inline constexpr ReportColour kReportBlack = 0x000000;
inline constexpr ReportColour kReportBlue = 0xFF0000;
inline constexpr ReportColour kReportRed = 0x0000FF;

// The colour of an item by its ErrorType: 1 and 3 blue, 2, 4 and 5 red, anything else black.
ReportColour ReportItemColour(int errorType);

// Whether an item's report option keeps it to the full view: none and 100 let it into the warnings and
// errors views, any other option does not.
inline bool FullViewOnly(std::optional<int> option) {
    return option && *option != 100;
}

// What a view shows of one item.
struct ReportViewRecord {
    int ScreenID = 0;
    ReportColour Colour = kReportBlack;
    std::string PartName; // at most 259 characters
    std::string Caption;  // at most 1023 characters
};

// A tree of report rows with up to three levels. Rows are kept in display order (every row follows its
// parent and the rows above it); because a new row always becomes the last child of a row on the last
// path of the tree, display order is insertion order and the last row is always a leaf.
class CResultTree {
public:
    struct Row {
        int Depth = 1;   // 1 top level, 2, 3
        int Parent = -1; // index of the parent row, -1 for a top-level row
        ReportViewRecord Record;
        ReportColour Colour0 = kReportBlack; // colour of the caption column, which parents take from children
        std::vector<int> Children;
    };

    // Inserts a row at level `level` (below 1 counts as 1): a top-level row; at level 2 under the top-level
    // row of the last row; at level 3 under the last row, or beside it when it is on level 3 already. An
    // empty tree takes any row as a top-level row. Other levels insert nothing (-1). Then the parents take
    // `treeColour` (see MarkParents). Returns the new row's index.
    int AddReportItem(int level, const ReportViewRecord& record, ReportColour treeColour);

    // Colours the parents of a row: a parent with a child of `treeColour` takes that colour and passes it
    // upward; a black parent with a blue child turns blue and passes that upward.
    void MarkParents(int row, ReportColour treeColour);

    void DeleteLastRow();
    void Clear() { m_rows.clear(); }

    const std::vector<Row>& Rows() const { return m_rows; }
    bool Empty() const { return m_rows.empty(); }

private:
    std::vector<Row> m_rows;
};

// One row of the register list: an address without an automatic mapping, the address the user gave it and
// the state shown for it.
struct RegisterRow {
    std::string Address;
    std::string NewAddress;
    std::string State;
};

// The result views of the dialog, fed with the same items as the report document.
class CReportViews {
public:
    // Items before the twelfth of a conversion (the report preamble) reach no view.
    static constexpr int kFirstShownItem = 11;

    CResultTree fullTree;     // every item (from the twelfth on)
    CResultTree warningsTree; // items leading to a warning, with their parents
    CResultTree errorsTree;   // items leading to an error, with their parents
    CResultTree summaryTree;  // the summary: a root and one child per summary line
    std::vector<RegisterRow> registerRows;

    // Before a conversion: empties the item trees and sets the counter and the filters to their start.
    void Reset();

    // One item. `option` 100 or none lets an item into the warnings and errors trees; any other option keeps
    // it to the full tree. A stored report is shown again by setting the counter to kFirstShownItem and
    // adding its items without options.
    void AddReportNode(const _ReportItemInfo& item, std::optional<int> option);

    // Fills the summary tree and the register list from the document's `Summary` and `Register`.
    void FillSummary(const CReportDocument& doc);
    void FillRegisters(const CReportDocument& doc);

    int ItemCounter() const { return m_counter; }
    void SetItemCounter(int counter) { m_counter = counter; }

private:
    struct FilterState {
        int lastLevel = 1;
        bool parentKept = false;
        bool childKept = false;
    };
    static void Filter(CResultTree& tree, FilterState& state, int level, const ReportViewRecord& record,
                       ReportColour treeColour);

    int m_counter = -1;
    FilterState m_warningsState;
    FilterState m_errorsState;
};

// The texts of the two status panes after a conversion: the warning and the error count.
struct StatusPaneTexts {
    std::string warnings;
    std::string errors;
};
// The counts as the report's Summary keeps them (truncated), so that a report read back shows the panes
// of its conversion.
StatusPaneTexts ConversionPaneTexts(const ConvertStatistics& statistics);
StatusPaneTexts CountPaneTexts(int warnings, int errors);
