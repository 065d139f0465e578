#include "app/core/reportpage.h"

#include "app/core/xml2json.h"
#include "foundation/fileio.h"
#include "foundation/log.h"
#include "foundation/xmlload.h"

#include <pugixml.hpp>
#include <string_view>

namespace {

// The script that tells the page the report's language; only the two known names reach it, whatever the
// report file holds.
std::string LanguageScript(std::string_view lang) {
    if (lang == "zh" || lang == "en")
        return "var reportLang = \"" + std::string(lang) + "\";\n";
    return "var reportLang = null;\n";
}

} // namespace

ReportPageExport ExportReportPage(const std::filesystem::path& newProjectDir) {
    const std::filesystem::path folder = newProjectDir / "ReportFile";
    ReportPageExport result;
    result.Page = folder / "index.html";

    CXml2Json json;
    pugi::xml_document report;
    std::string_view lang;
    std::error_code readError;
    if (const pugi::xml_parse_result loaded =
            LoadXmlFile(report, folder / "Report.xml", pugi::parse_default, kMaxXmlFileBytes, &readError)) {
        json.ReadReport(report);
        lang = report.child("Report").attribute("lang").value();
        result.ReportRead = true;
    } else {
        result.FailedFile = folder / "Report.xml";
        result.FailureReason = XmlLoadFailure(loaded, readError);
        MAVO_LOG_ERROR("Report.xml: " << result.FailedFile.string() << ": " << result.FailureReason);
        result.Messages.emplace_back("Failed to read Report.xml");
        // The data of the report as it was read before is better than none.
        if (std::error_code ec; std::filesystem::exists(folder / "data.js", ec))
            return result;
    }
    const CWriteFailureNote note;
    result.DataWritten = json.ToJsFile(folder / "data.js") == 0;
    if (!result.DataWritten) {
        result.Messages.emplace_back("Failed to write to data.js");
        if (result.FailedFile.empty()) {
            result.FailedFile = folder / "data.js";
            result.FailureReason = note.Last() ? note.Last()->Reason.message() : std::string();
        }
    }
    // Without it the page speaks the browser's language; the failure to write data.js says enough.
    else if (const std::error_code ec = WriteFileAtomic(folder / "lang.js", LanguageScript(lang)))
        MAVO_LOG_ERROR("lang.js: " << (folder / "lang.js").string() << ": " << ec.message());
    return result;
}
