// The record sets of a project: data-record groups, live and XY trends, word and bit alarms. The source keeps
// them in sections of its project file; the target in ReportRecord.xml of the project folder. The readers
// turn the source sections into the plain records below; the writers turn the records into the target file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

// Name of the target's record-set file in the project folder.
inline constexpr std::string_view kRecordSetFile = "ReportRecord.xml";

// One channel (sampled word address) of a data-record group.
struct _DataChannelInfo {
    std::string Name; // eight-language text
    std::string WordAddr;
    std::string DigitCount;
    int DataFormat = 0; // target format code
    int ByteLen = 0;
};

// One data-record group.
struct _DataGroupInfo {
    int ID = 0;
    int Timer = 0;
    int Trigger = 0;
    int UseSampleValue = 0;
    std::string FileName;
    std::string TriggAddr;
    std::vector<_DataChannelInfo> Channels;
    int ChannelCount = 0;
};

// One curve of a live, XY or disc trend.
struct _TrendCurveInfo {
    int CurveNo = 0; // from 1
    int DataFormat = 0;
    std::string CurveName;
    std::string Addr;
    std::string DigitCount;
};

// One live, XY or disc trend.
struct _TrendInfo {
    int ID = 0;
    int Timer = 0;
    int Trigger = 0;
    int MaxCurve = 0;
    int MaxRecord = 0;
    std::string Name;
    std::string TriggAddr;
    std::vector<_TrendCurveInfo> Curves;
    int CurveCount = 0;
};

// One word alarm. The four limit fields stay empty unless the alarm type uses them.
struct _WordAlarmInfo {
    int DataFormat = 0;
    std::string WordAddr;
    std::string Name;
    std::string DigitCount;
    int AlarmType = 0;
    int notice = 0;
    int bResetTrigger = 0;
    int UseBuzzer = 0;
    int Freq = 0;
    int BuzzerTime = 0;
    int IsBeepOne = 0;
    int ScreenNo = 0;
    int PopAlWndOnce = 0;
    int bIsDestoryWind = 0;
    int DelayTime = 0;
    int bVar = 0;
    std::string AlarmValue1;
    std::string AlarmValue2;
    std::string AlarmReg1;
    std::string AlarmReg2;
    std::string StrIndex;
    std::string Trigger1;
    std::string PointPos;
};

// One bit alarm.
struct _BitAlarmInfo {
    int Trigger = 0;
    int UseBuzzer = 0;
    int IsBeepOne = 0;
    int Freq = 0;
    int BuzzerTime = 0;
    int ScreenNo = 0;
    int PopAlWndOnce = 0;
    int DelayTime = 0;
    int bIsDestoryWind = 0;
    int notice = 0;
    int bResetTrigger = 0;
    std::string Trigger1;
    std::string PointPos;
    std::string StrIndex;
    std::string bitaddr;
};

// An integer attribute of a source record set; 0 when it is missing or no number.
int IntAttr(pugi::xml_node node, const char* name);

// The language-0 text of an eight-language text: what stands before the first U+0002 (the whole text when it
// holds none).
std::string GetFirstLangText(std::string_view text);

// A digit-count text of the source ("5 2") in the target's form ("5.2"): every space becomes a point.
std::string NormaliseDigitCount(std::string text);

// An eight-language text whose language 0 is `first` and whose languages 1 to 7 are all `others`.
std::string EightLangText(std::string_view first, std::string_view others);

// Report items of the record sets: screen number -1, no display option, the set's tag as part name, at level
// 1 (below the root), 2 or 3.
void AddRecordSetInfo(int level, std::string_view partName, std::string_view caption);
void AddRecordSetWarning(int level, std::string_view partName, std::string_view caption);
void AddRecordSetError(int level, std::string_view partName, std::string_view caption);

// The record-set file of a target folder.
std::filesystem::path RecordSetPath(std::string_view targetDir);

// Opens the record-set file that an earlier set wrote, as every set after the data records does; returns its
// first element (`project`), or a null node, with the reason in `failure`, when the file does not load.
pugi::xml_node OpenRecordSetFile(pugi::xml_document& doc, const std::filesystem::path& file,
                                 std::string& failure);

// The section `name` of the record-set file, empty, in the place of the one the file holds (any further
// sections of that name are removed), or appended when it holds none. A section is never in the file
// twice: a set that finds the template's file, because the set before it could not write its own, fills
// the template's section.
pugi::xml_node FreshRecordSetSection(pugi::xml_node project, const char* name);

// Saves the record-set file whole (or not at all), with exactly one declaration first.
[[nodiscard]] std::error_code SaveRecordSetFile(pugi::xml_document& doc, const std::filesystem::path& file);

// What a record-set conversion says when a step fails: the set's part name and the id of its title in the
// report, and the log texts of the three steps that can fail.
struct RecordSetFailureTexts {
    std::string_view part;
    std::string_view titleId;
    const char* sourceNotLoaded;
    const char* targetNotLoaded;
    const char* saveFailed;
};

// The error item of a set that was not converted because a file could not be read or written: the set's
// title, the file as the message names it (a file of the new project by its place in the project) and the
// reason, at level 1 with the set's part name.
void ReportRecordSetNotRead(const RecordSetFailureTexts& texts, std::string_view fileName,
                            std::string_view reason);
void ReportRecordSetNotWritten(const RecordSetFailureTexts& texts, std::string_view fileName,
                               std::string_view reason);

// The steps the sets appended to the record-set file share: the source's record sets opened (-1 when they
// were not: `sourceFailure` says why), `read` them (it may report), open the target file (-2), `write` into
// its `project` element and save it (-3). 0 on success; each failure is logged and reported.
int AppendRecordSet(std::string_view sourceFailure, const std::string& srcProjectFile,
                    std::string_view targetDir, const RecordSetFailureTexts& texts,
                    const std::function<void()>& read,
                    const std::function<void(pugi::xml_node project)>& write);

class CConverPrj;

// How one kind of trend (live, XY, disc record) is read: the same steps with its own report texts, levels
// and curve limits.
struct TrendReading {
    std::string_view part;          // part name of every item
    std::string_view elementItemId; // per-trend item, followed by the trend's name
    std::string_view triggerErrorId;
    std::string_view curveErrorId;
    int trigClrLevel = 2;         // level of the warning about clearing the trigger bit
    int separateCurves = 8;       // curves of a trend whose curves have addresses of their own
    int maxCurves = 8;            // curves at most, whatever the source asks for
    std::string_view maxCurvesId; // the warning when the source asks for more
    // A trend whose curves have addresses of their own is written with MaxCurve `maxCurves` (true) or with
    // stCount (false). Either way MaxCurve never exceeds `maxCurves`, the curves written at most.
    bool separateTakesMaxCurves = true;
};

// Reads one trend element with the given ID (named "Trend<ID>"): its settings, trigger address and curves,
// reporting as it goes.
_TrendInfo ReadTrendRecord(CConverPrj& conv, pugi::xml_node source, const TrendReading& how, int id);

// Appends one trend element (`LiveTrend` or `HisXYTrend`) with its curves to a section. The curve label is
// `label` used as a format with the curve number ("Curve %d").
void AppendTrendElement(pugi::xml_node set, const char* element, const char* addrAttr,
                        const _TrendInfo& trend, std::string_view label);
