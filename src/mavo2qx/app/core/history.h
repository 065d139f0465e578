// The conversion history: every conversion started is recorded in ConverHistory.xml in the state folder
//   <historyTable filever="2.0"><Prj DateTime=".." SrcPrjPath=".." DstPrjPath=".."/>...</historyTable>
#pragma once

#include <filesystem>
#include <string>

// One conversion: when it started ("%Y-%m-%d %H:%M:%S", local time), the source project file and the new
// project folder; at most 259 characters each.
struct _tagHistoryRecord {
    std::string DateTime;
    std::string SrcPrjPath;
    std::string DstPrjPath;
};

// The history file in the state folder; empty when there is no state folder.
std::filesystem::path HistoryFilePath();

// A record of a conversion starting now.
_tagHistoryRecord MakeHistoryRecord(const std::filesystem::path& srcPrjFile,
                                    const std::filesystem::path& dstDir);

// Appends one record to the history file, creating the file when it is missing. A file that does not
// parse is kept beside it as ConverHistory.xml.bad and a new history begins. False when the file is no
// history (another document element) or cannot be written.
bool AddHistoryRecord(const _tagHistoryRecord& record,
                      const std::filesystem::path& historyFile = HistoryFilePath());
