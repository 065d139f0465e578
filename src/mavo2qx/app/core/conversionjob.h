// One conversion as a job without widgets: it prepares the new project folder, runs the conversion's
// steps in order, keeps the report document and the statistics, and tells an observer what it finds, how
// far it is and how it ended. The dialog runs a job on its worker thread; the command line runs it on its
// own.
#pragma once

#include "app/core/conversionstart.h"
#include "app/core/history.h"
#include "app/core/newprojectdir.h"
#include "app/core/report.h"
#include "foundation/fileio.h"
#include "foundation/reportitem.h"
#include "memory/allocationrecord.h"

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

class CConverPrj;
class CMavo;

// What the user chose.
struct ConversionRequest {
    std::filesystem::path SourcePrjFile; // the *.hmp or *.ump file
    std::filesystem::path TargetParent;  // the folder the new project folder is created in
    std::filesystem::path DataDir;       // templates, report viewer, tables
    int LanguageId = 0;                  // 0 Chinese, 1 English: the template variant
    int BrandEdition = 0;                // names the new project folder
};

// What a refusal to start is about: the user's choices that cannot be done as they stand, or the program's
// own data. Whoever tells the user decides by it how (a warning or an error).
enum class ConversionRefusal {
    None,              // no refusal: the conversion ran (or failed while it ran)
    DataFolder,        // the data folder lacks a table, the report page or the panel's project template
    NoSource,          // no source project file was given
    Source,            // the source project file is missing, no regular file, or cannot be read
    TargetMissing,     // the folder for the new project does not exist
    TargetNotFolder,   // it is no folder
    TargetInSource,    // it is the source project's folder or lies inside it
    TargetNotWritable, // the new project folder cannot be created in it
    Memory,            // memory ran out before anything was begun (StartOutOfMemoryText)
};

// How a conversion ended.
struct ConversionResult {
    bool Succeeded = false;
    // Why the start was refused (by Prepare, or by the target folder when the new project folder was to be
    // created in it); None when it was not.
    ConversionRefusal Refusal = ConversionRefusal::None;
    // What the user is told when it failed: the text of the failed step, followed by its reason when there
    // is one ("...: screens/3.hsc: No space left on device").
    std::string FailureText;
    std::string FailureReason; // the reason alone (empty when the step gave none)
    // What a refusal to start is about, when its text does not name it: the source project file or the
    // folder for the new project; empty when the text names what it is about itself. A refusal with a
    // subject keeps its reason out of FailureText (a source project file that does not load: why not), so
    // that the message names the file before the reason.
    std::filesystem::path FailureSubject;
    // The new project folder under its final name, and ReportFile/Report.xml in it; both empty unless the
    // conversion finished (a failed one leaves no project folder).
    std::filesystem::path ProjectDir;
    std::filesystem::path ReportFile;
    ReportItemCounts ItemCounts; // the report's items, and its warning and error items
    int SummaryWarnings = 0;     // the Summary's Alarm: the warning count of the conversion statistics
    int SummaryErrors = 0;       // the Summary's Error: their error count
    // The line that says that the conversion (finished or failed) is not in the history, and why, or that
    // its record was saved without the history's lock, so that a record another conversion saved at the same
    // moment may be lost, and why; empty when it is recorded under the lock. A conversion stands whether it
    // is recorded or not.
    std::string HistoryFailureText;
    // The line that says that what stood at the history's path was no history and is kept aside, naming the
    // file it is kept as; empty when nothing was set aside.
    std::string HistorySetAsideText;
};

// A message followed by what it is about: "<text>: <path>", the path as its name reads (a name in CP936
// bytes decoded).
std::string TextNaming(const std::string& text, const std::filesystem::path& subject);

// How a start that ran out of memory before anything was begun is told, wherever it ran out.
std::string StartOutOfMemoryText();

// The failure as the user is told it: its text, followed by what it is about when the text does not name
// it (TextNaming) and then, when it has one, the reason ("<text>: <file>: <reason>").
std::string FailureMessage(const ConversionResult& result);

class CConversionJob final : public IReportSink {
public:
    // The converter must have loaded its tables; it and the observer outlive the job. The observer (may be
    // null) receives every item, the progress and the end, on the thread that runs the job.
    CConversionJob(CConverPrj& converter, ConversionRequest request, IReportSink* observer);

    // The start, quick enough for the user-interface thread: checks the data folder, the source project
    // and the folder for the new project, and chooses the target panel. False (with the reason in
    // Result()) when nothing can be converted; nothing is made then. An allocation that failed while the
    // start was checked, also one that a library hid (an attribute missing from the source project's
    // document), refuses it as memory that ran out (ConversionRefusal::Memory), whatever the checks found.
    bool Prepare();
    // The source project file as the caller has parsed it already (to ask about its panel), and the panels
    // it chose from it when given: the next Prepare takes these instead of reading the file and choosing
    // again. `readSince` was taken before the caller began to read it: an allocation that failed since
    // refuses the start as memory that ran out.
    void UseSourceDocument(pugi::xml_document&& doc, std::optional<_HmiPrepInfo> hmi,
                           const mavo::memory::CAllocationWatch& readSince);
    // The panels chosen by Prepare (for a confirmation, and for the worker).
    const _HmiPrepInfo& HmiInfo() const { return m_hmi; }

    // The conversion itself, after a successful Prepare. It first removes what killed runs left, creates
    // the hidden folder the new project is built in and fills it from the template and the report viewer
    // (a folder that refuses it ends the conversion with its Refusal). When it finishes, the project folder
    // takes its final name (Result().ProjectDir) and the conversion is recorded in the history; when it
    // fails, everything it made is removed and it is recorded as failed, with its text. Memory that runs
    // out before the project has its name is such a failure; after it, the project stands and only its
    // record may be missing (HistoryFailureText says so), and a failure being recorded keeps its text. An
    // allocation that failed anywhere in the run before the project takes its name, also one that a
    // library hid (an empty XML node, a text converted to nothing), is memory that ran out: the conversion
    // fails on it, whatever else it found, and the working copy of the report is not replaced.
    const ConversionResult& Run();

    // Prepare and Run.
    const ConversionResult& Execute();

    // Asks the running conversion to stop, from any thread: it ends at its next step (the next screen
    // while the screens are converted) as failed, its folder removed, and the attempt is recorded as
    // stopped. A conversion that is already complete is not undone.
    void RequestStop() { m_stop.store(true); }

    const ConversionResult& Result() const { return m_result; }
    const CReportDocument& Report() const { return m_report; }
    // The report of a finished conversion, taken over by whoever shows it; the job keeps none.
    CReportDocument TakeReport() { return std::move(m_report); }
    const ConvertStatistics& Statistics() const { return m_statistics; }

    // IReportSink: the adders of the conversion's thread arrive here.
    void Item(const _ReportItemInfo& item, std::optional<int> option) override;
    void Progress(int percent) override;
    void Finished(bool succeeded, std::string_view failureText) override;
    bool StopRequested() const override { return m_stop.load(); }

private:
    // Prepare and Run, where memory may run out.
    bool Check();
    const ConversionResult& Convert();
    // Why the folder for the new project cannot take it as it stands (missing, or no folder), or None.
    ConversionRefusal TargetFolderRefusal() const;
    // Ends the start with a refusal about the folder for the new project; `creation` is why the new
    // folder could not be created in it.
    void RefuseTarget(ConversionRefusal refusal, const std::error_code& creation);
    // The sweep of what killed runs left, the hidden project folder and its template; false when the
    // folder could not be made (with the refusal in the result) or a stop was asked for.
    bool BeginProject();
    // The worker's steps; false with the user's text (empty for the general failure text) on a failure.
    bool RunSteps(std::string& failureText);
    bool ConvertProject(std::string& failureText, std::vector<std::string>& skippedScreens);
    int AddHmiSet();
    // Sets the reader's factors when the panel size changes and rescales its font library; the copy of the
    // library that could not be written.
    std::optional<WriteFailure> ScaleSource(CMavo& mavo, int srcWidth, int srcHeight);
    // The last files, which name the project's final folder: the report file (in the folder still being
    // built), its working copy in the state folder, and the report page's data.js and lang.js.
    std::error_code CompleteProject(const std::filesystem::path& finalDir);
    // Saves the report to `reportFile` and its working copy in the state folder; the report file's error.
    std::error_code SaveReport(const std::filesystem::path& reportFile);
    // The working copy's writer; nothing when its folder cannot be made.
    static std::optional<CAtomicFileWriter> OpenReportCopy();
    // The last write of the conversion that failed, as "<file in the project>: <reason>"; empty when none
    // did.
    std::string WriteFailureReason() const;
    // Ends the conversion as failed with `text` and its `reason`, and removes the folder being built.
    const ConversionResult& Fail(std::string text, std::string reason = {});
    // Ends the conversion as failed because it was asked to stop.
    const ConversionResult& Stopped();
    // Records the failed attempt in the history, once.
    void RecordFailure();
    // Ends the conversion after memory ran out, as the stage it had reached decides.
    const ConversionResult& RanOutOfMemory();
    // Adds the conversion's record to the history; a record that cannot be written is told in the result.
    void Record();

    CConverPrj& m_converter;
    ConversionRequest m_request;
    IReportSink* m_observer;
    _HmiPrepInfo m_hmi;
    // The source project file, parsed once by Prepare; the reader takes it over when the conversion runs.
    pugi::xml_document m_sourceDoc;
    bool m_sourceGiven = false; // m_sourceDoc came from UseSourceDocument
    bool m_hmiGiven = false;    // and so did m_hmi
    bool m_prepared = false;    // Prepare succeeded and Run has not begun
    CReportDocument m_report;
    ConvertStatistics m_statistics;
    ConversionResult m_result;
    // Taken by UseSourceDocument: since before the given document was read.
    std::optional<mavo::memory::CAllocationWatch> m_sourceReadSince;
    // Taken as the run begins: whether an allocation failed while it ran.
    mavo::memory::CAllocationWatch m_runWatch;
    std::optional<CNewProjectFolder> m_folder; // where the project is built, until it is finished
    std::filesystem::path m_workDir;           // its folder, also after a failure removed it
    _tagHistoryRecord m_history;               // started when the conversion started
    bool m_recordFailure = false;              // a failure from now on is recorded
    // How far the conversion has come, which decides what memory that runs out leaves: before the project
    // has its name, the conversion fails, its folder removed and the failure recorded; once named, the
    // project stands, and only its record may be missing; while a failure is recorded, the failure keeps
    // its own reason and only its record may be missing.
    enum class Stage {
        Unnamed,          // the project is being built in its hidden folder, or not begun
        Named,            // the project has its final name, its record is not written yet
        RecordingFailure, // the conversion failed (its text is in the result) and its record is written
        Recorded,         // the history was written, or said why not
    };
    Stage m_stage = Stage::Unnamed;
    std::error_code m_templateError;                // why the template could not be copied
    std::filesystem::path m_templateFailedEntry;    // and which file, of the source or the target, when known
    const CWriteFailureNote* m_writeNote = nullptr; // the note of the running conversion's writes
    std::atomic<bool> m_stop = false;               // RequestStop was called
};
