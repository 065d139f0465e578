// The report page's data: the report's items turned into the three-level tree that index.html in
// ReportFile reads from data.js ("var data = [...]"). Each node is {"a_attr": {"style": "color:..."},
// "children": [...], "text": caption}; a parent takes the colour of its worst child, so a red finding shows
// through to the top. Every item appears once, under its own parent, whatever captions other items share.
// Behind the tree, data.js holds the report's counts under the names that mavo2qx-cli --json uses:
//   var counts = {"error_items":..,"items":..,"summary_errors":..,"summary_warnings":..,"warning_items":..}
// (the items of the report and its warning and error items; the Summary's Alarm and Error).
//
// The text is made as it is written, a piece at a time, so its cost grows with the report and no more: a
// report of hundreds of thousands of items is never held as a JSON tree.
#pragma once

#include "app/core/report.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <string_view>
#include <system_error>

// The colour name of an item's ErrorType: warnings blue, errors red, everything else black.
const char* ErrorTypeColor(int errorType);

// The items of a report as the page walks them, in document order: the first level (the two headers among
// it), each item with the items of the level below. An item is a handle, 0 for none.
class CReportTree {
public:
    using Item = std::uintptr_t;
    virtual ~CReportTree() = default;
    // The first item of the first level (parent 0), or the first child of `parent`.
    virtual Item FirstChild(Item parent) const = 0;
    virtual Item NextSibling(Item item) const = 0;
    virtual std::string_view Caption(Item item) const = 0; // UTF-8
    virtual int ErrorType(Item item) const = 0;
};

// One object per export: ReadReport once (when there is a report), then ToJsFile.
class CXml2Json {
public:
    CXml2Json();
    CXml2Json(const CXml2Json&) = delete;
    CXml2Json& operator=(const CXml2Json&) = delete;
    virtual ~CXml2Json();

    // A loaded Report.xml; the document must outlive the export.
    void ReadReport(const pugi::xml_document& report);
    // A report as a conversion holds it, or as it was loaded; it must outlive the export.
    void ReadReport(const CReportDocument& report);

    // Writes "var data = " and the styled JSON of the tree (null when nothing was read), and the counts of
    // a report that was read, whole or not at all. The failure of the write, or not_enough_memory.
    [[nodiscard]] std::error_code ToJsFile(const std::filesystem::path& dataFile) const;

private:
    struct Counts {
        ReportItemCounts Items;
        int SummaryWarnings = 0;
        int SummaryErrors = 0;
    };

    std::unique_ptr<CReportTree> m_tree; // null until a report is read
    std::optional<Counts> m_counts;
};
