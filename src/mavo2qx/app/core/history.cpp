#include "app/core/history.h"

#include "foundation/datadirs.h"
#include "foundation/fileio.h"
#include "foundation/format.h"
#include "foundation/log.h"
#include "foundation/strconv.h"
#include "foundation/xmlsave.h"

#include <ctime>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kFieldMax = 259;

std::string Field(std::string_view text) {
    return std::string(TruncateCodePoints(text, kFieldMax));
}

bool SaveHistory(const pugi::xml_document& doc, const fs::path& file) {
    if (const std::error_code ec = SaveXmlFile(doc, file, "\t", pugi::format_indent)) {
        MAVO_LOG_ERROR(FormatWString("保存%s失败", file.string()) << ": " << ec.message());
        return false;
    }
    return true;
}

// Makes `doc` an empty history; returns its table.
pugi::xml_node MakeEmptyHistory(pugi::xml_document& doc) {
    pugi::xml_node declaration = doc.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "utf-8";
    pugi::xml_node table = doc.append_child("historyTable");
    table.append_attribute("filever") = "2.0";
    return table;
}

bool CreateEmptyHistory(const fs::path& file) {
    pugi::xml_document doc;
    MakeEmptyHistory(doc);
    return SaveHistory(doc, file);
}

} // namespace

fs::path HistoryFilePath() {
    const fs::path state = GetStateDir();
    return state.empty() ? fs::path() : state / "ConverHistory.xml";
}

_tagHistoryRecord MakeHistoryRecord(const fs::path& srcPrjFile, const fs::path& dstDir) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    return {stamp, Field(srcPrjFile.string()), Field(dstDir.string())};
}

namespace {

// Loads the history file; a missing file is created empty and one that does not parse is kept aside as
// ConverHistory.xml.bad before a new history begins.
bool LoadOrCreateHistory(pugi::xml_document& doc, const fs::path& historyFile) {
    std::error_code ec;
    fs::create_directories(historyFile.parent_path(), ec);
    if (doc.load_file(historyFile.c_str(), pugi::parse_default | pugi::parse_declaration))
        return true;
    // Keep a history that does not parse for the user instead of writing over it.
    if (fs::exists(historyFile, ec)) {
        fs::path aside = historyFile;
        aside += ".bad";
        fs::rename(historyFile, aside, ec);
        if (ec) {
            MAVO_LOG_ERROR("ConverHistory.xml: " << ec.message());
            return false;
        }
    }
    return CreateEmptyHistory(historyFile) &&
           doc.load_file(historyFile.c_str(), pugi::parse_default | pugi::parse_declaration);
}

void AppendRecord(pugi::xml_node table, const _tagHistoryRecord& record) {
    pugi::xml_node prj = table.append_child("Prj");
    prj.append_attribute("DateTime") = Field(record.DateTime).c_str();
    prj.append_attribute("SrcPrjPath") = Field(record.SrcPrjPath).c_str();
    prj.append_attribute("DstPrjPath") = Field(record.DstPrjPath).c_str();
}

} // namespace

bool AddHistoryRecord(const _tagHistoryRecord& record, const fs::path& historyFile) {
    pugi::xml_document doc;
    if (historyFile.empty() || !LoadOrCreateHistory(doc, historyFile))
        return false;
    if (std::string_view(doc.document_element().name()) != "historyTable")
        return false;
    AppendRecord(doc.document_element(), record);
    return SaveHistory(doc, historyFile);
}

bool LoadHistoryRecord(std::vector<_tagHistoryRecord>& records, const fs::path& historyFile) {
    pugi::xml_document doc;
    if (historyFile.empty() || !LoadOrCreateHistory(doc, historyFile))
        return false;
    const pugi::xml_node table = doc.child("historyTable");
    if (!table)
        return false;
    for (const pugi::xml_node prj : table.children("Prj"))
        records.push_back({Field(prj.attribute("DateTime").value()),
                           Field(prj.attribute("SrcPrjPath").value()),
                           Field(prj.attribute("DstPrjPath").value())});
    return true;
}

bool SaveHistoryRecord(const std::vector<_tagHistoryRecord>& records, const fs::path& historyFile) {
    if (historyFile.empty())
        return false;
    std::error_code ec;
    fs::create_directories(historyFile.parent_path(), ec);
    pugi::xml_document doc;
    const pugi::xml_node table = MakeEmptyHistory(doc);
    for (const _tagHistoryRecord& record : records)
        AppendRecord(table, record);
    return SaveHistory(doc, historyFile);
}

fs::path TempReportPath() {
    const fs::path state = GetStateDir();
    return state.empty() ? fs::path() : state / "Temp" / "Report.xml";
}

fs::path HistoryReportPath(const fs::path& newProjectDir) {
    return newProjectDir / "ReportFile" / "Report.xml";
}

HistoryReportCopy CopyHistoryReport(const fs::path& newProjectDir, const fs::path& tempReport) {
    std::error_code ec;
    const fs::path folder = tempReport.parent_path();
    if (!fs::create_directories(folder, ec) && !fs::is_directory(folder, ec))
        MAVO_LOG_ERROR(FormatWString("创建%s失败", folder.string()));
    const fs::path source = HistoryReportPath(newProjectDir);
    if (newProjectDir.empty() || !fs::is_regular_file(source, ec))
        return HistoryReportCopy::Missing;
    std::string bytes;
    if (tempReport.empty() || ReadFileBytes(source, bytes) || WriteFileAtomic(tempReport, bytes)) {
        MAVO_LOG_ERROR(FormatWString("拷贝%s失败", source.string()));
        return HistoryReportCopy::CopyFailed;
    }
    return HistoryReportCopy::Copied;
}

int CheckTempReport(const fs::path& tempReport) {
    pugi::xml_document doc;
    if (!doc.load_file(tempReport.c_str()))
        return -1;
    const pugi::xml_node first = doc.document_element().child("pLevel");
    if (std::string_view(first.attribute("caption").value()).find(':') == std::string_view::npos)
        return -2;
    const pugi::xml_node second = first.next_sibling("pLevel");
    if (std::string_view(second.attribute("caption").value()).find(':') == std::string_view::npos)
        return -3;
    return 0;
}
