#include "app/core/reportpage.h"

#include "app/core/xml2json.h"

#include <pugixml.hpp>

ReportPageExport ExportReportPage(const std::filesystem::path& newProjectDir) {
    const std::filesystem::path folder = newProjectDir / "ReportFile";
    ReportPageExport result;
    result.Page = folder / "index.html";

    CXml2Json json;
    pugi::xml_document report;
    if (report.load_file((folder / "Report.xml").c_str()))
        json.ReadReport(report);
    else
        result.Messages.emplace_back("Failed to read Report.xml");
    result.DataWritten = json.ToJsFile(folder / "data.js") == 0;
    if (!result.DataWritten)
        result.Messages.emplace_back("Failed to write to data.js");
    return result;
}
