// mavo2qx-cli: converts a Mavo project from the command line with the same job as the dialog.
#include "app/cli/cliargs.h"
#include "app/cli/cliprogress.h"
#include "app/core/conversionjob.h"
#include "buildversion.h"
#include "driver/converprj.h"
#include "foundation/datadirs.h"
#include "foundation/filedescriptor.h"
#include "foundation/fileio.h"
#include "foundation/format.h"
#include "foundation/language.h"
#include "foundation/log.h"
#include "foundation/logsetup.h"
#include "foundation/strconv.h"
#include "memory/allocationrecord.h"
#include "posixfile/standardfds.h"

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <json/json.h>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kExitConverted = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
// The project is finished and recorded, but the result line could not be written: a script must not take
// it for a failure, after which nothing is left and a retry is safe, nor for a success, whose folder it
// would read from stdout.
constexpr int kExitResultUnwritten = 3;

std::filesystem::path Absolute(const std::filesystem::path& path) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    return (ec ? path : absolute).lexically_normal();
}

void Say(const std::string& text) {
    std::cerr << "mavo2qx-cli: " << text << '\n';
}

int Fail(const std::string& reason) {
    Say(reason);
    return kExitFailed;
}

// A conversion that could not be recorded in the history says so, after how it ended, and so does one that
// found the history damaged and set it aside. Without a state folder the line said at the start (no log file,
// no history) has told it already.
void SayWhetherRecorded(const ConversionResult& result) {
    if (!result.HistorySetAsideText.empty())
        Say(result.HistorySetAsideText);
    if (!result.HistoryFailureText.empty() && EnsureStateDir())
        Say(result.HistoryFailureText);
}

// The result of a conversion is all that stdout carries: the real stdout is kept on a descriptor of its
// own for it, and descriptor 1 is pointed at stderr for the rest of the run, so nothing else printed while
// converting (a console log appender configured by the user, a library's message) can reach it.
class CResultOutput {
public:
    // A stdout closed at the start (pointed at /dev/null since) takes no result: the run says so, as for
    // any stdout that cannot take it. The copy kept is above the standard descriptors.
    CResultOutput()
        : m_out(mavo::posixfile::ClosedAtStart(STDOUT_FILENO)
                    ? -1
                    : ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1)) {
        ::dup2(STDERR_FILENO, STDOUT_FILENO);
    }

    // False when the text cannot be written whole, or there is no stdout to write it to. A reader that has
    // gone (a closed pipe) is such a failure, not the end of the program: the project is finished and
    // recorded by then.
    bool Write(const std::string& text) {
        std::cout.flush();
        return m_out.Get() >= 0 && WriteAll(m_out.Get(), text);
    }

private:
    CFileDescriptor m_out;
};

std::string ResultText(const ConversionResult& result, bool json) {
    if (!json)
        return result.ProjectDir.string() + '\n' + result.ReportFile.string() + '\n';
    Json::Value root(Json::objectValue);
    // JSON is UTF-8: a folder named in CP936 bytes is named decoded, as the report and the history name it.
    root["project_dir"] = MixedToUtf8(result.ProjectDir.string());
    root["report"] = MixedToUtf8(result.ReportFile.string());
    // The names data.js of the report page uses for the same counts.
    root["items"] = result.ItemCounts.Items;
    root["warning_items"] = result.ItemCounts.WarningItems;
    root["error_items"] = result.ItemCounts.ErrorItems;
    root["summary_warnings"] = result.SummaryWarnings;
    root["summary_errors"] = result.SummaryErrors;
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    writer["emitUTF8"] = true;
    return Json::writeString(writer, root) + '\n';
}

// The last word when even the line that says so finds no memory: one that needs none.
int NoMemoryLeft(int status) {
    static constexpr char kNoMemory[] = "mavo2qx-cli: Cannot allocate memory\n";
    [[maybe_unused]] const ssize_t said = ::write(STDERR_FILENO, kNoMemory, sizeof kNoMemory - 1);
    return status;
}

// Memory that ran out before the conversion began: nothing was made and nothing is recorded. Said as the
// job says it; in the system's words where the language file is what did not load, or the words ran out of
// memory too.
int StartRanOutOfMemory() {
    try {
        if (!LangText("STR_9437").empty())
            return Fail(StartOutOfMemoryText());
    } catch (const std::bad_alloc&) {
    }
    try {
        return Fail("The conversion cannot start: " +
                    std::make_error_code(std::errc::not_enough_memory).message());
    } catch (const std::bad_alloc&) {
        return NoMemoryLeft(kExitFailed);
    }
}

int Convert(const CliOptions& options) {
    // An allocation that failed before the conversion began, also one that a library hid (a row missing
    // from a table of the data folder, a word from the language file), ends the start as memory that ran
    // out there does: nothing is begun on what the start could not read whole.
    const mavo::memory::CAllocationWatch start;
    CResultOutput output;
    std::optional<CConverPrj> converter;
    std::optional<CCliProgress> progress;
    std::optional<CConversionJob> job;
    std::filesystem::path source;
    std::filesystem::path parent;
    bool prepared = false;
    // The start, up to the job's checks; from then on the job ends the conversion itself, however far it got,
    // when memory runs out.
    try {
        // Log lines go to the log file (and to stderr with --verbose); what the user is told is one line of
        // ours. Logging is set up once, by the data folder's configuration.
        QuietLoggingUntilConfigured(options.verbose);
        std::string why;
        const bool dataDirSet = SetDataDir(options.dataDir, &why);
        ConfigureProgramLogging(options.verbose);
        // A refusal of the start's own is memory's when an allocation failed before it.
        const auto refuse = [&start](const std::string& reason) {
            start.ThrowIfFailed();
            return Fail(reason);
        };
        if (!dataDirSet) {
            MAVO_LOG_ERROR(why);
            return refuse(why);
        }
        if (options.languageId)
            SetProcessLanguage(*options.languageId);
        // Without its language file every message would be empty.
        if (const std::string refusal = LanguageLoadRefusal(); !refusal.empty())
            return refuse(refusal);
        // The C library's text converters, without which nothing sound can be converted, are opened before
        // the conversion converts any text.
        if (const std::string unopened = OpenTextConverters(); !unopened.empty())
            return refuse(LangText("STR_9437") + ": " + FormatLangText("STR_9950", unopened));
        // A data folder that lacks a table is refused by the job before anything else, whatever the source.
        converter.emplace(GetDataDir());
        converter->LoadPartsMappingTable();

        // Absolute paths: they are printed, named in the report and kept in the history of conversions.
        source = Absolute(options.source);
        parent = Absolute(options.outDir);

        ConversionRequest request;
        request.SourcePrjFile = source;
        request.TargetParent = parent;
        request.DataDir = GetDataDir();
        request.LanguageId = GetLanguageTable().GetLanguageId();
        request.BrandEdition = LoadBrandEdition(request.DataDir);

        progress.emplace(stderr, isatty(STDERR_FILENO) == 1);
        job.emplace(*converter, request, &*progress);
        prepared = job->Prepare();
        start.ThrowIfFailed();
    } catch (const std::bad_alloc&) {
        return StartRanOutOfMemory();
    }
    // A refusal to start (by Prepare, or by the folder that was to take the new project) names what it is
    // about; a failure of the conversion itself names both ends, since nothing of the new project is left.
    const ConversionResult& result = prepared ? job->Run() : job->Result();
    const auto tell = [&]() {
        if (!result.Succeeded) {
            Say(result.Refusal != ConversionRefusal::None
                    ? FailureMessage(result)
                    : result.FailureText + " (" + source.string() + " -> " + parent.string() + ")");
            SayWhetherRecorded(result);
            return kExitFailed;
        }
        SayWhetherRecorded(result);
        if (!output.Write(ResultText(result, options.json))) {
            // stderr names the project in its place.
            Say(TextNaming(LangText("STR_9901"), result.ProjectDir));
            return kExitResultUnwritten;
        }
        return kExitConverted;
    };
    // Telling how it ended allocates too. The conversion has ended as it has whatever runs out of memory
    // now: the telling is tried once more, and then only its status and a line that needs no memory remain.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            return tell();
        } catch (const std::bad_alloc&) {
        }
    }
    return NoMemoryLeft(result.Succeeded ? kExitResultUnwritten : kExitFailed);
}

} // namespace

int main(int argc, char** argv) {
    mavo::posixfile::OpenClosedStandardDescriptors();
    // A file-size limit makes a write fail with its reason, like a full disk, instead of ending the program.
    IgnoreFileSizeLimitSignal();
    // A stdout or stderr whose reader has gone (`| head`, a closed log pipe) fails the writes to it: the
    // conversion goes on, and a result that cannot be written gives its own exit status.
    CatchBrokenPipeSignal();
    // The arguments are copied and parsed with memory too, which may run out as it may anywhere later before
    // the conversion begins.
    std::optional<CliOptions> options;
    try {
        const std::vector<std::string> args(argv + 1, argv + argc);
        std::string error;
        options = ParseCliArgs(args, error);
        if (!options) {
            std::cerr << CliUsageErrorLine(error) << '\n';
            return kExitUsage;
        }
    } catch (const std::bad_alloc&) {
        return StartRanOutOfMemory();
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
    const int status = Convert(*options);
    EndLogging();
    return status;
}
