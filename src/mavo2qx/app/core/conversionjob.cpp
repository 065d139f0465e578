#include "app/core/conversionjob.h"

#include "app/core/reportpage.h"
#include "driver/converprj.h"
#include "foundation/convhelpers.h"
#include "foundation/datadirs.h"
#include "foundation/deferredsync.h"
#include "foundation/fileio.h"
#include "foundation/format.h"
#include "foundation/language.h"
#include "foundation/log.h"
#include "foundation/mavo.h"
#include "foundation/pathjoin.h"
#include "foundation/qxproject.h"
#include "foundation/strconv.h"
#include "foundation/systemreason.h"
#include "foundation/tempdir.h"
#include "foundation/xmlload.h"

#include <new>
#include <optional>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

std::string TextNaming(const std::string& text, const fs::path& subject) {
    return text + ": " + MixedToUtf8(subject.string());
}

namespace {

std::string OutOfMemoryReason() {
    return SystemReason(std::make_error_code(std::errc::not_enough_memory));
}

} // namespace

std::string StartOutOfMemoryText() {
    return LangText("STR_9437") + ": " + OutOfMemoryReason();
}

std::string FailureMessage(const ConversionResult& result) {
    if (result.FailureSubject.empty())
        return result.FailureText;
    const std::string message = TextNaming(result.FailureText, result.FailureSubject);
    return result.FailureReason.empty() ? message : message + ": " + result.FailureReason;
}

CConversionJob::CConversionJob(CConverPrj& converter, ConversionRequest request, IReportSink* observer)
    : m_converter(converter), m_request(std::move(request)), m_observer(observer) {}

void CConversionJob::UseSourceDocument(pugi::xml_document&& doc, std::optional<_HmiPrepInfo> hmi) {
    m_sourceDoc = std::move(doc);
    m_sourceGiven = true;
    m_hmiGiven = hmi.has_value();
    if (hmi)
        m_hmi = std::move(*hmi);
}

bool CConversionJob::Prepare() {
    try {
        return Check();
    } catch (const std::bad_alloc&) {
        // Nothing is made yet: the start is refused as one that cannot go on, and leaves no record.
        MAVO_LOG_ERROR("The start of the conversion of " << m_request.SourcePrjFile.string()
                                                         << " ran out of memory");
        m_prepared = false;
        m_result.FailureReason = OutOfMemoryReason();
        m_result.FailureText = StartOutOfMemoryText();
        m_result.Refusal = ConversionRefusal::Memory;
        return false;
    }
}

bool CConversionJob::Check() {
    m_folder.reset();
    m_workDir.clear();
    m_result = ConversionResult{};
    m_recordFailure = false;
    m_stage = Stage::Unnamed;
    m_prepared = false;
    const fs::path& source = m_request.SourcePrjFile;
    std::error_code ec;
    if (std::string refusal = DataFolderRefusal(m_converter); !refusal.empty()) {
        m_result.FailureText = std::move(refusal);
        m_result.Refusal = ConversionRefusal::DataFolder;
        return false;
    }
    if (source.empty()) {
        m_result.FailureText = LangText("STR_1053");
        m_result.Refusal = ConversionRefusal::NoSource;
        return false;
    }
    if (std::string refusal = SourceFileRefusal(source); !refusal.empty()) {
        m_result.FailureText = std::move(refusal);
        m_result.FailureSubject = source;
        m_result.Refusal = ConversionRefusal::Source;
        return false;
    }
    // The source project is only read: the new project may not be made in its folder, which the next
    // conversion of it would read as part of the project.
    if (LiesWithinFolder(m_request.TargetParent, source.parent_path())) {
        m_result.FailureText = LangText("STR_9902");
        m_result.FailureSubject = m_request.TargetParent;
        m_result.Refusal = ConversionRefusal::TargetInSource;
        return false;
    }
    // The project file is parsed once for the whole conversion, here unless the caller gave it parsed: the
    // panel, the address converter, the reader and the driver all read this document.
    // The panels chosen from that document by the caller are not chosen again: preparing them goes
    // through the whole address library.
    const bool given = std::exchange(m_sourceGiven, false);
    const bool hmiGiven = std::exchange(m_hmiGiven, false);
    // Why the project file did not load (it cannot be read, is no XML, or nests too deep): the refusal
    // names it after the file.
    std::string unreadable;
    if (!given) {
        m_sourceDoc.reset();
        unreadable = LoadXmlOrReason(m_sourceDoc, source);
    }
    const bool parsed = given || unreadable.empty();
    const PrepareResult prepared = !parsed             ? PrepareResult::SourceUnreadable
                                   : given && hmiGiven ? PrepareResult::Ok
                                                       : PrepareHmiInfo(m_converter, m_sourceDoc, m_hmi);
    switch (prepared) {
    case PrepareResult::Ok:
        break;
    case PrepareResult::SourceUnreadable:
        m_result.FailureText = LangText("STR_1016");
        m_result.FailureSubject = source;
        m_result.FailureReason = std::move(unreadable);
        m_result.Refusal = ConversionRefusal::Source;
        return false;
    case PrepareResult::TablesMissing:
        m_result.FailureText = LangText("STR_1047");
        m_result.Refusal = ConversionRefusal::DataFolder;
        return false;
    }
    // A data folder without the generated templates (the source tree's data/) cannot fill a new project:
    // say which template is missing before anything is created.
    const fs::path templateDir =
        TemplateDir(m_request.DataDir, m_request.LanguageId, m_hmi.Portrait, m_hmi.DstWidth, m_hmi.DstHeight);
    if (!fs::is_directory(templateDir, ec)) {
        // A template folder that cannot be looked at is no missing template.
        m_result.FailureText =
            ec && !IsNotFound(ec) ? FormatLangText("STR_9436", templateDir.string() + ": " + SystemReason(ec))
                                  : FormatLangText("STR_9600", m_hmi.DstWidth, m_hmi.DstHeight,
                                                   templateDir.parent_path().string());
        m_result.Refusal = ConversionRefusal::DataFolder;
        return false;
    }
    // Its project file is what the conversion writes into: one that is missing or no regular file (a FIFO
    // would make the copy fail without a word on which file) is named now.
    if (const fs::path templateProject = templateDir / "HMIProject.qx";
        const std::error_code why = RegularFileProblem(templateProject)) {
        m_result.FailureReason = SystemReason(why);
        m_result.FailureText = FormatLangText("STR_9413", templateProject.string(), m_result.FailureReason);
        m_result.Refusal = ConversionRefusal::DataFolder;
        return false;
    }
    // The folder for the new project: one that is missing or no folder is named now. One that cannot be
    // looked at, or refuses the new folder, is told when the conversion creates it.
    if (const ConversionRefusal refusal = TargetFolderRefusal(); refusal != ConversionRefusal::None) {
        RefuseTarget(refusal, ec);
        return false;
    }
    m_prepared = true;
    return true;
}

ConversionRefusal CConversionJob::TargetFolderRefusal() const {
    std::error_code ec;
    const fs::file_type type = fs::status(m_request.TargetParent, ec).type();
    if (type == fs::file_type::not_found)
        return ConversionRefusal::TargetMissing;
    // A folder that cannot be looked at (a parent without search permission) has no type.
    if (type != fs::file_type::directory && type != fs::file_type::none)
        return ConversionRefusal::TargetNotFolder;
    return ConversionRefusal::None;
}

void CConversionJob::RefuseTarget(ConversionRefusal refusal, const std::error_code& creation) {
    m_result.Refusal = refusal;
    if (refusal == ConversionRefusal::TargetNotWritable) {
        m_result.FailureReason = SystemReason(creation);
        m_result.FailureText =
            FormatLangText("STR_9004", m_request.TargetParent.string()) + ": " + m_result.FailureReason;
        return;
    }
    m_result.FailureText = LangText(refusal == ConversionRefusal::TargetMissing ? "STR_1057" : "STR_9900");
    m_result.FailureSubject = m_request.TargetParent;
}

// The slow part of the start, on the thread that runs the conversion: the sweep of what killed runs left
// (all of the temporary folder is listed, and a killed run's project may be a hundred thousand files), the
// new folder and the copy of the template into it.
bool CConversionJob::BeginProject() {
    // From here on the conversion is an attempt the history keeps, whether it finishes or fails.
    m_history = MakeHistoryRecord(m_request.SourcePrjFile, {});
    m_recordFailure = true;
    if (StopRequested())
        return false;
    RemoveStaleStateFiles();
    RemoveStaleTempDirs();
    std::error_code ec;
    m_folder =
        CreateNewProjectFolder(m_request.SourcePrjFile, m_request.TargetParent, m_request.BrandEdition, ec);
    if (!m_folder) {
        // The folder may have gone or been replaced since it was looked at.
        const ConversionRefusal refusal = TargetFolderRefusal();
        RefuseTarget(refusal != ConversionRefusal::None ? refusal : ConversionRefusal::TargetNotWritable, ec);
        return false;
    }
    m_workDir = m_folder->WorkDir();
    // A failed copy of the template or of the report page ends the conversion at once, saying why.
    m_templateFailedEntry.clear();
    CopyTemplate(m_request.DataDir, m_request.LanguageId, m_hmi, m_workDir, m_templateError,
                 &m_templateFailedEntry);
    return true;
}

const ConversionResult& CConversionJob::Execute() {
    if (!Prepare()) {
        Finished(false, m_result.FailureText);
        return m_result;
    }
    return Run();
}

const ConversionResult& CConversionJob::Run() {
    try {
        return Convert();
    } catch (const std::bad_alloc&) {
        // Memory ran out (a source that makes the program hold far more than its size, or a system short
        // of memory): what unwound has given back its memory.
        MAVO_LOG_ERROR("The conversion of " << m_request.SourcePrjFile.string() << " ran out of memory");
    }
    // The ending allocates too: memory that runs out again there ends it from the stage it has reached by
    // then (a failure being recorded, say), once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            return RanOutOfMemory();
        } catch (const std::bad_alloc&) {
        }
    }
    m_result.Succeeded = m_stage == Stage::Named || (m_stage == Stage::Recorded && !m_history.Failed);
    return m_result;
}

const ConversionResult& CConversionJob::RanOutOfMemory() {
    switch (m_stage) {
    case Stage::Unnamed:
        // Nothing of the project is left, and the attempt is recorded as failed for want of memory.
        return Fail(LangText("STR_1050"), OutOfMemoryReason());
    case Stage::RecordingFailure:
        // The failure keeps its own reason; only its record is missing.
        m_stage = Stage::Recorded;
        m_result.HistoryFailureText = FormatLangText("STR_9920", OutOfMemoryReason());
        Finished(false, m_result.FailureText);
        return m_result;
    case Stage::Named:
        // The project is complete and stands; only its record is missing.
        m_stage = Stage::Recorded;
        m_result.HistoryFailureText = FormatLangText("STR_9920", OutOfMemoryReason());
        break;
    case Stage::Recorded:
        if (m_history.Failed) {
            Finished(false, m_result.FailureText);
            return m_result;
        }
        break;
    }
    m_result.Succeeded = true;
    if (m_result.ReportFile.empty())
        m_result.ReportFile = m_report.ReportPath();
    Finished(true, {});
    return m_result;
}

const ConversionResult& CConversionJob::Convert() {
    if (!std::exchange(m_prepared, false))
        return Fail(LangText("STR_1050"));
    if (!BeginProject()) {
        if (StopRequested())
            return Stopped();
        // The folder refused the new project: a failed attempt, told as the refusal it is.
        RecordFailure();
        Finished(false, m_result.FailureText);
        return m_result;
    }
    const ReportScope scope(this, m_statistics);
    // Every write of the conversion that fails is noted, so that its failure can say why.
    const CWriteFailureNote writeNote;
    m_writeNote = &writeNote;
    // The project folder was created for this conversion: its files reach the disk together, before the
    // conversion is called done.
    const CDeferredSync deferredSync(m_workDir);
    std::string failureText;
    if (!RunSteps(failureText)) {
        if (StopRequested())
            return Stopped();
        // A step's own text says what went wrong; the general one is followed by the write that failed.
        if (!failureText.empty())
            return Fail(failureText, std::move(m_result.FailureReason));
        return Fail(LangText("STR_1050"), WriteFailureReason());
    }
    // A file of the new project that could not be written, whichever step wrote it: the project is not
    // whole.
    if (const std::optional<WriteFailure>& failed = writeNote.Last();
        failed && IsOwnWriteFailure(*failed, m_workDir))
        return Fail(LangText("STR_1050"), WriteFailureReason());
    // The last moment a stop is heeded: once the folder takes its name the project is complete.
    if (StopRequested())
        return Stopped();
    fs::path finalDir;
    if (const std::error_code ec = m_folder->Finish(
            [this, &deferredSync](const fs::path& dir) {
                if (const std::error_code failed = CompleteProject(dir))
                    return failed;
                // Everything in the folder is on the disk before it takes its name.
                return deferredSync.Commit();
            },
            finalDir)) {
        MAVO_LOG_ERROR("完成" << m_workDir.string() << "失败: " << ec.message());
        // The report file names itself through the note; a rename or a sync that failed only by its reason.
        const std::optional<WriteFailure>& write = m_writeNote->Last();
        return Fail(LangText("STR_1050"),
                    write && write->Reason == ec ? WriteFailureReason() : SystemReason(ec));
    }
    // The project stands under its name from here on, whatever runs out of memory after.
    m_stage = Stage::Named;
    m_result.ProjectDir = std::move(finalDir);
    m_writeNote = nullptr;
    m_folder.reset();
    m_result.ReportFile = m_report.ReportPath();
    m_result.ItemCounts = m_report.ItemCounts();
    m_result.SummaryWarnings = static_cast<int>(m_statistics.warningCount);
    m_result.SummaryErrors = static_cast<int>(m_statistics.errorCount);
    m_history.DstPrjPath = m_result.ProjectDir.string();
    m_recordFailure = false;
    Record();
    m_result.Succeeded = true;
    Progress(100);
    Finished(true, {});
    return m_result;
}

bool CConversionJob::RunSteps(std::string& failureText) {
    if (StopRequested())
        return false;
    // The report names the folder the project will most likely have; the name is settled when the project
    // is complete.
    m_report.InitReport(m_request.SourcePrjFile, m_folder->FirstFreeName());
    std::vector<std::string> skippedScreens;
    if (!ConvertProject(failureText, skippedScreens))
        return false;

    for (const std::string& message : skippedScreens)
        AddReportError(kReportRootLevel, kReportLevel1, -1, 0, "", message);
    AddReportInfo(kReportRootLevel, kReportLevel1, -1, "", LangText("STR_1028"), 100);
    CountConvertedItem();
    m_report.FillResultList(m_statistics);
    return true;
}

std::error_code CConversionJob::CompleteProject(const fs::path& finalDir) {
    m_report.NameNewProject(finalDir);
    const fs::path reportFolder = m_workDir / "ReportFile";
    if (const std::error_code failed = SaveReport(reportFolder / "Report.xml"))
        return failed;
    // The report page's data belongs to the project as much as the report: a project that has a name has
    // a page that shows its report.
    return WriteReportPage(m_report, reportFolder);
}

// The report's text is made once and goes to the report file and to the working copy as it is made: a
// large project's report runs to tens of megabytes, which are never held whole. Each file appears only
// when complete.
std::error_code CConversionJob::SaveReport(const fs::path& reportFile) {
    if (const std::error_code made = MakeFolderForWrites(reportFile.parent_path()))
        return made;
    CAtomicFileWriter report(reportFile);
    const bool copyWanted = EnsureStateDir().has_value();
    std::optional<CAtomicFileWriter> copy = copyWanted ? OpenReportCopy() : std::nullopt;
    CXmlTextWriter writer;
    writer.FlushTo([&report, &copy](std::string_view piece) {
        if (copy && copy->Write(piece))
            copy.reset();
        return !report.Write(piece);
    });
    m_report.Write(writer);
    writer.Flush(); // a piece that could not be written stays the report file's error
    if (const std::error_code failed = report.Commit()) {
        MAVO_LOG_ERROR(FormatWString("保存%s失败", reportFile.string()) << ": " << failed.message());
        return failed;
    }
    if (copyWanted && (!copy || copy->Commit()))
        MAVO_LOG_ERROR(FormatWString("拷贝%s失败", reportFile.string()));
    return {};
}

// The source reader and the target model live only while the project is converted and its screen files
// written: a large project's parts are gone before the report is completed and saved.
bool CConversionJob::ConvertProject(std::string& failureText, std::vector<std::string>& skippedScreens) {
    const fs::path& projectDir = m_workDir;
    const fs::path& source = m_request.SourcePrjFile;
    // A copy that failed part way (the template or only the report page) may have left a project file that
    // loads: the project would look finished without the files that were not copied.
    if (m_templateError) {
        failureText = LangText("STR_1056");
        // A file of the new project by its place in it, as every failed write is named; a file of the data
        // folder that was refused by its path.
        m_result.FailureReason = m_templateFailedEntry.empty() ? SystemReason(m_templateError)
                                                               : NameBelow(m_templateFailedEntry, m_workDir) +
                                                                     ": " + SystemReason(m_templateError);
        return false;
    }
    CQxProject qx(projectDir);
    if (qx.m_nStatus != 0) {
        MAVO_LOG_ERROR("构造QX对象失败");
        return false;
    }
    if (AddHmiSet() != 0)
        return false;
    int srcWidth = 0;
    int srcHeight = 0;
    // A panel with no model, or one too small to be a panel, has nothing to convert to: the failure says
    // which.
    if (ReadPrjHmiSet(m_sourceDoc, srcWidth, srcHeight).empty()) {
        failureText = LangText("STR_1050");
        m_result.FailureReason = srcWidth < 240 || srcHeight < 240
                                     ? FormatLangText("STR_9940", srcWidth, srcHeight)
                                     : LangText("STR_9941");
        return false;
    }

    CMavo mavo(source.parent_path());
    // Fonts left at their old heights would not fit the new panel: a rescaled font library that cannot be
    // written fails the conversion as a file of the new project would.
    if (const std::optional<WriteFailure> failed = ScaleSource(mavo, srcWidth, srcHeight)) {
        failureText = LangText("STR_1050");
        m_result.FailureReason = NameBelow(failed->File, m_workDir) + ": " + SystemReason(failed->Reason);
        return false;
    }
    if (mavo.LoadPrjFile(source, std::move(m_sourceDoc)) != 0) {
        failureText = LangText("STR_1070");
        if (!mavo.GetLoadFailure().empty())
            failureText += " (" + mavo.GetLoadFailure() + ")";
        return false;
    }
    m_statistics.Reset();
    if (m_converter.ConverMavo(mavo, qx, projectDir.string(), {m_hmi.DstWidth, m_hmi.DstHeight},
                               m_hmi.Portrait) != 0) {
        MAVO_LOG_ERROR("Mavo转化QX失败");
        failureText = m_converter.FailureText;
        return false;
    }
    for (const std::string& address : m_converter.UnmappedRegisters)
        m_report.AddRegister(address);
    skippedScreens = mavo.GetSkippedScreenMsgs();
    return true;
}

int CConversionJob::AddHmiSet() {
    const fs::path file = m_workDir / "HMIProject.qx";
    pugi::xml_document doc;
    if (!LoadQxProjectFile(doc, file).empty())
        return -1;
    pugi::xml_node hmiSet = doc.document_element().child("HmiSet");
    if (!hmiSet)
        return -2;
    hmiSet.append_attribute("ConvByMAVO") = 1;
    if (m_hmi.Portrait)
        if (pugi::xml_attribute angle = hmiSet.attribute("RotateAngle"))
            angle = 90;
    if (pugi::xml_attribute width = hmiSet.attribute("Width"))
        width = m_hmi.DstWidth;
    if (pugi::xml_attribute height = hmiSet.attribute("Height"))
        height = m_hmi.DstHeight;
    if (pugi::xml_attribute type = hmiSet.attribute("Type"))
        type = m_hmi.DstModel.c_str();
    if (pugi::xml_attribute index = hmiSet.attribute("HmiTypeIndex"))
        index = m_hmi.DstModelIndex;
    m_report.AddSummaryInfo(FormatLangText("STR_4055", m_hmi.SrcModel));
    m_report.AddSummaryInfo(FormatLangText("STR_4056", m_hmi.DstModel));
    if (const std::error_code ec = SaveQxProjectFile(doc, file, false)) {
        MAVO_LOG_ERROR(FormatWString("保存%s失败", file.string()) << ": " << ec.message());
        return -3;
    }
    return 0;
}

std::optional<WriteFailure> CConversionJob::ScaleSource(CMavo& mavo, int srcWidth, int srcHeight) {
    if (!m_hmi.Resize || srcWidth < 1 || srcHeight < 1)
        return std::nullopt;
    const auto width = static_cast<float>(srcWidth);
    const auto height = static_cast<float>(srcHeight);
    mavo.m_bScale = true;
    // A portrait source keeps its orientation on the rotated target panel.
    if (srcWidth > srcHeight) {
        mavo.m_fScaleX = static_cast<float>(m_hmi.DstWidth) / width;
        mavo.m_fScaleY = static_cast<float>(m_hmi.DstHeight) / height;
    } else {
        mavo.m_fScaleX = static_cast<float>(m_hmi.DstHeight) / width;
        mavo.m_fScaleY = static_cast<float>(m_hmi.DstWidth) / height;
    }
    return mavo.ModifyFontLib();
}

// The working copy of the last conversion's report in the state folder; nothing depends on it, so a failure
// here costs nothing but the log line, and the copy is a scratch file that is not waited for to reach the
// disk (the next conversion writes it again). No copy goes beside the source project: the source folder is
// the user's, and a conversion leaves it exactly as it was. The report stays with the new project and in the
// history.
std::optional<CAtomicFileWriter> CConversionJob::OpenReportCopy() {
    const fs::path file = TempReportPath();
    // Only Temp is made here: the state folder, made private by the caller (EnsureStateDir), is not made
    // again with the umask's mode should it be gone meanwhile.
    std::error_code ec;
    fs::create_directory(file.parent_path(), ec);
    if (ec)
        return std::nullopt;
    return std::optional<CAtomicFileWriter>(std::in_place, file, CAtomicFileWriter::Kind::Scratch);
}

std::string CConversionJob::WriteFailureReason() const {
    if (m_writeNote == nullptr || !m_writeNote->Last())
        return {};
    // Named by its place in the project: the folder it was built in is gone with the failure.
    const WriteFailure& write = *m_writeNote->Last();
    return NameBelow(write.File, m_workDir) + ": " + SystemReason(write.Reason);
}

const ConversionResult& CConversionJob::Fail(std::string text, std::string reason) {
    m_writeNote = nullptr;
    m_result.Succeeded = false;
    m_result.ProjectDir.clear();
    m_result.ReportFile.clear();
    // Nothing of a failed conversion is left: no folder that could be taken for a project.
    m_folder.reset();
    m_result.FailureText = reason.empty() ? std::move(text) : text + ": " + reason;
    m_result.FailureReason = std::move(reason);
    MAVO_LOG_ERROR("The conversion of " << m_request.SourcePrjFile.string()
                                        << " failed: " << m_result.FailureText);
    RecordFailure();
    Finished(false, m_result.FailureText);
    return m_result;
}

const ConversionResult& CConversionJob::Stopped() {
    MAVO_LOG_INFO("The conversion of " << m_request.SourcePrjFile.string() << " was stopped");
    return Fail(LangText("STR_9881"));
}

void CConversionJob::RecordFailure() {
    if (!std::exchange(m_recordFailure, false))
        return;
    m_stage = Stage::RecordingFailure;
    m_history.Failed = true;
    m_history.Reason = FailureMessage(m_result);
    Record();
}

void CConversionJob::Record() {
    const HistoryWrite written = AddHistoryRecord(m_history);
    m_stage = Stage::Recorded;
    if (!written)
        m_result.HistoryFailureText = FormatLangText("STR_9920", written.Failure());
    if (!m_result.HistoryFailureText.empty())
        MAVO_LOG_WARN(m_result.HistoryFailureText);
    if (!written.SetAside().empty())
        m_result.HistorySetAsideText = FormatLangText("STR_9925", written.SetAside().string());
}

void CConversionJob::Item(const _ReportItemInfo& item, std::optional<int> option) {
    m_report.AddReportNode(item, option);
    if (m_observer != nullptr)
        m_observer->Item(item, option);
}

void CConversionJob::Progress(int percent) {
    if (m_observer != nullptr)
        m_observer->Progress(percent);
}

void CConversionJob::Finished(bool succeeded, std::string_view failureText) {
    if (m_observer != nullptr)
        m_observer->Finished(succeeded, failureText);
}
