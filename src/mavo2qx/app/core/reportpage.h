// Opening the HTML report of a converted project: index.html in its ReportFile folder shows the data.js
// beside it, which is made from Report.xml each time the report is opened, and speaks the language named
// in lang.js, made from the same report.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct ReportPageExport {
    std::filesystem::path Page;        // ReportFile/index.html of the project
    std::vector<std::string> Messages; // "Failed to read Report.xml", "Failed to write to data.js"
    bool DataWritten = false;
    bool ReportRead = false;
    // The first file that failed (Report.xml not read, data.js not written) and why; empty when none did.
    std::filesystem::path FailedFile;
    std::string FailureReason;
};

// Writes ReportFile/data.js of `newProjectDir` from its Report.xml, and ReportFile/lang.js with the
// report's language ("var reportLang = \"zh\";", "en", or null when the report names none). A report that
// does not load still gives a data.js (with no data), so the page opens and says there is nothing to show;
// a data.js already there is then left as it is.
ReportPageExport ExportReportPage(const std::filesystem::path& newProjectDir);
