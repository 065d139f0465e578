// One conversion as a job without widgets: it prepares the new project folder, runs the conversion's
// steps in order, keeps the report document and the statistics, and tells an observer what it finds, how
// far it is and how it ended. The dialog runs a job on its worker thread; the command line runs it on its
// own.
#pragma once

#include "app/core/conversionstart.h"
#include "app/core/report.h"
#include "foundation/fileio.h"
#include "foundation/reportitem.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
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

// How a conversion ended.
struct ConversionResult {
    bool Succeeded = false;
    std::string FailureText;          // what the user is told when it failed
    std::filesystem::path ProjectDir; // the new project folder (empty when none was created)
    std::filesystem::path ReportFile; // ReportFile/Report.xml in it
    int Items = 0;                    // report items of the conversion
    int Warnings = 0;                 // among them warnings
    int Errors = 0;                   // and errors
};

class CConversionJob final : public IReportSink {
public:
    // The converter must have loaded its tables; it and the observer outlive the job. The observer (may be
    // null) receives every item, the progress and the end, on the thread that runs the job.
    CConversionJob(CConverPrj& converter, ConversionRequest request, IReportSink* observer);

    // The start: checks the source project, chooses the target panel, creates the new project folder and
    // fills it from the template and the report viewer. False (with the reason in Result()) when nothing
    // can be converted; nothing is created then.
    bool Prepare();
    // The panels chosen by Prepare (for a confirmation, and for the worker).
    const _HmiPrepInfo& HmiInfo() const { return m_hmi; }

    // The conversion itself, after a successful Prepare.
    const ConversionResult& Run();

    // Prepare, the history record and Run.
    const ConversionResult& Execute();

    const ConversionResult& Result() const { return m_result; }
    const CReportDocument& Report() const { return m_report; }
    const ConvertStatistics& Statistics() const { return m_statistics; }

    // IReportSink: the adders of the conversion's thread arrive here.
    void Item(const _ReportItemInfo& item, std::optional<int> option) override;
    void Progress(int percent) override;
    void Finished(bool succeeded, std::string_view failureText) override;

private:
    // The worker's steps; false with the user's text (empty for the general failure text) on a failure.
    bool RunSteps(std::string& failureText);
    bool ConvertProject(std::string& failureText, std::vector<std::string>& skippedScreens);
    int AddHmiSet();
    void ScaleSource(CMavo& mavo, int srcWidth, int srcHeight);
    // Saves the report file and its working copy in the state folder; false when the report file could
    // not be saved.
    bool SaveReport();
    // The working copy's writer; nothing when its folder cannot be made.
    static std::optional<CAtomicFileWriter> OpenReportCopy();
    const ConversionResult& Fail(std::string text);

    CConverPrj& m_converter;
    ConversionRequest m_request;
    IReportSink* m_observer;
    _HmiPrepInfo m_hmi;
    CReportDocument m_report;
    ConvertStatistics m_statistics;
    ConversionResult m_result;
    bool m_prepared = false;
    bool m_templateCopied = false;
};
