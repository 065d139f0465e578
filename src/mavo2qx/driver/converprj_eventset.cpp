// The last record sets: disc records become further live trends of ReportRecord.xml; the event settings, the
// extra multi-link settings and the web-server alarms have no counterpart and are only reported.
#include "driver/converprj.h"
#include "driver/recordset.h"
#include "driver/sectionreport.h"
#include "foundation/language.h"
#include "foundation/log.h"
#include "foundation/numtext.h"
#include "foundation/systemreason.h"
#include "foundation/xmlload.h"

#include <algorithm>
#include <cstdint>

namespace {

// Report part under which every disc item is filed; ReadDiscSet and ConverDiscSet share it through
// kDiscRecords and the failure texts.
constexpr std::string_view kDiscPart = "TrendError";
// The source sets no limit on the curves of a disc record; a converted trend takes this many at most.
constexpr int kMaxDiscCurves = 256;
// Upper bound of a scaled disc timer: DiscCycle clamps timer times factor to it, so a timer of 20
// on the default cycle gives 60000 and is written as 36000.
constexpr int kMaxDiscTimer = 36000;

// Reading rules of a disc record for ReadTrendRecord: a record whose curves are not continuous
// gets four curves, and with separateTakesMaxCurves false its MaxCurve stays the smaller of
// stCount and 256, as for a continuous one.
constexpr TrendReading kDiscRecords{.part = kDiscPart,
                                    .elementItemId = "STR_3534",
                                    .triggerErrorId = "STR_3507",
                                    .curveErrorId = "STR_3533",
                                    .trigClrLevel = 2,
                                    .separateCurves = 4,
                                    .maxCurves = kMaxDiscCurves,
                                    .maxCurvesId = "STR_9302",
                                    .separateTakesMaxCurves = false};

// The trend time in seconds of a disc record's cycle, and its timer scaled to that cycle.
int DiscCycle(int circleTime, int& timer) {
    int64_t factor = 3000;
    int seconds = 86400;
    // Cycle 1 returns 60 and leaves the timer untouched; cycle 2 multiplies it by 10 and gives
    // 3600; cycle 3 multiplies by 600 and every other value by 3000, both with 86400. Example:
    // cycle 2 with timer 5 gives timer 50 and 3600 seconds.
    switch (circleTime) {
    case 1:
        return 60;
    case 2:
        factor = 10;
        seconds = 3600;
        break;
    case 3:
        factor = 600;
        break;
    default:
        break;
    }
    // The product is taken in 64 bits, so a large timer is capped at kMaxDiscTimer before it can
    // wrap.
    timer = ClampToInt(std::min<int64_t>(timer * factor, kMaxDiscTimer));
    return seconds;
}

// The common form of the three sets that are only reported: 0, or -1 when the source does not load.
int ReportUnsupported(std::string_view sourceFailure, pugi::xml_node doc, bool (*used)(pugi::xml_node),
                      std::string_view strId, std::string_view part) {
    // A failed load returns -1 before the usage check runs, with a warning in the log and no
    // report item.
    if (!sourceFailure.empty()) {
        MAVO_LOG_WARN("加载数据记录区文件失败: " << sourceFailure);
        return -1;
    }
    // A used set is reported as one level-1 warning however many entries it holds; an unused set
    // adds nothing and still returns 0.
    if (used(doc))
        AddRecordSetWarning(1, part, LangText(strId));
    return 0;
}

} // namespace

int CConverPrj::ConverEventSet(std::string srcProjectFile) {
    const std::string failure = OpenRecordSetSource(srcProjectFile);
    return ReportUnsupported(
        failure, RecordSetDoc,
        [](pugi::xml_node doc) {
            // Counted as used only when the event total reads as a nonzero number.
            return TextToInt(doc.select_node("/project/EventSet/@TotalEventNo").attribute().value()) != 0;
        },
        "STR_3527", "EventSet");
}

int CConverPrj::ConverMultiLink(std::string srcProjectFile) {
    const std::string failure = OpenRecordSetSource(srcProjectFile);
    return ReportUnsupported(
        failure, RecordSetDoc,
        [](pugi::xml_node doc) { return static_cast<bool>(doc.select_node("/project/MultiLink/Extra")); },
        "STR_3529", "MultiLinkError");
}

int CConverPrj::ConverWebSet(std::string srcProjectFile) {
    const std::string failure = OpenRecordSetSource(srcProjectFile);
    return ReportUnsupported(
        failure, RecordSetDoc,
        [](pugi::xml_node doc) { return static_cast<bool>(doc.select_node("/project/WebSet/Alarm")); },
        "STR_3528", "WebserverError");
}

void CConverPrj::ReadDiscSet(std::vector<_TrendInfo>& trends) {
    const pugi::xpath_node_set found = RecordSetDoc.select_nodes("/project/DiscSet/Disc");
    // The part's heading item goes in only when at least one disc record exists.
    if (!found.empty())
        AddRecordSetInfo(1, kDiscPart, LangText("STR_3533"));
    int n = 0;
    for (const pugi::xpath_node& hit : found) {
        ++n;
        // Disc ids continue after LiveTrendCount, which ReadTrend sets to the number of live
        // trends it read: with 3 live trends the first disc becomes Trend4.
        _TrendInfo trend = ReadTrendRecord(*this, hit.node(), kDiscRecords, LiveTrendCount + n);
        // DiscRecordMap is keyed by the disc's ordinal from 1, not by its trend id, and holds the
        // cycle's seconds; DiscCycle also rescales the trend's timer in place.
        DiscRecordMap[n] = DiscCycle(TextToInt(hit.node().attribute("CircleTime").value()), trend.Timer);
        trends.push_back(std::move(trend));
    }
}

int CConverPrj::ConverDiscSet(std::string srcProjectFile) {
    const std::string label = LangText("STR_3532");
    const RecordSetFailureTexts texts{kDiscPart, "STR_3533", "未加载到Mavo的ReportRecord.xml",
                                      "加载QX的ReportRecord.xml", "转化圆盘记录图保存失败"};
    if (const std::string reason = OpenRecordSetSource(srcProjectFile); !reason.empty()) {
        MAVO_LOG_ERROR(texts.sourceNotLoaded << ": " << reason);
        ReportRecordSetNotRead(texts, srcProjectFile, reason);
        return -1;
    }
    // Cleared before reading so that entries of an earlier call never outlive it.
    DiscRecordMap.clear();
    std::vector<_TrendInfo> trends;
    ReadDiscSet(trends);
    // No disc records gives -2, and the target's ReportRecord.xml is not opened or saved.
    if (trends.empty())
        return -2;

    pugi::xml_document doc;
    const std::filesystem::path file = RecordSetPath(TargetDir);
    std::string failure;
    pugi::xml_node project = OpenRecordSetFile(doc, file, failure);
    if (!project) {
        MAVO_LOG_ERROR(texts.targetNotLoaded);
        ReportRecordSetNotRead(texts, TargetFileName(file), failure);
        return -3;
    }
    // Disc trends are appended after whatever live trends the section already holds rather than
    // replacing them.
    pugi::xml_node set = project.child("LiveTrendSet");
    if (!set)
        set = project.append_child("LiveTrendSet");
    for (const _TrendInfo& trend : trends)
        AppendTrendElement(set, "LiveTrend", "WordAddr", trend, label);
    if (const std::error_code saved = SaveRecordSetFile(doc, file)) {
        MAVO_LOG_ERROR(texts.saveFailed << ": " << saved.message());
        ReportRecordSetNotWritten(texts, TargetFileName(file), SystemReason(saved));
        return -4;
    }
    return 0;
}
