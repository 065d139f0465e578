#include "app/core/conversionjob.h"

#include "app/core/history.h"
#include "driver/converprj.h"
#include "foundation/convhelpers.h"
#include "foundation/datadirs.h"
#include "foundation/deferredsync.h"
#include "foundation/fileio.h"
#include "foundation/format.h"
#include "foundation/language.h"
#include "foundation/log.h"
#include "foundation/mavo.h"
#include "foundation/qxproject.h"

#include <optional>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

CConversionJob::CConversionJob(CConverPrj& converter, ConversionRequest request, IReportSink* observer)
    : m_converter(converter), m_request(std::move(request)), m_observer(observer) {}

bool CConversionJob::Prepare() {
    m_prepared = false;
    m_result = ConversionResult{};
    const fs::path& source = m_request.SourcePrjFile;
    std::error_code ec;
    if (source.empty()) {
        m_result.FailureText = LangText("STR_1053");
        return false;
    }
    if (!fs::is_regular_file(source, ec)) {
        m_result.FailureText = LangText("STR_1048");
        return false;
    }
    switch (PrepareHmiInfo(m_converter, source, m_hmi)) {
    case PrepareResult::Ok:
        break;
    case PrepareResult::SourceUnreadable:
        m_result.FailureText = LangText("STR_1016");
        return false;
    case PrepareResult::TablesMissing:
        m_result.FailureText = LangText("STR_1047");
        return false;
    }
    const std::optional<fs::path> projectDir =
        CreateTargetDir(source, m_request.TargetParent, m_request.BrandEdition);
    if (!projectDir) {
        m_result.FailureText = fs::is_directory(m_request.TargetParent, ec)
                                   ? FormatLangText("STR_9004", m_request.TargetParent.string())
                                   : LangText("STR_1057");
        return false;
    }
    m_result.ProjectDir = *projectDir;
    // A failed copy leaves a folder without a project file, so the conversion fails at once and says why.
    m_templateCopied = CopyTemplate(m_request.DataDir, m_request.LanguageId, m_hmi, *projectDir);
    m_prepared = true;
    return true;
}

const ConversionResult& CConversionJob::Execute() {
    if (!Prepare()) {
        Finished(false, m_result.FailureText);
        return m_result;
    }
    if (!AddHistoryRecord(MakeHistoryRecord(m_request.SourcePrjFile, m_result.ProjectDir)))
        MAVO_LOG_WARN("The conversion is not recorded in the history");
    return Run();
}

const ConversionResult& CConversionJob::Run() {
    if (!m_prepared)
        return Fail(LangText("STR_1050"));
    const ReportScope scope(this, m_statistics);
    // The project folder was created for this conversion: its files reach the disk together, before the
    // conversion is called done.
    const CDeferredSync deferredSync(m_result.ProjectDir);
    std::string failureText;
    if (!RunSteps(failureText))
        return Fail(failureText.empty() ? LangText("STR_1050") : failureText);
    if (const std::error_code ec = deferredSync.Commit()) {
        MAVO_LOG_ERROR("Syncing " << m_result.ProjectDir.string() << " failed: " << ec.message());
        return Fail(LangText("STR_1050"));
    }
    m_result.Succeeded = true;
    Progress(100);
    Finished(true, {});
    return m_result;
}

bool CConversionJob::RunSteps(std::string& failureText) {
    m_report.InitReport(m_request.SourcePrjFile, m_result.ProjectDir);
    m_result.ReportFile = m_report.ReportPath();
    std::vector<std::string> skippedScreens;
    if (!ConvertProject(failureText, skippedScreens))
        return false;

    for (const std::string& message : skippedScreens)
        AddReportError(kReportRootLevel, kReportLevel1, -1, 0, "", message);
    AddReportInfo(kReportRootLevel, kReportLevel1, -1, "", LangText("STR_1028"), 100);
    CountConvertedItem();
    m_report.FillResultList(m_statistics);
    return SaveReport();
}

// The report's text is made once and goes to the report file and to the working copy as it is made: a
// large project's report runs to tens of megabytes, which are never held whole. Each file appears only
// when complete.
bool CConversionJob::SaveReport() {
    const fs::path& reportFile = m_report.ReportPath();
    std::error_code ec;
    fs::create_directories(reportFile.parent_path(), ec);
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
        return false;
    }
    if (copyWanted && (!copy || copy->Commit()))
        MAVO_LOG_ERROR(FormatWString("拷贝%s失败", reportFile.string()));
    return true;
}

// The source reader and the target model live only while the project is converted and its screen files
// written: a large project's parts are gone before the report is completed and saved.
bool CConversionJob::ConvertProject(std::string& failureText, std::vector<std::string>& skippedScreens) {
    const fs::path& projectDir = m_result.ProjectDir;
    const fs::path& source = m_request.SourcePrjFile;
    CQxProject qx(projectDir);
    if (qx.m_nStatus != 0) {
        MAVO_LOG_ERROR("构造QX对象失败");
        if (!m_templateCopied)
            failureText = LangText("STR_1056");
        return false;
    }
    if (AddHmiSet() != 0)
        return false;
    int srcWidth = 0;
    int srcHeight = 0;
    if (ReadPrjHmiSet(source, srcWidth, srcHeight).empty())
        return false;

    CMavo mavo(source.parent_path());
    ScaleSource(mavo, srcWidth, srcHeight);
    if (mavo.LoadPrjFile(source) != 0) {
        failureText = LangText("STR_1070");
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
    const fs::path file = m_result.ProjectDir / "HMIProject.qx";
    pugi::xml_document doc;
    if (!LoadQxProjectFile(doc, file))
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

void CConversionJob::ScaleSource(CMavo& mavo, int srcWidth, int srcHeight) {
    if (!m_hmi.Resize || srcWidth < 1 || srcHeight < 1)
        return;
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
    mavo.ModifyFontLib();
}

// The working copy that the history view starts from; it makes its own copy, so a failure here costs
// nothing but the log line, and the copy is a scratch file that is not waited for to reach the disk (the
// next conversion writes it again). No copy goes beside the source project: the source folder is the user's,
// and a conversion leaves it exactly as it was. The report stays with the new project and in the history.
std::optional<CAtomicFileWriter> CConversionJob::OpenReportCopy() {
    const fs::path file = TempReportPath();
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (ec)
        return std::nullopt;
    return std::optional<CAtomicFileWriter>(std::in_place, file, CAtomicFileWriter::Kind::Scratch);
}

const ConversionResult& CConversionJob::Fail(std::string text) {
    m_result.Succeeded = false;
    m_result.FailureText = std::move(text);
    Finished(false, m_result.FailureText);
    return m_result;
}

void CConversionJob::Item(const _ReportItemInfo& item, std::optional<int> option) {
    m_report.AddReportNode(item);
    ++m_result.Items;
    if (item.ErrorType == 1 || item.ErrorType == 3)
        ++m_result.Warnings;
    else if (item.ErrorType == 2 || item.ErrorType == 4 || item.ErrorType == 5)
        ++m_result.Errors;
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
