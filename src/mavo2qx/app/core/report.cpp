/*
 * Builds, loads and saves a conversion report as a pugixml document whose root `Report` holds
 * level items (`pLevel` > `nLevel1` > `nLevel2`), a `Summary` and a `Register`. The object runs in
 * one of two modes. After InitReport it is building: items go to the `m_items` store and are
 * written out of it between the `Report` start tag and its children. After Load it holds a
 * finished report: items go straight into the document, under the last element of the level above.
 * `m_building`, the `m_lastLevel` nodes and `m_reportPath` are shared state that both InitReport
 * and Load reset.
 */
#include "app/core/report.h"

#include "app/core/reportviews.h"
#include "foundation/language.h"
#include "foundation/log.h"
#include "foundation/strconv.h"
#include "foundation/systemreason.h"
#include "foundation/userfilewrite.h"
#include "foundation/xmlload.h"
#include "foundation/xmlwriter.h"

#include <new>
#include <system_error>

namespace fs = std::filesystem;

// The hundred-thousands digit of the id, ignoring any millions: id 1234567 gives 234567 / 100000 =
// 2.
int ReportLevel(int id) {
    return (id % 1000000) / 100000;
}

void WriteReportAttr(const _ReportItemInfo& item, pugi::xml_node element) {
    element.append_attribute("parentTypeID") = item.parentTypeID;
    element.append_attribute("id") = item.id;
    element.append_attribute("caption") = item.caption.c_str();
    element.append_attribute("CapType") = item.CapType;
    element.append_attribute("IsModify") = item.IsModify;
    element.append_attribute("ErrorType") = item.ErrorType;
    element.append_attribute("ScreenID") = item.ScreenID;
    element.append_attribute("PartName") = item.PartName.c_str();
}

// Any attribute that is missing reads as 0, false or an empty string, so an element without them
// still yields an item.
_ReportItemInfo ReadReportAttr(pugi::xml_node element) {
    _ReportItemInfo item;
    item.parentTypeID = element.attribute("parentTypeID").as_int(0);
    item.id = element.attribute("id").as_int(0);
    item.caption = element.attribute("caption").value();
    item.CapType = element.attribute("CapType").as_int(0);
    item.IsModify = element.attribute("IsModify").as_bool(false);
    item.ErrorType = element.attribute("ErrorType").as_int(0);
    item.ScreenID = element.attribute("ScreenID").as_int(0);
    item.PartName = element.attribute("PartName").value();
    return item;
}

// Every item adds to `Items`. Only blue items count as warnings and only red ones as errors; any
// other colour adds to neither.
void ReportItemCounts::Count(int errorType) {
    ++Items;
    const ReportColour colour = ReportItemColour(errorType);
    WarningItems += colour == kReportBlue ? 1 : 0;
    ErrorItems += colour == kReportRed ? 1 : 0;
}

// Walks only `pLevel` > `nLevel1` > `nLevel2`, so elements placed anywhere else are never counted.
ReportItemCounts CountReportItems(pugi::xml_node report) {
    ReportItemCounts counts;
    const auto countItem = [&counts](pugi::xml_node element, int id) {
        // The headers carry no level code of an item.
        if (element.attribute("id").as_int(0) == id)
            counts.Count(element.attribute("ErrorType").as_int(0));
    };
    for (const pugi::xml_node level1 : report.children("pLevel")) {
        countItem(level1, kReportLevel1);
        for (const pugi::xml_node level2 : level1.children("nLevel1")) {
            countItem(level2, kReportLevel2);
            for (const pugi::xml_node level3 : level2.children("nLevel2"))
                countItem(level3, kReportLevel3);
        }
    }
    return counts;
}

// Language id 0 gives "zh"; any other id, including ones not known here, gives "en".
const char* ReportLanguage(int languageId) {
    return languageId == 0 ? "zh" : "en";
}

namespace {

// The captions name the projects as a user finds them, whatever folder the conversion ran in.
// The absolute path as a caption shows it: UTF-8, also for folders whose names are CP936 bytes.
std::string AbsoluteForCaption(const fs::path& path) {
    std::error_code ec;
    // If the path cannot be made absolute, the path as given is normalised and shown instead.
    const fs::path absolute = fs::absolute(path, ec);
    return MixedToUtf8((ec ? path : absolute).lexically_normal().string());
}

} // namespace

// Everything is reset first, so calling this a second time starts a fresh report rather than
// extending the old one.
void CReportDocument::InitReport(const fs::path& sourcePrjFile, const fs::path& newProjectDir) {
    m_doc->reset();
    m_building = true;
    m_items.Clear();
    m_counts = {};
    m_reportPath = newProjectDir / "ReportFile" / "Report.xml";
    pugi::xml_node decl = m_doc->append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "utf-8";
    m_report = m_doc->append_child("Report");
    m_report.append_attribute("filever") = "1.0";
    m_report.append_attribute("caption") = LangText("STR_1023").c_str();
    // The language the report is written in, which the report page speaks too.
    m_report.append_attribute("lang") = ReportLanguage(GetLanguageTable().GetLanguageId());
    m_summary = m_report.append_child("Summary");
    m_register = m_report.append_child("Register");
    m_lastLevel1 = m_lastLevel2 = m_lastLevel3 = pugi::xml_node();

    // The order matters: header 0 names the source project and header 1 the new one, which is the
    // index NameNewProject rewrites.
    m_items.AddHeader(FormatLangText("STR_1024", AbsoluteForCaption(sourcePrjFile)));
    m_items.AddHeader(FormatLangText("STR_1025", AbsoluteForCaption(newProjectDir / "HMIProject.qx")));
}

// Used once the project folder has its final name: both the save path and header 1's caption are
// pointed at the new folder.
void CReportDocument::NameNewProject(const fs::path& newProjectDir) {
    m_reportPath = newProjectDir / "ReportFile" / "Report.xml";
    m_items.SetHeaderCaption(1,
                             FormatLangText("STR_1025", AbsoluteForCaption(newProjectDir / "HMIProject.qx")));
}

// A loaded report takes items straight into its document. While building, ids other than the three
// level codes are dropped, and an item is counted only once the store accepts it.
void CReportDocument::AddReportNode(const _ReportItemInfo& item, std::optional<int> option) {
    if (!m_building) {
        AddToDocument(item, option);
        return;
    }
    if (item.id != kReportLevel1 && item.id != kReportLevel2 && item.id != kReportLevel3)
        return;
    if (m_items.Add(item, option)) {
        m_counts.Count(item.ErrorType);
    } else {
        // A second- or third-level item before any item of the level above has nowhere to go.
        MAVO_LOG_WARN("report item without a parent item: " << item.caption);
    }
}

// A level-2 or level-3 item is appended under the last element of the level above. With no such
// element, `append_child` on a null node gives a null element, which is caught below.
void CReportDocument::AddToDocument(const _ReportItemInfo& item, std::optional<int> option) {
    pugi::xml_node element;
    switch (item.id) {
    case kReportLevel1:
        element = m_lastLevel1 = m_report.append_child("pLevel");
        break;
    case kReportLevel2:
        element = m_lastLevel2 = m_lastLevel1.append_child("nLevel1");
        break;
    case kReportLevel3:
        element = m_lastLevel3 = m_lastLevel2.append_child("nLevel2");
        break;
    default:
        return;
    }
    if (!element) {
        MAVO_LOG_WARN("report item without a parent item: " << item.caption);
        return;
    }
    WriteReportAttr(item, element);
    // The option is written as an attribute only when FullViewOnly accepts it.
    if (FullViewOnly(option))
        element.append_attribute(kReportOptionAttr) = *option;
}

void CReportDocument::AddSummaryInfo(std::string_view line) {
    m_summary.append_child("Info").text().set(std::string(line).c_str());
}

void CReportDocument::AddRegister(std::string_view address) {
    m_register.append_child("Reg").text().set(std::string(address).c_str());
}

// Only the first `Reg` whose text equals `address` is marked. Existing `modify` and `dstAddr`
// attributes are reused, so a second call overwrites them instead of adding duplicates. Returns
// false when no register matches.
bool CReportDocument::MarkRegisterModified(std::string_view address, std::string_view newAddress) {
    for (pugi::xml_node reg : m_register.children("Reg")) {
        if (address == reg.text().get()) {
            pugi::xml_attribute modify = reg.attribute("modify");
            (modify ? modify : reg.append_attribute("modify")) = 1;
            pugi::xml_attribute dst = reg.attribute("dstAddr");
            (dst ? dst : reg.append_attribute("dstAddr")) = std::string(newAddress).c_str();
            return true;
        }
    }
    return false;
}

// Puts `Summary` after the last `pLevel`, then `Register` after `Summary`. While building, the
// document holds no `pLevel`, so only `Register` moves.
void CReportDocument::MoveSummaryToEnd() {
    if (!m_report || !m_summary || !m_register) {
        return;
    }
    pugi::xml_node lastItem;
    for (pugi::xml_node level : m_report.children("pLevel")) {
        lastItem = level;
    }
    if (lastItem) {
        m_report.insert_move_after(m_summary, lastItem);
    }
    m_report.insert_move_after(m_register, m_summary);
}

void CReportDocument::FillResultList(const ConvertStatistics& statistics) {
    MoveSummaryToEnd();
    const RateTexts rates = FormatRateText(statistics);
    // Removing the attributes before appending them keeps one `Alarm` and one `Error` even when
    // this runs again.
    m_summary.remove_attribute("Alarm");
    m_summary.remove_attribute("Error");
    m_summary.append_attribute("Alarm") = static_cast<int>(statistics.warningCount);
    m_summary.append_attribute("Error") = static_cast<int>(statistics.errorCount);
    AddSummaryInfo(rates.warning);
    AddSummaryInfo(rates.error);
    AddSummaryInfo(rates.flagged);
}

std::string CReportDocument::Text() {
    CXmlTextWriter out;
    Write(out);
    return out.Take();
}

void CReportDocument::Write(CXmlTextWriter& out) {
    MoveSummaryToEnd();
    // A loaded report is written exactly as its document stands.
    if (!m_building) {
        out.Document(*m_doc);
        return;
    }
    // The items of a large project take most of the file: they are written from the store between the
    // start tag of `Report` and its `Summary`, the rest as the document has it.
    for (const pugi::xml_node node : m_doc->children()) {
        if (node != m_report) {
            out.Node(node);
            continue;
        }
        // The start tag and attributes come from the document, the store's items follow, and then
        // the document's own children (`Summary`, `Register`) close the element.
        out.StartElement(node.name());
        for (const pugi::xml_attribute attr : node.attributes())
            out.Attribute(attr.name(), attr.value());
        m_items.Write(out);
        for (const pugi::xml_node child : node.children())
            out.Node(child);
        out.EndElement();
    }
}

std::error_code CReportDocument::Save() {
    return SaveAs(m_reportPath);
}

std::error_code CReportDocument::SaveAs(const fs::path& file) {
    return SaveText(file, Text());
}

std::error_code CReportDocument::SaveText(const fs::path& file, std::string_view text) {
    std::error_code ec;
    // A bare file name has no parent to create and is written where it is.
    if (file.has_parent_path()) {
        fs::create_directories(file.parent_path(), ec);
        if (ec) {
            return ec;
        }
    }
    // The report of a converted project is the user's: a link stays a link, a file the user may not write
    // is not written.
    return WriteUserFile(file, text);
}

bool CReportDocument::Load(const fs::path& file, std::string* failure) {
    m_doc->reset();
    m_building = false;
    m_items.Clear();
    m_counts = {};
    // Every node handle is cleared along with the document, so none of them can refer to a node of
    // the old tree.
    m_report = m_lastLevel1 = m_lastLevel2 = m_lastLevel3 = m_summary = m_register = pugi::xml_node();
    // A report that cannot be shown for want of memory says so; it is not called damaged for it.
    std::string reason;
    try {
        reason = LoadXmlOrReason(*m_doc, file, XmlFile::Own, pugi::parse_default | pugi::parse_declaration);
    } catch (const std::bad_alloc&) {
        reason = SystemReason(std::make_error_code(std::errc::not_enough_memory));
    }
    if (!reason.empty()) {
        if (failure != nullptr) {
            *failure = std::move(reason);
        }
        return false;
    }
    // The save path changes only when loading succeeds; on failure the object is left empty.
    m_reportPath = file;
    m_report = m_doc->child("Report");
    m_summary = m_report.child("Summary");
    m_register = m_report.child("Register");
    // Items added after loading are placed under the last existing `pLevel`. `m_lastLevel2` stays
    // null, so a level-3 item that comes before any new level-2 item has no parent.
    for (pugi::xml_node level : m_report.children("pLevel")) {
        m_lastLevel1 = level;
    }
    return true;
}
