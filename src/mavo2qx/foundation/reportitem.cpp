/*
 * Builds report items from the adders' arguments and hands them to whatever sink a ReportScope has
 * bound to the calling thread, keeping the previous binding so scopes nest. The warning and error
 * adders also raise flags in the thread's current statistics. CountConvertedItem turns the raised
 * flags into counts once per converted item and then clears them, so an item's findings must be
 * added before it is counted. FormatRateText turns the counters into percentage lines.
 */
#include "foundation/reportitem.h"

#include "foundation/language.h"
#include "foundation/strconv.h"

#include <cstdio>

namespace {

// The job running on this thread, if any; threads without one count into statistics of their own, so that
// an adder called outside a conversion neither crashes nor disturbs a running one.
thread_local IReportSink* t_sink = nullptr;
thread_local ConvertStatistics* t_statistics = nullptr;
// One per thread, starting at the struct's start values; it is never reset here, so it keeps
// counting across calls made outside any conversion.
thread_local ConvertStatistics t_ownStatistics;

_ReportItemInfo MakeItem(int capType, int errorType, int parentTypeID, int id, int screenId,
                         std::string_view partName, std::string_view caption) {
    _ReportItemInfo item;
    item.CapType = capType;
    item.ErrorType = errorType;
    item.parentTypeID = parentTypeID;
    item.id = id;
    item.ScreenID = screenId;
    item.IsModify = false;
    // The texts name the user's files, whose names may be CP936 bytes: the report holds UTF-8 only.
    std::string repaired;
    // CP936 bytes are repaired before the cut, so TruncateCodePoints counts code points of valid
    // UTF-8.
    if (!IsValidUtf8(partName)) {
        repaired = MixedToUtf8(partName);
        partName = repaired;
    }
    item.PartName = std::string(TruncateCodePoints(partName, kReportPartNameMax));
    // Reusing `repaired` overwrites the bytes `partName` viewed; PartName was already copied out
    // above, so these steps must keep this order.
    if (!IsValidUtf8(caption)) {
        repaired = MixedToUtf8(caption);
        caption = repaired;
    }
    item.caption = std::string(TruncateCodePoints(caption, kReportCaptionMax));
    return item;
}

void Deliver(const _ReportItemInfo& item, std::optional<int> option) {
    if (IReportSink* sink = CurrentReportSink()) {
        sink->Item(item, option);
    }
}

std::string RateLine(const std::string& text, float count, float items) {
    // The quotient is taken in single precision, as the counters are.
    const float rate = count / items * 100.0f;
    char numbers[128];
    std::snprintf(numbers, sizeof numbers, "%.0f / %.0f = %.4f%%", static_cast<double>(count),
                  static_cast<double>(items), static_cast<double>(rate));
    return text + numbers;
}

} // namespace

// The previous thread bindings are kept in the members so the destructor can put them back when
// scopes nest.
ReportScope::ReportScope(IReportSink* sink, ConvertStatistics& statistics)
    : m_prevSink(t_sink), m_prevStatistics(t_statistics) {
    t_sink = sink;
    t_statistics = &statistics;
}

ReportScope::~ReportScope() {
    t_sink = m_prevSink;
    t_statistics = m_prevStatistics;
}

IReportSink* CurrentReportSink() {
    return t_sink;
}

ConvertStatistics& CurrentStatistics() {
    // Falls back to this thread's own statistics when no ReportScope is active, so adders never
    // touch a null pointer.
    return t_statistics ? *t_statistics : t_ownStatistics;
}

void AddReportInfo(int parentTypeID, int id, int screenId, std::string_view partName,
                   std::string_view caption, std::optional<int> option) {
    Deliver(MakeItem(kCapInfo, kErrorTypeInfo, parentTypeID, id, screenId, partName, caption), option);
}

void AddReportAlarm(int parentTypeID, int id, int screenId, std::string_view partName,
                    std::string_view caption, std::optional<int> option) {
    Deliver(MakeItem(kCapWarning, kErrorTypeWarning, parentTypeID, id, screenId, partName, caption), option);
    ConvertStatistics& stats = CurrentStatistics();
    stats.warningFlag = 1;
    stats.findingFlag = 1;
}

void AddReportError(int parentTypeID, int id, int screenId, std::optional<int> option,
                    std::string_view partName, std::string_view caption) {
    Deliver(MakeItem(kCapError, kErrorTypeError, parentTypeID, id, screenId, partName, caption), option);
    ConvertStatistics& stats = CurrentStatistics();
    stats.errorFlag = 1;
    stats.findingFlag = 1;
}

void CountConvertedItem() {
    ConvertStatistics& stats = CurrentStatistics();
    // After AddReportAlarm and AddReportError on one item, errorCount and flaggedCount grow by one
    // and warningCount stays.
    if (stats.errorFlag) {
        stats.errorCount += 1.0f;
    } else if (stats.warningFlag) {
        stats.warningCount += 1.0f;
    }
    if (stats.findingFlag) {
        stats.flaggedCount += 1.0f;
    }
    stats.warningFlag = 0;
    stats.errorFlag = 0;
    stats.findingFlag = 0;
    // itemCount starts at 1, so the first counted item makes it 2.
    stats.itemCount += 1.0f;
}

RateTexts FormatRateText(const ConvertStatistics& statistics) {
    const float items = statistics.itemCount;
    return {RateLine(LangText("STR_1060"), statistics.warningCount, items),
            RateLine(LangText("STR_1061"), statistics.errorCount, items),
            RateLine(LangText("STR_1062"), statistics.flaggedCount, items)};
}

void FormatRateText(std::string& warning, std::string& error, std::string& flagged) {
    // On a thread without a bound scope these are the rates of that thread's own statistics.
    RateTexts texts = FormatRateText(CurrentStatistics());
    warning = std::move(texts.warning);
    error = std::move(texts.error);
    flagged = std::move(texts.flagged);
}

void PostProgress(int percent) {
    if (IReportSink* sink = CurrentReportSink()) {
        sink->Progress(percent);
    }
}

bool ConversionStopRequested() {
    const IReportSink* sink = CurrentReportSink();
    // Without a bound sink the conversion is never asked to stop.
    return sink != nullptr && sink->StopRequested();
}
