// The conversion history: every conversion that finishes or fails (a run that is killed leaves no record)
// is recorded in ConverHistory.xml in the state folder,
//   <historyTable filever="2.0"><Prj DateTime=".." SrcPrjPath=".." DstPrjPath=".."/>...</historyTable>
// A conversion that failed made no project: its record has an empty DstPrjPath and says so and why,
//   <Prj DateTime=".." SrcPrjPath=".." DstPrjPath="" Result="failed" Reason=".."/>
// so that a reader that knows only the first three attributes sees no project to open either.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// One conversion: when it started ("%Y-%m-%d %H:%M:%S", local time), the source project file and the new
// project folder; at most 259 characters each. A failed one has no project folder and keeps its reason
// (at most 1023 characters).
struct _tagHistoryRecord {
    std::string DateTime;
    std::string SrcPrjPath;
    std::string DstPrjPath;
    bool Failed = false;
    std::string Reason = {};

    bool operator==(const _tagHistoryRecord&) const = default;
};

// The history file in the state folder; empty when there is no state folder.
std::filesystem::path HistoryFilePath();

// A record of a conversion that started now and whose new project is (or will be) `dstDir`.
_tagHistoryRecord MakeHistoryRecord(const std::filesystem::path& srcPrjFile,
                                    const std::filesystem::path& dstDir);

// The history functions hold the history's lock (ConverHistory.xml.lock beside the file, see historylock.h)
// from loading to saving, so that conversions that end at the same time, in several processes, each add
// their record. They wait for the lock for as long as a running process holds it. A lock that the file system
// refuses is asked for again for a while (CHistoryLock::Waits::Unjudged); a run that cannot have it then,
// where the other runs lock, neither saves nor loads the history: a write fails, naming why, for it could
// write over what a holder saves. Where no run can have a lock (the lock file cannot be made or read, or
// something else stands at its name), they go on without it: a record saved by another process between
// loading and saving is taken in before saving, but one saved at the very moment of the save may be lost,
// and a write says so (HistoryWrite::WithoutLock). They read only a regular file: anything else at the
// history's path (a FIFO, a device, a folder), and a file that was read whole and does not parse, is kept
// beside it as ConverHistory.xml.bad (.bad.1 ... when that name is taken) and a new history begins, which
// they say (HistoryWrite::SetAside). A file that cannot be read (an I/O error, no permission, memory that
// runs out) is left as it is, and nothing is written: the write fails, naming why. A history file that is a
// symbolic link stays one: the file it leads to is written.

// How a write to the history went: true when it was made; otherwise why not, as a text for the user
// ("<file>: No space left on device", "<file> is no conversion history", no state folder).
class HistoryWrite {
public:
    HistoryWrite() = default;
    explicit HistoryWrite(std::string failure) : m_failure(std::move(failure)) {}
    // A write that was made without the history's lock, for the reason `why` ("<lock file>: Is a
    // directory").
    static HistoryWrite Unlocked(std::string why) {
        HistoryWrite write;
        write.m_unlocked = std::move(why);
        return write;
    }
    // This write, saying that what stood at the history's path was set aside as `aside`.
    HistoryWrite WithSetAside(std::filesystem::path aside) && {
        m_setAside = std::move(aside);
        return std::move(*this);
    }

    explicit operator bool() const { return m_failure.empty(); }
    const std::string& Failure() const { return m_failure; }
    // Why a write that was made had no lock: a record that another process saved at the same moment may be
    // lost. Empty when it had the lock.
    const std::string& WithoutLock() const { return m_unlocked; }
    // Where what stood at the history's path was no history and was set aside for a new one to begin: the
    // file it was kept as (ConverHistory.xml.bad ...). Empty when nothing was set aside.
    const std::filesystem::path& SetAside() const { return m_setAside; }

private:
    std::string m_failure;
    std::string m_unlocked;
    std::filesystem::path m_setAside;
};

// Appends one record to the history file, creating the file when it is missing. It fails when the file is
// no history (another document element), when there is no state folder, or when the file cannot be
// written; it says when the record was written without the history's lock.
HistoryWrite AddHistoryRecord(const _tagHistoryRecord& record,
                              const std::filesystem::path& historyFile = HistoryFilePath());

// Appends the records of the history file to `records`, in file order (absent attributes read as empty
// texts). A missing file is created empty. False when the file is no history (another document element;
// it is left as it is), cannot be read (it is left as it is) or cannot be created, or its lock is refused;
// `failure` (when given) then receives why, as a text for the user ("<file>: Input/output error", "<file> is
// no conversion history"). `setAside` (when given) receives the file a damaged history was kept as, or
// nothing.
bool LoadHistoryRecord(std::vector<_tagHistoryRecord>& records,
                       const std::filesystem::path& historyFile = HistoryFilePath(),
                       std::string* failure = nullptr, std::filesystem::path* setAside = nullptr);

// Rewrites the history file from `records` in one step. False when it cannot be written, or its lock is
// refused.
bool SaveHistoryRecord(const std::vector<_tagHistoryRecord>& records,
                       const std::filesystem::path& historyFile = HistoryFilePath());

// Saves what the user made of a shown history: the `kept` records of the `shown` ones, followed by the
// records that were added to the file since it was shown (by conversions that ended meanwhile), which
// would otherwise be lost; each shown record stands for one equal record of the file. In time linear in
// the records. It fails when the file is no history or cannot be written, naming why.
HistoryWrite SaveHistoryEdits(const std::vector<_tagHistoryRecord>& shown,
                              const std::vector<_tagHistoryRecord>& kept,
                              const std::filesystem::path& historyFile = HistoryFilePath());

// Removes the temporary files that runs which have ended (killed while saving the history or the working
// copy of a report) left in the state folder and its Temp.
void RemoveStaleStateFiles();

// The working copy of the last conversion's report: Temp/Report.xml in the state folder; empty when there
// is no state folder.
std::filesystem::path TempReportPath();

// The report of a history entry: <new project folder>/ReportFile/Report.xml.
std::filesystem::path HistoryReportPath(const std::filesystem::path& newProjectDir);

// The report of a history entry as it stands on the disk: the history names folders in UTF-8, and one made
// on Chinese Windows is named in CP936 bytes there. Empty when the entry names no new project folder.
std::filesystem::path HistoryEntryReport(const std::string& newProjectDir);
