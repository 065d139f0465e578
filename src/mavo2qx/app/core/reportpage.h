// The HTML report of a converted project: index.html in its ReportFile folder shows the data.js beside it,
// made from the report, and speaks the language named in lang.js, made from the same report. The conversion
// writes both with the project; opening the report makes them again only for a project that lacks them
// (one converted by an older version) or whose Report.xml changed since.
#pragma once

#include "app/core/report.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

// Writes data.js and lang.js of `report` into `reportFolder` (lang.js: "var reportLang = \"zh\";", "en",
// or null when the report names none). The first failure (the file's own, noted for the thread as every
// failed write is, or not_enough_memory); nothing is left of a file that was not written whole.
[[nodiscard]] std::error_code WriteReportPage(const CReportDocument& report,
                                              const std::filesystem::path& reportFolder);

struct ReportPageExport {
    std::filesystem::path Page;        // ReportFile/index.html of the project
    std::vector<std::string> Messages; // "Failed to read Report.xml", "Failed to write to data.js"
    bool DataWritten = false;          // data.js is there for the page: made now, or already current
    bool ReportRead = false;           // Report.xml was read (or data.js was already made from it)
    // The first file that failed (Report.xml not read, data.js not written) and why; empty when none did.
    std::filesystem::path FailedFile;
    std::string FailureReason;
};

// Makes sure ReportFile/data.js and lang.js of `newProjectDir` show its Report.xml: they are made again
// when data.js is missing, holds no data, or is older than Report.xml. A report that does not load still
// gives a data.js (with no data), so the page opens and says there is nothing to show; a data.js already
// there is then left as it is.
ReportPageExport ExportReportPage(const std::filesystem::path& newProjectDir);
