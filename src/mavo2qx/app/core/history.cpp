#include "app/core/history.h"

#include "app/core/reporthistory.h"
#include "foundation/datadirs.h"
#include "foundation/fileio.h"
#include "foundation/filelock.h"
#include "foundation/format.h"
#include "foundation/log.h"
#include "foundation/pathjoin.h"
#include "foundation/strconv.h"
#include "foundation/xmlload.h"
#include "foundation/xmlsave.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <optional>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kFieldMax = 259;

// A path of a folder named in CP936 bytes is kept decoded: the file stays UTF-8, and DiskPathOf finds the
// folder again.
std::string Field(std::string_view text) {
    return std::string(TruncateCodePoints(MixedToUtf8(text), kFieldMax));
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

// A history of this size holds hundreds of thousands of records; anything larger is no history of ours.
constexpr std::size_t kMaxHistoryBytes = std::size_t{64} << 20;

// How long a conversion waits for another process that holds the history: longer than any load, append and
// save of a history takes.
constexpr std::chrono::seconds kHistoryLockWait{10};

// Takes the lock that keeps the processes of the program (several conversions, the dialog) from loading
// and saving the history at the same time, each losing the records the other added. Without it (a lock
// file that cannot be made) the history is still read and written.
std::optional<CFileLock> LockHistory(const fs::path& historyFile) {
    std::error_code ec;
    fs::create_directories(historyFile.parent_path(), ec);
    fs::path lockFile = historyFile;
    lockFile += ".lock";
    std::optional<CFileLock> lock = CFileLock::LockFile(lockFile, kHistoryLockWait, ec);
    if (!lock)
        MAVO_LOG_WARN(lockFile.string() << ": " << ec.message() << "; the history is used without its lock");
    return lock;
}

// Keeps what is at the history's path for the user as ConverHistory.xml.bad, so that a new history can begin.
bool SetAside(const fs::path& historyFile) {
    fs::path aside = historyFile;
    aside += ".bad";
    std::error_code ec;
    fs::rename(historyFile, aside, ec);
    if (ec) {
        MAVO_LOG_ERROR("ConverHistory.xml: " << ec.message());
        return false;
    }
    MAVO_LOG_WARN("ConverHistory.xml is no readable history; kept as " << aside.string());
    return true;
}

// Loads the history file. A regular file is read whole; anything else at its path (a FIFO, which would hold
// the program at open, a device, a folder) is set aside like a file that does not parse, and a new history
// begins. A missing file is created empty.
bool LoadOrCreateHistory(pugi::xml_document& doc, const fs::path& historyFile) {
    if (LoadXmlFile(doc, historyFile, pugi::parse_default | pugi::parse_declaration, kMaxHistoryBytes))
        return true;
    std::error_code ec;
    const bool present = fs::symlink_status(historyFile, ec).type() != fs::file_type::not_found;
    if (present && !SetAside(historyFile))
        return false;
    doc.reset();
    MakeEmptyHistory(doc);
    return SaveHistory(doc, historyFile);
}

void AppendRecord(pugi::xml_node table, const _tagHistoryRecord& record) {
    pugi::xml_node prj = table.append_child("Prj");
    prj.append_attribute("DateTime") = Field(record.DateTime).c_str();
    prj.append_attribute("SrcPrjPath") = Field(record.SrcPrjPath).c_str();
    prj.append_attribute("DstPrjPath") = Field(record.DstPrjPath).c_str();
}

} // namespace

bool AddHistoryRecord(const _tagHistoryRecord& record, const fs::path& historyFile) {
    if (historyFile.empty())
        return false;
    const std::optional<CFileLock> lock = LockHistory(historyFile);
    pugi::xml_document doc;
    if (!LoadOrCreateHistory(doc, historyFile))
        return false;
    if (std::string_view(doc.document_element().name()) != "historyTable")
        return false;
    AppendRecord(doc.document_element(), record);
    return SaveHistory(doc, historyFile);
}

namespace {

bool ReadRecords(const pugi::xml_document& doc, std::vector<_tagHistoryRecord>& records) {
    const pugi::xml_node table = doc.child("historyTable");
    if (!table)
        return false;
    for (const pugi::xml_node prj : table.children("Prj"))
        records.push_back({Field(prj.attribute("DateTime").value()),
                           Field(prj.attribute("SrcPrjPath").value()),
                           Field(prj.attribute("DstPrjPath").value())});
    return true;
}

bool WriteRecords(const std::vector<_tagHistoryRecord>& records, const fs::path& historyFile) {
    pugi::xml_document doc;
    const pugi::xml_node table = MakeEmptyHistory(doc);
    for (const _tagHistoryRecord& record : records)
        AppendRecord(table, record);
    return SaveHistory(doc, historyFile);
}

} // namespace

bool LoadHistoryRecord(std::vector<_tagHistoryRecord>& records, const fs::path& historyFile) {
    if (historyFile.empty())
        return false;
    const std::optional<CFileLock> lock = LockHistory(historyFile);
    pugi::xml_document doc;
    return LoadOrCreateHistory(doc, historyFile) && ReadRecords(doc, records);
}

bool SaveHistoryRecord(const std::vector<_tagHistoryRecord>& records, const fs::path& historyFile) {
    if (historyFile.empty())
        return false;
    const std::optional<CFileLock> lock = LockHistory(historyFile);
    return WriteRecords(records, historyFile);
}

bool SaveHistoryEdits(const std::vector<_tagHistoryRecord>& shown, const std::vector<_tagHistoryRecord>& kept,
                      const fs::path& historyFile) {
    if (historyFile.empty())
        return false;
    const std::optional<CFileLock> lock = LockHistory(historyFile);
    pugi::xml_document doc;
    std::vector<_tagHistoryRecord> now;
    if (!LoadOrCreateHistory(doc, historyFile) || !ReadRecords(doc, now))
        return false;
    // The records added since the list was shown are those the file holds beyond the shown ones, each
    // shown record accounting for one equal record of the file.
    std::vector<_tagHistoryRecord> unseen = shown;
    std::vector<_tagHistoryRecord> records = kept;
    for (_tagHistoryRecord& record : now) {
        const auto seen = std::find(unseen.begin(), unseen.end(), record);
        if (seen != unseen.end())
            unseen.erase(seen);
        else
            records.push_back(std::move(record));
    }
    return WriteRecords(records, historyFile);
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
    const fs::path source = HistoryReportPath(DiskPathOf(newProjectDir.string()));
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
    if (!LoadXmlFile(doc, tempReport))
        return -1;
    std::string path;
    const pugi::xml_node first = doc.document_element().child("pLevel");
    if (!HeaderCaptionPath(first.attribute("caption").value(), path))
        return -2;
    const pugi::xml_node second = first.next_sibling("pLevel");
    if (!HeaderCaptionPath(second.attribute("caption").value(), path))
        return -3;
    return 0;
}
