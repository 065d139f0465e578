// The result views of the report as plain data: the full, warnings, errors and summary trees and the
// register list. A front end shows them as they are; every rule of what goes where (which items are hidden,
// how the warnings and errors trees keep only what leads to a finding, under which row an item goes, how
// parents take the colour of their children) is decided here.
#pragma once

#include "foundation/attrtext.h"
#include "foundation/reportitem.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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

// The records of the items result trees show, each kept once however many trees show it: a large report
// has hundreds of thousands of items, which the full, warnings and errors trees share. The texts are kept
// back to back in an arena; a part name the record before had too is shared.
class CReportRecords {
public:
    CReportRecords() = default;
    CReportRecords(const CReportRecords&) = delete;
    CReportRecords& operator=(const CReportRecords&) = delete;

    // Adds a copy of the record; returns its index.
    int Add(int screenId, ReportColour colour, std::string_view partName, std::string_view caption);
    int Add(const ReportViewRecord& record) {
        return Add(record.ScreenID, record.Colour, record.PartName, record.Caption);
    }
    void Clear();

    std::size_t Size() const { return m_entries.size(); }
    int ScreenID(int item) const { return m_entries[static_cast<std::size_t>(item)].screenId; }
    ReportColour Colour(int item) const { return m_entries[static_cast<std::size_t>(item)].colour; }
    std::string_view PartName(int item) const { return m_entries[static_cast<std::size_t>(item)].partName; }
    std::string_view Caption(int item) const { return m_entries[static_cast<std::size_t>(item)].caption; }
    ReportViewRecord Record(int item) const;

private:
    struct Entry {
        AttrText caption;
        AttrText partName;
        std::int32_t screenId = 0;
        ReportColour colour = kReportBlack;
    };
    // In blocks that never move: a growing report is not copied.
    std::deque<Entry> m_entries;
    std::unique_ptr<CTextArena> m_texts = std::make_unique<CTextArena>();
};

// A tree of report rows with up to three levels. Rows are kept in display order (every row follows its
// parent and the rows above it); because a new row always becomes the last child of a row on the last
// path of the tree, display order is insertion order and the last row is always a leaf. A row shows a
// record, of the tree's own or of records it shares with other trees.
class CResultTree {
public:
    struct Row {
        int Depth = 1;                       // 1 top level, 2, 3
        int Parent = -1;                     // index of the parent row, -1 for a top-level row
        int Item = -1;                       // the record the row shows (Records())
        int Position = 0;                    // among the children of its parent, or among the top-level rows
        ReportColour Colour0 = kReportBlack; // colour of the caption column, which parents take from children
        std::vector<int> Children;
    };
    // In blocks that never move: a tree of hundreds of thousands of rows grows without being copied, while
    // a view waits for it.
    using RowList = std::deque<Row>;

    // A tree of its own records.
    CResultTree();
    // A tree over `records`, which outlive it and which others may add to.
    explicit CResultTree(CReportRecords& records);

    // Inserts a row at level `level` (below 1 counts as 1): a top-level row; at level 2 under the top-level
    // row of the last row; at level 3 under the last row, or beside it when it is on level 3 already. An
    // empty tree takes any row as a top-level row. Other levels insert nothing (-1). Then the parents take
    // `treeColour` (see MarkParents). Returns the new row's index. The record is added to the tree's records.
    int AddReportItem(int level, const ReportViewRecord& record, ReportColour treeColour);
    // The same for a row that shows the record `item` of the tree's records.
    int AddReportRow(int level, int item, ReportColour treeColour);

    // Colours the parents of a row: a parent with a child of `treeColour` takes that colour and passes it
    // upward; a black parent with a blue child turns blue and passes that upward.
    void MarkParents(int row, ReportColour treeColour);

    void DeleteLastRow();
    // Removes the rows, and the records when they are the tree's own.
    void Clear();

    const RowList& Rows() const { return m_rows; }
    // How many rows show records before `item` (the rows name their records in order).
    std::size_t RowsBefore(int item) const;
    // The top-level rows in order.
    const std::vector<int>& TopRows() const { return m_topRows; }
    bool Empty() const { return m_rows.empty(); }
    const CReportRecords& Records() const { return *m_records; }
    std::string_view Caption(const Row& row) const { return m_records->Caption(row.Item); }

private:
    std::unique_ptr<CReportRecords> m_ownRecords;
    CReportRecords* m_records;
    RowList m_rows;
    std::vector<int> m_topRows;
};

// One row of the register list: an address without an automatic mapping, the address the user gave it and
// the state shown for it.
struct RegisterRow {
    std::string Address;
    std::string NewAddress;
    std::string State;
    bool Applied = false; // the register took its new address (State says so in words)
};

// The result views of the dialog, fed with the same items as the report document. The full, warnings and
// errors trees share the records of the items: the full tree shows each of them in turn (its row n shows
// record n), the filtered trees those that lead to a finding of their colour.
class CReportViews {
    // Declared first: the trees below are built over them.
    CReportRecords m_records;

public:
    // Items before the twelfth of a conversion (the report preamble) reach no view.
    static constexpr int kFirstShownItem = 11;

    CReportViews() = default;
    CReportViews(const CReportViews&) = delete;
    CReportViews& operator=(const CReportViews&) = delete;

    CResultTree fullTree{m_records};     // every item (from the twelfth on)
    CResultTree warningsTree{m_records}; // items leading to a warning, with their parents
    CResultTree errorsTree{m_records};   // items leading to an error, with their parents
    CResultTree summaryTree;             // the summary: a root and one child per summary line
    std::vector<RegisterRow> registerRows;

    // Before a conversion: empties the item trees and sets the counter and the filters to their start.
    void Reset();

    // One item. `option` 100 or none lets an item into the warnings and errors trees; any other option keeps
    // it to the full tree. A stored report is shown again by setting the counter to kFirstShownItem and
    // adding its items without options.
    void AddReportNode(const _ReportItemInfo& item, std::optional<int> option);
    // The same for an item given by what the views take of it.
    void AddReportNode(int id, int errorType, int screenId, std::string_view partName,
                       std::string_view caption, std::optional<int> option);

    // How many rows of one of the trees, from the first, stay as they are whatever items come next: the
    // filtered trees keep their last top-level row and its last child undecided until the next item of
    // their level, which may remove them; every other row only takes new children and colours.
    std::size_t SettledRows(const CResultTree& tree) const;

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
    void Filter(CResultTree& tree, FilterState& state, int level, int item, ReportColour treeColour);
    // How many rows at the end of a filtered tree the next items may still remove.
    static std::size_t UndecidedRows(const FilterState& state);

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
