#include "app/core/reportpage.h"

#include "app/core/xml2json.h"
#include "foundation/fileio.h"
#include "foundation/log.h"
#include "foundation/systemreason.h"
#include "foundation/xmlload.h"

#include <fstream>
#include <pugixml.hpp>
#include <string_view>

namespace fs = std::filesystem;

namespace {

// The script that tells the page the report's language; only the two known names reach it, whatever the
// report file holds.
std::string LanguageScript(std::string_view lang) {
    if (lang == "zh" || lang == "en")
        return "var reportLang = \"" + std::string(lang) + "\";\n";
    return "var reportLang = null;\n";
}

std::error_code WriteLanguageScript(const fs::path& folder, std::string_view lang) {
    const fs::path file = folder / "lang.js";
    const std::error_code ec = WriteFileAtomic(file, LanguageScript(lang));
    if (ec)
        MAVO_LOG_ERROR("lang.js: " << file.string() << ": " << ec.message());
    return ec;
}

// data.js made from this Report.xml already: a regular file with data, not older than the report.
bool PageDataIsCurrent(const fs::path& folder) {
    const fs::path data = folder / "data.js";
    std::error_code ec;
    if (!fs::is_regular_file(data, ec))
        return false;
    const fs::file_time_type dataTime = fs::last_write_time(data, ec);
    if (ec)
        return false;
    const fs::file_time_type reportTime = fs::last_write_time(folder / "Report.xml", ec);
    if (ec || dataTime < reportTime)
        return false;
    // The report viewer's placeholder, or the page of a report that could not be read.
    constexpr std::string_view kNoData = "var data = null";
    std::string start(kNoData.size(), '\0');
    std::ifstream in(data, std::ios::binary);
    in.read(start.data(), static_cast<std::streamsize>(start.size()));
    return in && start != kNoData;
}

} // namespace

std::error_code WriteReportPage(const CReportDocument& report, const fs::path& reportFolder) {
    CXml2Json json;
    json.ReadReport(report);
    if (const std::error_code ec = json.ToJsFile(reportFolder / "data.js"))
        return ec;
    return WriteLanguageScript(reportFolder, report.ReportNode().attribute("lang").value());
}

ReportPageExport ExportReportPage(const fs::path& newProjectDir) {
    const fs::path folder = newProjectDir / "ReportFile";
    ReportPageExport result;
    result.Page = folder / "index.html";
    if (PageDataIsCurrent(folder)) {
        result.ReportRead = true;
        result.DataWritten = true;
        return result;
    }

    CXml2Json json;
    pugi::xml_document report;
    std::string_view lang;
    if (std::string reason = LoadXmlOrReason(report, folder / "Report.xml", XmlFile::Own); reason.empty()) {
        json.ReadReport(report);
        lang = report.child("Report").attribute("lang").value();
        result.ReportRead = true;
    } else {
        result.FailedFile = folder / "Report.xml";
        result.FailureReason = std::move(reason);
        MAVO_LOG_ERROR("Report.xml: " << result.FailedFile.string() << ": " << result.FailureReason);
        result.Messages.emplace_back("Failed to read Report.xml");
        // The data of the report as it was read before is better than none.
        if (std::error_code ec; fs::exists(folder / "data.js", ec))
            return result;
    }
    if (const std::error_code ec = json.ToJsFile(folder / "data.js")) {
        result.Messages.emplace_back("Failed to write to data.js");
        if (result.FailedFile.empty()) {
            result.FailedFile = folder / "data.js";
            result.FailureReason = SystemReason(ec);
        }
        return result;
    }
    result.DataWritten = true;
    // Without it the page speaks the browser's language; the failure to write data.js says enough.
    (void)WriteLanguageScript(folder, lang);
    return result;
}
