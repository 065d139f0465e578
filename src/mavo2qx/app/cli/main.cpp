// mavo2qx-cli: converts a Mavo project from the command line with the same job as the dialog.
#include "app/cli/cliargs.h"
#include "app/cli/cliprogress.h"
#include "app/core/conversionjob.h"
#include "app/core/reportpage.h"
#include "driver/converprj.h"
#include "foundation/datadirs.h"
#include "foundation/language.h"
#include "foundation/logsetup.h"

#include <cstdio>
#include <iostream>
#include <json/json.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kExitConverted = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

int Fail(const std::string& reason) {
    std::cerr << "mavo2qx-cli: " << reason << '\n';
    return kExitFailed;
}

void PrintResult(const ConversionResult& result, bool json) {
    if (!json) {
        std::cout << result.ProjectDir.string() << '\n' << result.ReportFile.string() << '\n';
        return;
    }
    Json::Value root(Json::objectValue);
    root["project_dir"] = result.ProjectDir.string();
    root["report"] = result.ReportFile.string();
    root["items"] = result.Items;
    root["warnings"] = result.Warnings;
    root["errors"] = result.Errors;
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    writer["emitUTF8"] = true;
    std::cout << Json::writeString(writer, root) << '\n';
}

int Convert(const CliOptions& options) {
    if (!SetDataDir(options.dataDir))
        return Fail("no data folder found" +
                    (options.dataDir.empty() ? std::string() : ": " + options.dataDir.string()));
    ConfigureProgramLogging();
    if (options.languageId)
        SetProcessLanguage(*options.languageId);

    CConverPrj converter(GetDataDir());
    if (converter.LoadPartsMappingTable() != 0)
        return Fail(LangText("STR_1047"));

    ConversionRequest request;
    request.SourcePrjFile = options.source;
    request.TargetParent = options.outDir;
    request.DataDir = GetDataDir();
    request.LanguageId = GetLanguageTable().GetLanguageId();
    request.BrandEdition = LoadBrandEdition(request.DataDir);

    CCliProgress progress(stderr, isatty(STDERR_FILENO) == 1);
    CConversionJob job(converter, request, &progress);
    const ConversionResult& result = job.Execute();
    if (!result.Succeeded) {
        std::string reason = result.FailureText;
        if (!result.ProjectDir.empty())
            reason += " (" + result.ProjectDir.string() + ")";
        return Fail(reason);
    }
    // The report page shows data.js, not Report.xml: make it now, as opening the report in the dialog
    // would, so that the page can be opened straight away. Without it the conversion still stands.
    for (const std::string& message : ExportReportPage(result.ProjectDir).Messages)
        std::cerr << "mavo2qx-cli: " << message << '\n';
    PrintResult(result, options.json);
    return kExitConverted;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    const std::optional<CliOptions> options = ParseCliArgs(args, error);
    if (!options) {
        std::cerr << "mavo2qx-cli: " << error << "\n\n" << kCliUsage;
        return kExitUsage;
    }
    switch (options->command) {
    case CliOptions::Command::Help:
        std::cout << kCliUsage;
        return kExitConverted;
    case CliOptions::Command::Version:
        std::cout << "mavo2qx-cli " << MAVO2QX_VERSION << '\n';
        return kExitConverted;
    case CliOptions::Command::Convert:
        break;
    }
    return Convert(*options);
}
