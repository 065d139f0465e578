// The report document of a conversion, ReportFile/Report.xml in the new project folder:
//
//   <Report filever="1.0" caption="..." lang="zh|en">                        lang: the report page's texts
//     <pLevel parentTypeID="-1" id="true" caption="source project:..."/>     two header elements
//     <pLevel parentTypeID="-1" id="true" caption="QX project:..."/>
//     <pLevel parentTypeID=".." id="1100001" caption=".." CapType=".." IsModify="false" ErrorType=".."
//             ScreenID=".." PartName="..">                                  one per top-level item
//       <nLevel1 ...> <nLevel2 .../> </nLevel1>                              second and third level
//     </pLevel>
//     <Summary Alarm="3" Error="0"><Info>line</Info>...</Summary>
//     <Register><Reg>HSW12</Reg><Reg modify="1" dstAddr="LW100">HSW13</Reg></Register>
//   </Report>
//
// The job that runs a conversion owns one and stores every report item in it as it arrives; the result
// views of the dialog are separate (reportviews.h), so the document never waits for a widget.
//
// A report built by a conversion keeps its headers and items in a compact store (reportitems.h) and only
// `Report` with its `Summary` and `Register` as a pugixml document; its text is written straight from
// both. A report read back with Load is a pugixml document as a whole.
#pragma once

#include "app/core/reportitems.h"
#include "foundation/reportitem.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

// How many items a report holds (its two headers not counted), and how many of them are warnings
// (ErrorType 1 and 3) and errors (ErrorType 2, 4 and 5), which the views and the report page show in blue
// and red. These count report items; the Summary's Alarm and Error count converted items (parts and
// sections) by their worst finding, as the conversion statistics do.
struct ReportItemCounts {
    int Items = 0;
    int WarningItems = 0;
    int ErrorItems = 0;

    void Count(int errorType);
    bool operator==(const ReportItemCounts&) const = default;
};

// The counts of a loaded report, from the items under its `Report` element.
ReportItemCounts CountReportItems(pugi::xml_node report);

// The `lang` of a report written in the interface language `languageId` (0 Chinese, 1 English).
const char* ReportLanguage(int languageId);

class CReportDocument {
public:
    CReportDocument() = default;
    CReportDocument(const CReportDocument&) = delete;
    CReportDocument& operator=(const CReportDocument&) = delete;
    // A move leaves every node of the document where it is (the handles stay valid); a document moved from
    // is only destroyed or assigned to.
    CReportDocument(CReportDocument&&) = default;
    CReportDocument& operator=(CReportDocument&&) = default;

    // A new document for a conversion of `sourcePrjFile` into `newProjectDir`: declaration, `Report`, its
    // `Summary` and `Register`, and the two header elements that name both projects.
    void InitReport(const std::filesystem::path& sourcePrjFile, const std::filesystem::path& newProjectDir);
    // Names another folder as the new project's: the second header and the report file path. A project
    // is built under a hidden name and named when it is complete.
    void NameNewProject(const std::filesystem::path& newProjectDir);

    // Stores an item under the last stored item of the level above: `pLevel` for 1100001, `nLevel1` for
    // 1200002, `nLevel2` for 1300003. Items with another id, and an item whose level above has no element
    // yet, are not stored. A report option that keeps the item to the full view is stored with it.
    void AddReportNode(const _ReportItemInfo& item, std::optional<int> option = std::nullopt);

    // A summary line (`Info`) and an address without an automatic mapping (`Reg`).
    void AddSummaryInfo(std::string_view line);
    void AddRegister(std::string_view address);
    // Marks a register the user gave a new address (`modify` 1, `dstAddr`); false when it is not listed.
    bool MarkRegisterModified(std::string_view address, std::string_view newAddress);

    // The end of a conversion: `Summary` and `Register` move behind the last item, `Summary` gets the
    // warning and error counts (truncated) and the three rate lines.
    void FillResultList(const ConvertStatistics& statistics);

    // The document as the text of its file (indented with "\t", UTF-8). `Summary` and `Register` are
    // written behind the items.
    std::string Text();
    // The same text, appended to `out`.
    void Write(CXmlTextWriter& out);
    // Writes the text to the report file path (atomically), creating the ReportFile folder when it is
    // missing. An existing report is written as the user may (see WriteUserFile): a link stays a link, a file
    // the user may not write is not written.
    [[nodiscard]] std::error_code Save();
    [[nodiscard]] std::error_code SaveAs(const std::filesystem::path& file);
    // Writes already made text of the document, as Save does.
    [[nodiscard]] static std::error_code SaveText(const std::filesystem::path& file, std::string_view text);

    // Replaces the document with a stored report; false when it does not load, and then `failure` (when
    // given) says why, as a message tells it.
    bool Load(const std::filesystem::path& file, std::string* failure = nullptr);

    const std::filesystem::path& ReportPath() const { return m_reportPath; }
    // The items stored since InitReport, by kind.
    const ReportItemCounts& ItemCounts() const { return m_counts; }
    // The pugixml document: the whole report after Load; while a conversion builds it, `Report` with
    // `Summary` and `Register` (the items are in the store).
    const pugi::xml_document& Document() const { return *m_doc; }
    // The items of a report a conversion is building; null for a loaded report, whose items are in the
    // document.
    const CReportItemStore* BuildingItems() const { return m_building ? &m_items : nullptr; }
    pugi::xml_node ReportNode() const { return m_report; }
    pugi::xml_node SummaryNode() const { return m_summary; }
    pugi::xml_node RegisterNode() const { return m_register; }

private:
    void MoveSummaryToEnd();

    void AddToDocument(const _ReportItemInfo& item, std::optional<int> option);

    std::unique_ptr<pugi::xml_document> m_doc = std::make_unique<pugi::xml_document>();
    // True from InitReport on: the items go to the store.
    bool m_building = false;
    CReportItemStore m_items;
    ReportItemCounts m_counts;
    std::filesystem::path m_reportPath;
    pugi::xml_node m_report;
    pugi::xml_node m_lastLevel1;
    pugi::xml_node m_lastLevel2;
    pugi::xml_node m_lastLevel3;
    pugi::xml_node m_summary;
    pugi::xml_node m_register;
};

// Writes the item's attributes on an item element, in the file's order: parentTypeID, id, caption, CapType,
// IsModify, ErrorType, ScreenID, PartName.
void WriteReportAttr(const _ReportItemInfo& item, pugi::xml_node element);

// Reads an item back from an item element: integers default to 0, IsModify is a boolean.
_ReportItemInfo ReadReportAttr(pugi::xml_node element);

// The level of an item id: 1 for 1100001, 2 for 1200002, 3 for 1300003 ((id mod 1000000) div 100000).
int ReportLevel(int id);
