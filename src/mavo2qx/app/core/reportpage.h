// Opening the HTML report of a converted project: index.html in its ReportFile folder shows the data.js
// beside it, which is made from Report.xml each time the report is opened.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct ReportPageExport {
    std::filesystem::path Page;        // ReportFile/index.html of the project
    std::vector<std::string> Messages; // "Failed to read Report.xml", "Failed to write to data.js"
    bool DataWritten = false;
};

// Writes ReportFile/data.js of `newProjectDir` from its Report.xml. A report that does not load still
// gives a data.js (with no data), so the page opens and says there is nothing to show.
ReportPageExport ExportReportPage(const std::filesystem::path& newProjectDir);
