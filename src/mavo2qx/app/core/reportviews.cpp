/*
 * Builds the result views from report items: CReportRecords keeps each item's colour, screen id
 * and texts once, and CResultTree rows point at those records by index.
 * CReportViews::AddReportNode counts every item, drops the preamble, stores a record, adds a
 * full-tree row, then runs Filter for the errors and warnings trees. Each filtered tree has a
 * FilterState that decides which trailing rows to delete when the next item of their level
 * arrives. Items must come in report order, since parent lookup, RowsBefore and DeleteLastRow all
 * rely on the last row being the newest leaf.
 */
#include "app/core/reportviews.h"

#include "app/core/report.h"
#include "foundation/language.h"
#include "foundation/strconv.h"

#include <algorithm>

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

// An empty text takes no arena space. Only the entry just before is compared for a shared part
// name, so a name that comes back after another part's items is stored again.
int CReportRecords::Add(int screenId, ReportColour colour, std::string_view partName,
                        std::string_view caption) {
    Entry entry;
    entry.screenId = screenId;
    entry.colour = colour;
    entry.caption = caption.empty() ? AttrText() : m_texts->Add(caption);
    // A part's findings follow its own item and name it too.
    if (!m_entries.empty() && m_entries.back().partName == partName)
        entry.partName = m_entries.back().partName;
    else
        entry.partName = partName.empty() ? AttrText() : m_texts->Add(partName);
    m_entries.push_back(entry);
    // The index is the record's position, which rows keep as Item; the first record is 0.
    return static_cast<int>(m_entries.size()) - 1;
}

void CReportRecords::Clear() {
    m_entries.clear();
    // A fresh arena drops every stored text; the entries, whose texts lie in the old arena, are
    // cleared first.
    m_texts = std::make_unique<CTextArena>();
}

ReportViewRecord CReportRecords::Record(int item) const {
    ReportViewRecord record;
    record.ScreenID = ScreenID(item);
    record.Colour = Colour(item);
    record.PartName = PartName(item);
    record.Caption = Caption(item);
    return record;
}

CResultTree::CResultTree()
    : m_ownRecords(std::make_unique<CReportRecords>()), m_records(m_ownRecords.get()) {}

CResultTree::CResultTree(CReportRecords& records) : m_records(&records) {}

int CResultTree::AddReportItem(int level, const ReportViewRecord& record, ReportColour treeColour) {
    // A row of a level that is never inserted takes no record either.
    if (level > 3) {
        // Returning before m_records->Add means a rejected level stores no record; levels below 1
        // go on and become top-level rows.
        return -1;
    }
    return AddReportRow(level, m_records->Add(record), treeColour);
}

int CResultTree::AddReportRow(int level, int item, ReportColour treeColour) {
    int parent = -1;
    // An empty tree, or any level below 2, gives a top-level row.
    if (!m_rows.empty() && level >= 2) {
        const int last = static_cast<int>(m_rows.size()) - 1;
        if (level == 2) {
            parent = last;
            // Climbs from the last row to its top-level ancestor: after rows 0 (level 1), 1 (level
            // 2) and 2 (level 3), a level-2 item climbs 2, 1, 0 and goes under row 0.
            while (m_rows[parent].Parent >= 0) {
                parent = m_rows[parent].Parent;
            }
        } else if (level == 3) {
            // Beside a last row of depth 3, otherwise under the last row whatever its depth, so
            // after only a top-level row a level-3 item lands at depth 2.
            parent = m_rows[last].Depth == 3 ? m_rows[last].Parent : last;
        } else {
            return -1;
        }
    } else if (level > 3) {
        return -1;
    }
    const int index = static_cast<int>(m_rows.size());
    // The sibling list is taken before the new row is pushed, so Position is the count of earlier
    // siblings, 0 for a first child.
    std::vector<int>& siblings = parent < 0 ? m_topRows : m_rows[parent].Children;
    Row row;
    row.Depth = parent < 0 ? 1 : m_rows[parent].Depth + 1;
    row.Parent = parent;
    row.Item = item;
    row.Position = static_cast<int>(siblings.size());
    // The row starts with its record's own colour; MarkParents then recolours only its ancestors.
    row.Colour0 = m_records->Colour(item);
    siblings.push_back(index);
    m_rows.push_back(std::move(row));
    MarkParents(index, treeColour);
    return index;
}

void CResultTree::MarkParents(int row, ReportColour treeColour) {
    for (int x = row;;) {
        const int p = m_rows[x].Parent;
        // Stops at a top-level row, for a black tree such as the summary, or when the parent
        // already has the tree colour.
        if (p < 0 || treeColour == kReportBlack || m_rows[p].Colour0 == treeColour) {
            return;
        }
        bool tookTreeColour = false;
        bool turnedBlue = false;
        // A child of the tree colour wins at once. A blue child only lifts a black parent, so in a
        // red tree a path to a warning turns blue. For example, a blue level-3 row turns its black
        // level-2 and top-level rows blue, and a later red sibling turns both red.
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
        // Neither change happened, so the ancestors further up stay as they are.
        if (!tookTreeColour && !turnedBlue) {
            return;
        }
        x = p;
    }
}

std::size_t CResultTree::RowsBefore(int item) const {
    // Binary search on Item holds because rows are added in record order and removed only from the
    // end; rows showing records 3, 5 and 8 give 2 for item 8 and for item 6.
    const auto first = std::lower_bound(m_rows.begin(), m_rows.end(), item,
                                        [](const Row& row, int value) { return row.Item < value; });
    return static_cast<std::size_t>(first - m_rows.begin());
}

void CResultTree::DeleteLastRow() {
    if (m_rows.empty()) {
        return;
    }
    // The last row is a leaf and the last child of its parent.
    const int parent = m_rows.back().Parent;
    (parent < 0 ? m_topRows : m_rows[parent].Children).pop_back();
    m_rows.pop_back();
}

void CResultTree::Clear() {
    m_rows.clear();
    m_topRows.clear();
    // Shared records belong to CReportViews and are cleared by its Reset, not by the trees over
    // them.
    if (m_ownRecords) {
        m_ownRecords->Clear();
    }
}

void CReportViews::Reset() {
    fullTree.Clear();
    warningsTree.Clear();
    errorsTree.Clear();
    m_records.Clear();
    // At -1 the first item of the next conversion gets counter 0.
    m_counter = -1;
    m_warningsState = FilterState{};
    m_errorsState = FilterState{};
}

void CReportViews::Filter(CResultTree& tree, FilterState& state, int level, int item,
                          ReportColour treeColour) {
    // Rows added here at levels 1 and 2 stay undecided until the next item of their level or
    // above; ours only says whether this item itself has the tree colour.
    const bool ours = m_records.Colour(item) == treeColour;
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
        tree.AddReportRow(1, item, treeColour);
        // A new top-level row has no kept child yet and is kept at once only when it has the tree
        // colour itself.
        state = FilterState{1, ours, false};
        break;
    case 2:
        // Third-level rows are added only when ours, which sets childKept, so this deletes only an
        // unkept second-level row.
        if (!state.childKept && (state.lastLevel == 2 || state.lastLevel == 3)) {
            tree.DeleteLastRow();
        }
        tree.AddReportRow(2, item, treeColour);
        state.childKept = false;
        state.lastLevel = 2;
        if (ours) {
            state.parentKept = state.childKept = true;
        }
        break;
    case 3:
        // A third-level item of another colour adds nothing and leaves the state alone; one of
        // ours marks its second-level and top-level rows kept.
        if (ours) {
            tree.AddReportRow(3, item, treeColour);
            state.parentKept = state.childKept = true;
            state.lastLevel = 3;
        }
        break;
    default:
        break;
    }
}

std::size_t CReportViews::UndecidedRows(const FilterState& state) {
    // A second-level row leads to our colour once it or a child of it has it, and takes its top-level row
    // along; a third-level row is ours when it is there at all. What an undecided row is removed for is
    // the next item of its level or above, which Filter adds right after.
    if (state.lastLevel == 1) {
        // For example, a top-level row with one unkept second-level row under it gives 2; after a
        // kept second-level row, 0.
        return state.parentKept ? 0 : 1;
    }
    if (state.lastLevel == 2 && !state.childKept) {
        return state.parentKept ? 1 : 2;
    }
    return 0;
}

std::size_t CReportViews::SettledRows(const CResultTree& tree) const {
    const std::size_t rows = tree.Rows().size();
    std::size_t undecided = 0;
    // Compared by address: only the two filtered trees have undecided rows, so the full and
    // summary trees count every row as settled.
    if (&tree == &warningsTree) {
        undecided = UndecidedRows(m_warningsState);
    } else if (&tree == &errorsTree) {
        undecided = UndecidedRows(m_errorsState);
    }
    // With a default state and a single row, 1 minus 1 gives 0; the guard keeps a tree with fewer
    // rows than undecided at 0.
    return rows > undecided ? rows - undecided : 0;
}

void CReportViews::AddReportNode(const _ReportItemInfo& item, std::optional<int> option) {
    AddReportNode(item.id, item.ErrorType, item.ScreenID, item.PartName, item.caption, option);
}

void CReportViews::AddReportNode(int id, int errorType, int screenId, std::string_view partName,
                                 std::string_view caption, std::optional<int> option) {
    ++m_counter;
    // The counter counts every item, so items 0 to 10 are dropped before any record is stored.
    if (m_counter < kFirstShownItem) {
        return;
    }
    // An item of a level no tree takes is not kept.
    const int level = ReportLevel(id);
    // Checked before the record is stored, so full-tree row n still shows record n.
    if (level > 3) {
        return;
    }
    const int record =
        m_records.Add(screenId, ReportItemColour(errorType), TruncateCodePoints(partName, kReportPartNameMax),
                      TruncateCodePoints(caption, kReportCaptionMax));
    // The full tree passes red, so red items turn their ancestors red and blue ones turn black
    // ancestors blue.
    fullTree.AddReportRow(level, record, kReportRed);
    // The first shown item enters both filtered trees whatever its colour, with their states at
    // the start, so it is an undecided top-level row. The next top-level item removes it unless an
    // item under it has the tree colour.
    if (m_counter == kFirstShownItem) {
        warningsTree.AddReportRow(level, record, kReportBlue);
        errorsTree.AddReportRow(level, record, kReportRed);
        return;
    }
    // Screen id -9 marks an item for the full tree only; no converter makes such items.
    if (screenId == -9 || FullViewOnly(option)) {
        return;
    }
    Filter(errorsTree, m_errorsState, level, record, kReportRed);
    Filter(warningsTree, m_warningsState, level, record, kReportBlue);
}

void CReportViews::FillSummary(const CReportDocument& doc) {
    summaryTree.Clear();
    ReportViewRecord root;
    root.Caption = LangText("STR_1068");
    // A black tree, so MarkParents never recolours; each Info line becomes a second-level row
    // under this root.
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
        // Empty addresses are skipped; a register without modify="1" keeps an empty new address
        // and state.
        if (address.empty()) {
            continue;
        }
        RegisterRow row;
        row.Address = address;
        if (reg.attribute("modify").as_int(0) == 1) {
            row.NewAddress = reg.attribute("dstAddr").value();
            row.State = LangText("STR_1071");
            row.Applied = true;
        }
        registerRows.push_back(std::move(row));
    }
}

StatusPaneTexts ConversionPaneTexts(const ConvertStatistics& statistics) {
    // The counts are cut to int here, then handed on as double to the formatter.
    return CountPaneTexts(static_cast<int>(statistics.warningCount), static_cast<int>(statistics.errorCount));
}

StatusPaneTexts CountPaneTexts(int warnings, int errors) {
    return {FormatLangText("STR_1063", static_cast<double>(warnings)),
            FormatLangText("STR_1064", static_cast<double>(errors))};
}
