// Report items, the report sink a conversion reports through, progress and the conversion statistics.
//
// Every finding of a conversion (information, a warning about something the target cannot express, an
// error) becomes one report item. The adders below hand the item to the report sink of the job running on
// the calling thread: a job binds its sink and its statistics to its worker thread with a `ReportScope`
// for as long as it runs. Without a bound sink an item is dropped, as the converter does when no dialog
// exists; the warning and error flags are set all the same.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Level codes of report items and of the level above them.
inline constexpr int kReportRootLevel = 1000000; // parent of a top-level item
inline constexpr int kReportLevel1 = 1100001;
inline constexpr int kReportLevel2 = 1200002;
inline constexpr int kReportLevel3 = 1300003;

// Kinds of item (`CapType`) and their display kinds (`ErrorType`).
inline constexpr int kCapInfo = 0;
inline constexpr int kCapError = 1;
inline constexpr int kCapWarning = 2;
inline constexpr int kErrorTypeInfo = 0;
inline constexpr int kErrorTypeWarning = 1;
inline constexpr int kErrorTypeError = 2;

// Longest texts an item keeps, in characters (code points).
inline constexpr std::size_t kReportCaptionMax = 1023;
inline constexpr std::size_t kReportPartNameMax = 259;

// One report item. The texts are UTF-8 and never longer than the limits above: the adders cut them at a
// character boundary.
struct _ReportItemInfo {
    int CapType = kCapInfo;
    int id = kReportLevel1;
    int parentTypeID = kReportRootLevel;
    int ErrorType = kErrorTypeInfo;
    int ScreenID = -1;
    bool IsModify = false;
    std::string caption;
    std::string PartName;
};

// Where a running conversion delivers what it finds. The job implements it: it stores items in its report
// document and forwards items, progress and the end to whoever watches (the dialog, the command line).
// Calls arrive on the job's worker thread, in the order they were made.
class IReportSink {
public:
    virtual ~IReportSink() = default;
    // `option` is the adder's report option: none for most items, 1 for the report preamble, 100 for the
    // closing item, 0 for the skipped-screen errors; the report document decides what it means.
    virtual void Item(const _ReportItemInfo& item, std::optional<int> option) = 0;
    virtual void Progress(int percent) = 0;
    // The conversion ended; `failureText` is what the user is told when it failed (empty on success).
    virtual void Finished(bool succeeded, std::string_view failureText) = 0;
    // Whether whoever runs the conversion asked it to stop; asked from the conversion's thread between its
    // steps.
    virtual bool StopRequested() const { return false; }
};

// Counters of one conversion: converted items, and among them those with warnings, errors or any finding.
// The start values are those the worker sets before each conversion: the warning and flagged counts start at
// one and the error count at minus one.
struct ConvertStatistics {
    float itemCount = 1.0f;
    float warningCount = 1.0f;
    float errorCount = -1.0f;
    float flaggedCount = 1.0f;
    std::uint8_t warningFlag = 0;
    std::uint8_t errorFlag = 0;
    std::uint8_t findingFlag = 0;

    void Reset() { *this = ConvertStatistics{}; }
};

// Binds a sink and the statistics of one conversion to the calling thread while it lives; the binding that
// was there before comes back when it ends. Sink and statistics must outlive the scope.
class ReportScope {
public:
    ReportScope(IReportSink* sink, ConvertStatistics& statistics);
    ~ReportScope();
    ReportScope(const ReportScope&) = delete;
    ReportScope& operator=(const ReportScope&) = delete;

private:
    IReportSink* m_prevSink;
    ConvertStatistics* m_prevStatistics;
};

// The sink bound to the calling thread, or null.
IReportSink* CurrentReportSink();
// The statistics bound to the calling thread; a thread without a conversion has statistics of its own.
ConvertStatistics& CurrentStatistics();

// The adders. The level pair comes first: (kReportRootLevel, kReportLevel1), (kReportLevel1, kReportLevel2)
// or (kReportLevel2, kReportLevel3). The error adder takes its option before the texts.
void AddReportInfo(int parentTypeID, int id, int screenId, std::string_view partName,
                   std::string_view caption, std::optional<int> option = std::nullopt);
void AddReportAlarm(int parentTypeID, int id, int screenId, std::string_view partName,
                    std::string_view caption, std::optional<int> option = std::nullopt);
void AddReportError(int parentTypeID, int id, int screenId, std::optional<int> option,
                    std::string_view partName, std::string_view caption);

// One statistics step: counts one converted item and the finding flags set since the previous step (an
// item with a warning and an error counts as an error only), then clears the flags.
void CountConvertedItem();

// The warning, error and flagged rate lines of the given statistics ("<text>3 / 11 = 27.2727%").
struct RateTexts {
    std::string warning;
    std::string error;
    std::string flagged;
};
RateTexts FormatRateText(const ConvertStatistics& statistics);
void FormatRateText(std::string& warning, std::string& error, std::string& flagged);

// Sends the progress percentage to the bound sink, if any.
void PostProgress(int percent);

// Whether the bound sink asks the running conversion to stop (never without a sink).
bool ConversionStopRequested();
