#include "app/core/history.h"

#include "app/core/historylock.h"
#include "foundation/datadirs.h"
#include "foundation/fileio.h"
#include "foundation/fileutil.h"
#include "foundation/format.h"
#include "foundation/language.h"
#include "foundation/log.h"
#include "foundation/owntemp.h"
#include "foundation/pathjoin.h"
#include "foundation/strconv.h"
#include "foundation/systemreason.h"
#include "foundation/xmlload.h"
#include "foundation/xmlsave.h"
#include "memory/allocationrecord.h"

#include <algorithm>
#include <ctime>
#include <functional>
#include <new>
#include <optional>
#include <string_view>
#include <system_error>
#include <unordered_map>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kFieldMax = 259;
constexpr std::size_t kReasonMax = 1023;
constexpr const char* kFailed = "failed";

// A path of a folder named in CP936 bytes is kept decoded: the file stays UTF-8, and DiskPathOf finds the
// folder again.
std::string Field(std::string_view text, std::size_t maxCodePoints = kFieldMax) {
    return std::string(TruncateCodePoints(MixedToUtf8(text), maxCodePoints));
}

// Saves the history that was made or edited since `since`; why it could not be saved, or nothing. A
// history in whose making an allocation failed may lack what the XML library could not add, and is not
// saved.
std::string SaveHistory(const pugi::xml_document& doc, const fs::path& file,
                        const mavo::memory::CAllocationWatch& since) {
    if (since.Failed()) {
        MAVO_LOG_ERROR(FormatWString("保存%s失败", file.string()) << ": memory ran out while it was made");
        return file.string() + ": " + SystemReason(std::make_error_code(std::errc::not_enough_memory));
    }
    // A history that is a link (into a synced folder, say) stays a link: the file it leads to is written.
    if (const std::error_code ec = SaveXmlFile(doc, LinkedFile(file), "\t", pugi::format_indent)) {
        MAVO_LOG_ERROR(FormatWString("保存%s失败", file.string()) << ": " << ec.message());
        return file.string() + ": " + SystemReason(ec);
    }
    return {};
}

std::string NoHistory(const fs::path& file) {
    return FormatLangText("STR_9921", file.string());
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

// Makes `folder` with what is missing above it; where it lies in the state folder, that folder is made as
// the state folder is (EnsureStateDir), private. False when it is no folder now.
bool MakeFolder(const fs::path& folder) {
    const fs::path state = GetStateDir();
    if (!state.empty() &&
        std::mismatch(state.begin(), state.end(), folder.begin(), folder.end()).first == state.end())
        EnsureStateDir();
    std::error_code ec;
    return fs::create_directories(folder, ec) || fs::is_directory(folder, ec);
}

fs::path LockFileOf(const fs::path& historyFile) {
    fs::path lockFile = historyFile;
    lockFile += ".lock";
    return lockFile;
}

// The history's lock, ConverHistory.xml.lock beside it; nothing, with why in `why` (a text for the user),
// when none can be had: the history is then neither loaded nor saved, for another run may be saving it.
std::optional<CHistoryLock> LockHistory(const fs::path& historyFile, std::string& why) {
    MakeFolder(historyFile.parent_path());
    std::error_code ec;
    std::optional<CHistoryLock> lock = CHistoryLock::Take(LockFileOf(historyFile), CHistoryLock::Waits{}, ec);
    if (!lock)
        why = LockFileOf(historyFile).string() + ": " + SystemReason(ec);
    return lock;
}

// Keeps what is at the history's path for the user as ConverHistory.xml.bad, so that a new history can
// begin; a .bad kept before is never replaced (the next free .bad.<n> is taken). Why it cannot be, or
// nothing, with the file it was kept as in `aside`.
std::string SetAside(const fs::path& historyFile, fs::path& aside) {
    std::error_code ec;
    for (int n = 0; n < 1000; ++n) {
        fs::path bad = historyFile;
        bad += n == 0 ? std::string(".bad") : ".bad." + std::to_string(n);
        ec = RenameNoReplace(historyFile, bad);
        if (!ec) {
            MAVO_LOG_WARN("ConverHistory.xml is no readable history; kept as " << bad.string());
            aside = std::move(bad);
            return {};
        }
        if (ec != std::errc::file_exists)
            break;
    }
    MAVO_LOG_ERROR("ConverHistory.xml: " << ec.message());
    return historyFile.string() + ": " + SystemReason(ec);
}

// Reads the history file whole into `doc`: what kept it from loading, with why in `reason`.
XmlLoadFault ReadHistory(pugi::xml_document& doc, const fs::path& historyFile, std::string& reason) {
    XmlLoadFault fault = XmlLoadFault::None;
    try {
        reason = LoadXmlOrReason(doc, historyFile, XmlFile::Own,
                                 pugi::parse_default | pugi::parse_declaration, &fault);
    } catch (const std::bad_alloc&) {
        // Memory that ran out while the history was read says nothing of the file: it is left as it is, like
        // one whose read failed, and the record that was to be added is said to be missing.
        fault = XmlLoadFault::Unreadable;
        reason = SystemReason(std::make_error_code(std::errc::not_enough_memory));
    }
    return fault;
}

// Loads the history file, under its lock. A regular file is read whole; anything else at its path (a FIFO,
// which would hold the program at open, a device, a folder) is set aside like a file that does not parse,
// and a new history begins; `aside` receives the file it was kept as. A missing file is created empty. A
// file that could not be read (an I/O error, no permission, no descriptor or memory left) is left as it is:
// it says nothing of the history, which may be whole. Why the history cannot be had, or nothing.
std::string LoadOrCreateHistory(pugi::xml_document& doc, const fs::path& historyFile, fs::path& aside) {
    std::string reason;
    const XmlLoadFault fault = ReadHistory(doc, historyFile, reason);
    if (fault == XmlLoadFault::None)
        return {};
    if (fault == XmlLoadFault::Unreadable) {
        MAVO_LOG_ERROR(historyFile.string() << ": " << reason << "; the history is left as it is");
        doc.reset();
        return historyFile.string() + ": " + reason;
    }
    std::error_code ec;
    const bool found = fs::symlink_status(historyFile, ec).type() != fs::file_type::not_found;
    // A link to a history not made yet begins it where the link points; a link to anything else that is no
    // history is set aside like a file (what it leads to is left alone).
    const fs::path linked = LinkedFile(historyFile);
    const bool begun =
        linked == historyFile || fs::symlink_status(linked, ec).type() != fs::file_type::not_found;
    if (found && begun)
        if (std::string failure = SetAside(historyFile, aside); !failure.empty())
            return failure;
    const mavo::memory::CAllocationWatch making;
    doc.reset();
    MakeEmptyHistory(doc);
    return SaveHistory(doc, historyFile, making);
}

void AppendRecord(pugi::xml_node table, const _tagHistoryRecord& record) {
    pugi::xml_node prj = table.append_child("Prj");
    prj.append_attribute("DateTime") = Field(record.DateTime).c_str();
    prj.append_attribute("SrcPrjPath") = Field(record.SrcPrjPath).c_str();
    prj.append_attribute("DstPrjPath") = record.Failed ? "" : Field(record.DstPrjPath).c_str();
    if (record.Failed) {
        prj.append_attribute("Result") = kFailed;
        prj.append_attribute("Reason") = Field(record.Reason, kReasonMax).c_str();
    }
}

bool ReadRecords(const pugi::xml_document& doc, std::vector<_tagHistoryRecord>& records) {
    const pugi::xml_node table = doc.child("historyTable");
    if (!table)
        return false;
    for (const pugi::xml_node prj : table.children("Prj")) {
        const bool failed = std::string_view(prj.attribute("Result").value()) == kFailed;
        records.push_back({Field(prj.attribute("DateTime").value()),
                           Field(prj.attribute("SrcPrjPath").value()),
                           failed ? std::string() : Field(prj.attribute("DstPrjPath").value()), failed,
                           failed ? Field(prj.attribute("Reason").value(), kReasonMax) : std::string()});
    }
    return true;
}

// Loads the history under its lock, lets `edit` change the document (false: the file is no history, and
// nothing is saved) and saves it, only while the lock is still this run's. When the lock was taken over
// meanwhile (its holder judged gone), it is taken again, and what the file holds then is loaded and edited
// again, so that nothing another run saved is written over.
HistoryWrite EditHistory(const fs::path& historyFile, const std::function<bool(pugi::xml_document&)>& edit) {
    if (historyFile.empty())
        return HistoryWrite(LangText("STR_9922"));
    fs::path aside;
    const auto told = [&aside](HistoryWrite write) { return std::move(write).WithSetAside(aside); };
    for (int round = 0;; ++round) {
        // Let go at the end of a round, before it is taken again: a lock never waits for itself.
        std::string why;
        const std::optional<CHistoryLock> lock = LockHistory(historyFile, why);
        if (!lock)
            return told(HistoryWrite(std::move(why)));
        const mavo::memory::CAllocationWatch editing;
        pugi::xml_document doc;
        if (std::string failure = LoadOrCreateHistory(doc, historyFile, aside); !failure.empty())
            return told(HistoryWrite(std::move(failure)));
        if (!edit(doc))
            return told(HistoryWrite(NoHistory(historyFile)));
        std::error_code ec;
        const CHistoryLock::Holding held = lock->Held(ec);
        if (held == CHistoryLock::Holding::No && round < 10)
            continue;
        if (held != CHistoryLock::Holding::Yes)
            return told(
                HistoryWrite(LockFileOf(historyFile).string() + ": " +
                             SystemReason(ec ? ec : std::make_error_code(std::errc::no_lock_available))));
        if (std::string failure = SaveHistory(doc, historyFile, editing); !failure.empty())
            return told(HistoryWrite(std::move(failure)));
        return told(HistoryWrite());
    }
}

bool WriteRecords(const std::vector<_tagHistoryRecord>& records, const fs::path& historyFile) {
    const mavo::memory::CAllocationWatch making;
    pugi::xml_document doc;
    const pugi::xml_node table = MakeEmptyHistory(doc);
    for (const _tagHistoryRecord& record : records)
        AppendRecord(table, record);
    return SaveHistory(doc, historyFile, making).empty();
}

// Equal records hash alike: the shown records are counted by their value.
struct RecordHash {
    std::size_t operator()(const _tagHistoryRecord& record) const {
        std::size_t hash = std::hash<bool>()(record.Failed);
        for (const std::string* text :
             {&record.DateTime, &record.SrcPrjPath, &record.DstPrjPath, &record.Reason})
            hash = hash * 31 + std::hash<std::string>()(*text);
        return hash;
    }
};

} // namespace

HistoryWrite AddHistoryRecord(const _tagHistoryRecord& record, const fs::path& historyFile) {
    return EditHistory(historyFile, [&record](pugi::xml_document& doc) {
        if (std::string_view(doc.document_element().name()) != "historyTable")
            return false;
        AppendRecord(doc.document_element(), record);
        return true;
    });
}

bool LoadHistoryRecord(std::vector<_tagHistoryRecord>& records, const fs::path& historyFile,
                       std::string* failure, fs::path* setAside) {
    const auto failed = [failure](std::string why) {
        if (failure != nullptr)
            *failure = std::move(why);
        return false;
    };
    if (historyFile.empty())
        return failed(LangText("STR_9922"));
    std::string locking;
    const std::optional<CHistoryLock> lock = LockHistory(historyFile, locking);
    pugi::xml_document doc;
    fs::path aside;
    std::string why;
    // Without the lock (a read-only state folder, say) nothing is written, neither a new history nor a
    // damaged one set aside; a history that stands whole is shown all the same, for every save replaces the
    // file in one step and what is read is the history of one save.
    if (!lock && ReadHistory(doc, historyFile, why) != XmlLoadFault::None)
        return failed(std::move(locking));
    if (lock)
        why = LoadOrCreateHistory(doc, historyFile, aside);
    if (setAside != nullptr)
        *setAside = std::move(aside);
    if (!why.empty())
        return failed(std::move(why));
    if (!ReadRecords(doc, records))
        return failed(NoHistory(historyFile));
    if (failure != nullptr)
        failure->clear();
    return true;
}

bool SaveHistoryRecord(const std::vector<_tagHistoryRecord>& records, const fs::path& historyFile) {
    if (historyFile.empty())
        return false;
    std::string why;
    const std::optional<CHistoryLock> lock = LockHistory(historyFile, why);
    return lock && WriteRecords(records, historyFile);
}

HistoryWrite SaveHistoryEdits(const std::vector<_tagHistoryRecord>& shown,
                              const std::vector<_tagHistoryRecord>& kept, const fs::path& historyFile) {
    return EditHistory(historyFile, [&shown, &kept](pugi::xml_document& doc) {
        std::vector<_tagHistoryRecord> now;
        if (!ReadRecords(doc, now))
            return false;
        // The records added since the list was shown are those the file holds beyond the
        // shown ones, each shown record accounting for one equal record of the file.
        std::unordered_map<_tagHistoryRecord, std::size_t, RecordHash> unseen;
        unseen.reserve(shown.size());
        for (const _tagHistoryRecord& record : shown)
            ++unseen[record];
        std::vector<_tagHistoryRecord> records = kept;
        for (_tagHistoryRecord& record : now) {
            const auto seen = unseen.find(record);
            if (seen != unseen.end() && seen->second > 0)
                --seen->second;
            else
                records.push_back(std::move(record));
        }
        pugi::xml_node table = doc.child("historyTable");
        while (pugi::xml_node prj = table.child("Prj"))
            table.remove_child(prj);
        for (const _tagHistoryRecord& record : records)
            AppendRecord(table, record);
        return true;
    });
}

void RemoveStaleStateFiles() {
    const fs::path state = GetStateDir();
    if (state.empty())
        return;
    RemoveOwnLeftovers(state);
    RemoveOwnLeftovers(state / "Temp");
    // A history that is a link is saved beside the file it leads to, and a run killed while saving it
    // leaves its temporary file there.
    const fs::path history = HistoryFilePath();
    const fs::path linked = LinkedFile(history);
    if (linked != history && linked.parent_path().lexically_normal() != state.lexically_normal())
        RemoveOwnLeftovers(linked.parent_path());
}

fs::path TempReportPath() {
    const fs::path state = GetStateDir();
    return state.empty() ? fs::path() : state / "Temp" / "Report.xml";
}

fs::path HistoryReportPath(const fs::path& newProjectDir) {
    return newProjectDir / "ReportFile" / "Report.xml";
}

fs::path HistoryEntryReport(const std::string& newProjectDir) {
    return newProjectDir.empty() ? fs::path() : HistoryReportPath(DiskPathOf(newProjectDir));
}
