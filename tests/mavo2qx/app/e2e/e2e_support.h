// Shared pieces of the end-to-end tests: mavo2qx-cli run as a user runs it, with its exit status, its JSON
// result and its messages, and the report items of a written Report.xml.
#pragma once

#include "support/clirun.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <json/json.h>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <vector>

namespace e2e {

inline const std::filesystem::path kSample =
    std::filesystem::path(MAVO_SOURCE_DIR) / "examples" / "FillingLine";

using clitest::Quote;

struct CliRun {
    int status = -1;  // the exit status; -1 when the program did not exit
    std::string err;  // what it said on stderr
    Json::Value json; // its result (--json), null when it printed none
};

// Converts `source` (a *.hmp) into a new folder under `outDir` with the data folder beside the program, in
// English, and with --json; stderr goes to `errFile`. The program runs under `runner` when given (a
// command that runs the rest of its line, such as one that changes the user).
inline CliRun ConvertWithCli(const std::filesystem::path& source, const std::filesystem::path& outDir,
                             const std::filesystem::path& errFile, const std::string& runner = "") {
    const std::string command = runner + Quote(MAVO2QX_CLI) + " convert " + Quote(source.string()) +
                                " --out-dir " + Quote(outDir.string()) + " --lang en --json 2>" +
                                Quote(errFile.string());
    const clitest::CliRun shell = clitest::Shell(command, errFile);
    CliRun run;
    run.status = shell.status;
    run.err = shell.err;
    const std::string& out = shell.out;
    std::string errors;
    const std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    if (!out.empty() && !reader->parse(out.data(), out.data() + out.size(), &run.json, &errors))
        ADD_FAILURE() << "not JSON: " << out << ": " << errors;
    return run;
}

// One report item as the report file holds it.
struct ReportEntry {
    int errorType = 0;
    int screenId = 0;
    std::string part;
    std::string caption;
};

// Every item of a report file (all three levels), in document order.
inline std::vector<ReportEntry> ReportEntries(const pugi::xml_document& report) {
    std::vector<ReportEntry> entries;
    for (const pugi::xpath_node& hit : report.select_nodes("/Report//*[@ErrorType]")) {
        const pugi::xml_node item = hit.node();
        entries.push_back({item.attribute("ErrorType").as_int(), item.attribute("ScreenID").as_int(),
                           item.attribute("PartName").value(), item.attribute("caption").value()});
    }
    return entries;
}

// The items of kind 2 (error) whose part name is `part` and whose caption holds `text`.
inline std::vector<ReportEntry> ErrorsNaming(const pugi::xml_document& report, const std::string& part,
                                             const std::string& text) {
    std::vector<ReportEntry> found;
    for (const ReportEntry& entry : ReportEntries(report))
        if (entry.errorType == 2 && entry.part == part && entry.caption.find(text) != std::string::npos)
            found.push_back(entry);
    return found;
}

// The number of items that the report shows as errors (kinds 2, 4 and 5) and as warnings (1 and 3).
inline int CountOfKinds(const pugi::xml_document& report, std::initializer_list<int> kinds) {
    int count = 0;
    for (const ReportEntry& entry : ReportEntries(report))
        for (int kind : kinds)
            count += entry.errorType == kind ? 1 : 0;
    return count;
}

} // namespace e2e
