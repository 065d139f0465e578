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
// their record. They wait for the lock for as long as a running process holds it, and touch the history
// only under it: where no lock can be had (the lock file cannot be made, opened or read, something else
// stands at its name, the file system refuses the lock, or an error that may pass lasts), a write fails,
// naming why ("<lock file>: Permission denied"), and a load only reads a history that stands whole, writing
// nothing. They read only a regular file:
// anything else at the history's path (a FIFO, a device, a folder), and a file that was read whole and does
// not parse, is kept beside it as ConverHistory.xml.bad (.bad.1 ... when that name is taken) and a new
// history begins, which they say (HistoryWrite::SetAside). A file that cannot be read (an I/O error, no
// permission, memory that runs out) is left as it is, and nothing is written: the write fails, naming why.
// A history file that is a symbolic link stays one: the file it leads to is written.

// How a write to the history went: true when it was made; otherwise why not, as a text for the user
// ("<file>: No space left on device", "<file> is no conversion history", no state folder).
class HistoryWrite {
public:
    HistoryWrite() = default;
    explicit HistoryWrite(std::string failure) : m_failure(std::move(failure)) {}
    // This write, saying that what stood at the history's path was set aside as `aside`.
    HistoryWrite WithSetAside(std::filesystem::path aside) && {
        m_setAside = std::move(aside);
        return std::move(*this);
    }

    explicit operator bool() const { return m_failure.empty(); }
    const std::string& Failure() const { return m_failure; }
    // Where what stood at the history's path was no history and was set aside for a new one to begin: the
    // file it was kept as (ConverHistory.xml.bad ...). Empty when nothing was set aside.
    const std::filesystem::path& SetAside() const { return m_setAside; }

private:
    std::string m_failure;
    std::filesystem::path m_setAside;
};

// Appends one record to the history file, creating the file when it is missing. It fails when the file is
// no history (another document element), when there is no state folder, when the history's lock cannot be
// had, or when the file cannot be written.
HistoryWrite AddHistoryRecord(const _tagHistoryRecord& record,
                              const std::filesystem::path& historyFile = HistoryFilePath());

// Appends the records of the history file to `records`, in file order (absent attributes read as empty
// texts). A missing file is created empty. False when the file is no history (another document element;
// it is left as it is), cannot be read (it is left as it is) or cannot be created; without the history's
// lock, when it is not there to be read whole (it is neither created nor set aside: why the lock cannot be
// had is the failure);
// `failure` (when given) then receives why, as a text for the user ("<file>: Input/output error", "<file> is
// no conversion history"). `setAside` (when given) receives the file a damaged history was kept as, or
// nothing.
bool LoadHistoryRecord(std::vector<_tagHistoryRecord>& records,
                       const std::filesystem::path& historyFile = HistoryFilePath(),
                       std::string* failure = nullptr, std::filesystem::path* setAside = nullptr);

// Rewrites the history file from `records` in one step. False when it cannot be written, or its lock cannot
// be had.
bool SaveHistoryRecord(const std::vector<_tagHistoryRecord>& records,
                       const std::filesystem::path& historyFile = HistoryFilePath());

// Saves what the user made of a shown history: the `kept` records of the `shown` ones, followed by the
// records that were added to the file since it was shown (by conversions that ended meanwhile), which
// would otherwise be lost; each shown record stands for one equal record of the file. In time linear in
// the records. It fails when the file is no history, its lock cannot be had or it cannot be written, naming
// why.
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
