// Showing a stored report again (the history view): the report is loaded, the projects it names are found
// from its two header captions, and its items are replayed into the result views.
#pragma once

#include "foundation/reportitem.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class CReportDocument;
class CReportViews;
struct StatusPaneTexts;

// The folders a stored report names, as the dialog takes them over.
struct HistoryReportPaths {
    // After the first ":" of the first and the second header caption (…/HMIProject.qx), as the files are
    // named on the disk (DiskPathOf).
    std::string sourcePrjFile;
    std::string targetPrjFile;
    std::string sourceDir;       // the source project file's folder
    std::string newProjectDir;   // the target project file's folder
    std::string targetParentDir; // the folder the new project was created in (before "_QX_")
};

// The path a header caption names ("源工程：/home/u/a.hmp", "Source project: /home/u/a.hmp"): the text
// after its first colon, ASCII or the full-width one of Chinese texts, without the space after it. False
// when the caption has no colon.
bool HeaderCaptionPath(std::string_view caption, std::string& path);

// Loads `reportFile` into `doc` and checks what it names. Returns 0, or the first failing step: -1 the file
// does not load; -2 / -3 a header caption without ":"; -4 the source or the target project file does not
// exist; -5 the source is no ".hmp" or ".ump" project; -6 / -7 / -8 / -9 a folder cannot be taken from a
// path. `panes` gets the status texts (warning and error counts of the report); `loadFailure` (when given)
// why the file did not load.
int OpenHistoryReport(const std::filesystem::path& reportFile, CReportDocument& doc,
                      HistoryReportPaths& paths, StatusPaneTexts& panes, std::string* loadFailure = nullptr);

// Why a stored report cannot be shown (OpenHistoryReport's result other than 0), as one message naming the
// file it is about: the report that does not load (and why) or does not name two projects that can be
// worked on; the projects it names that do not exist; a source that is no project.
std::string HistoryReportFailureText(int result, const std::filesystem::path& reportFile,
                                     const HistoryReportPaths& paths, const std::string& loadFailure);

// Takes an item of a stored report with the report option it was stored with; false stops the replay.
using HistoryItemFn = std::function<bool(const _ReportItemInfo& item, std::optional<int> option)>;
// Hands the items of a loaded report after its two headers to `add`, from the report's preamble on, in the
// order the conversion made them; false when `add` stopped it.
bool ReplayHistoryItems(const CReportDocument& doc, const HistoryItemFn& add);
// How many top-level elements the replay goes through (a measure of how far it is).
std::size_t HistoryItemGroups(const CReportDocument& doc);

// OpenHistoryReport, and then `views` rebuilt from the report: the views show it as its conversion showed
// it, the preamble in none of them, and the items its report option kept to the full view only there.
int LoadHistoryReport(const std::filesystem::path& reportFile, CReportDocument& doc, CReportViews& views,
                      HistoryReportPaths& paths, StatusPaneTexts& panes);

// Which project named in a stored report is not to be had, as the user is told (LoadHistoryReport's -4): a
// line for the source project and one for the new project when it is missing, or cannot be looked at (then
// with the system's reason), each naming its path.
std::string MissingProjectsText(const std::string& sourcePrjFile, const std::string& targetPrjFile);

// Why a history entry's report cannot be shown when it is not there: the entry's new project folder does
// not exist, or it has no report, or either cannot be looked at (with the system's reason); naming the
// folder or the report.
std::string MissingReportText(const std::string& newProjectDir);
