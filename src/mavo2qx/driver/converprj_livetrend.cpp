// Live and XY trends: the source sections TrendSet and XYSet become LiveTrendSet and HisXYTrendSet of
// ReportRecord.xml. The disc records read and write their live trends with the same pieces.
#include "driver/converprj.h"
#include "driver/recordset.h"
#include "foundation/format.h"
#include "foundation/language.h"
#include "foundation/log.h"
#include "foundation/numtext.h"
#include "foundation/xmlload.h"

#include <algorithm>

namespace {

// Live trend rules: a trigger-clear flag is warned at level 2, and the trigger and curve errors
// share one text id.
constexpr TrendReading kLiveTrends{.part = "TrendError",
                                   .elementItemId = "STR_3508",
                                   .triggerErrorId = "STR_3507",
                                   .curveErrorId = "STR_3507",
                                   .trigClrLevel = 2,
                                   .maxCurvesId = "STR_3512"};
// XY trends are read with the same steps, filed under their own part and with the trigger-clear
// warning one level deeper.
constexpr TrendReading kXYTrends{.part = "XYLogError",
                                 .elementItemId = "STR_3514",
                                 .triggerErrorId = "STR_3513",
                                 .curveErrorId = "STR_3513",
                                 .trigClrLevel = 3,
                                 .maxCurvesId = "STR_3512"};

// The address of curve i: its own attribute, or the base address continued by i - 1 registers. A base
// that does not split stays whole, station included, so that its report item names it as written.
std::string CurveAddress(const CConverPrj& conv, pugi::xml_node source, bool continuous, int i) {
    // Separate curves each name their own attribute: WordAddr1, WordAddr2 and so on.
    if (!continuous)
        return source.attribute(FormatWString("WordAddr%d", i).c_str()).value();
    const std::string base = source.attribute("WordAddr").value();
    std::string rest = base;
    std::string prefix;
    std::string number;
    if (!conv.AddrConver.SplitStationAddr(rest, prefix, number))
        return base;
    // Example: a base that splits into a prefix and the number 100 gives prefix plus 100 for curve
    // 1 and prefix plus 102 for curve 3.
    return prefix + std::to_string(static_cast<long long>(TextToInt(number)) + i - 1);
}

} // namespace

_TrendInfo ReadTrendRecord(CConverPrj& conv, pugi::xml_node source, const TrendReading& how, int id) {
    _TrendInfo trend;
    // Timer and Trigger are taken as read; the disc records rescale Timer afterwards.
    trend.ID = id;
    trend.Name = FormatWString("Trend%d", id);
    trend.Timer = IntAttr(source, "Timer");
    trend.Trigger = IntAttr(source, "Trigger");
    AddRecordSetInfo(2, how.part, LangText(how.elementItemId) + trend.Name);

    int code = 0;
    std::string text;
    // The trigger is converted with 0 as the second argument and each curve below with 1; a
    // nonzero code files the returned text as an error.
    trend.TriggAddr = conv.ConverRecordSetAddr(source.attribute("TriggAddr").value(), 0, code, text,
                                               LangText(how.triggerErrorId));
    if (code != 0)
        AddRecordSetError(2, how.part, text);
    if (IntAttr(source, "IsTrigClr") != 0)
        AddRecordSetWarning(how.trigClrLevel, how.part, LangText("STR_3509"));

    const bool continuous = IntAttr(source, "IsContinue") != 0;
    const int stCount = IntAttr(source, "stCount");
    int limit = stCount;
    // Curves that are not continuous always add a level-3 error, and their number comes from the
    // rules, not from stCount.
    if (!continuous) {
        AddRecordSetError(3, how.part, LangText("STR_3511"));
        limit = how.separateCurves;
    }
    // Example for a continuous trend with stCount 10 and maxCurves 256: MaxCurve is 10.
    if (!continuous && how.separateTakesMaxCurves)
        trend.MaxCurve = how.maxCurves;
    else
        trend.MaxCurve = std::min(stCount, how.maxCurves);
    trend.MaxRecord = IntAttr(source, "Count");

    const int format = CConverPrj::GetDataFormatCode(IntAttr(source, "DataFormat"));
    const std::string digits = NormaliseDigitCount(source.attribute("DigitCount").value());
    // At least one curve is always built, even when limit is 0 or below. The loop ends once i
    // reaches limit, or with a warning when the next number would pass maxCurves: stCount 300 with
    // maxCurves 256 gives curves 1 to 256 and one warning.
    for (int i = 1;;) {
        _TrendCurveInfo curve;
        curve.CurveNo = i;
        curve.Addr = conv.ConverRecordSetAddr(CurveAddress(conv, source, continuous, i), 1, code, text,
                                              LangText(how.curveErrorId));
        if (code != 0)
            AddRecordSetError(3, how.part, text);
        curve.DataFormat = format;
        curve.CurveName = FormatWString("Curve%d", i);
        curve.DigitCount = digits;
        trend.Curves.push_back(std::move(curve));
        if (limit <= i)
            break;
        if (++i > how.maxCurves) {
            AddRecordSetWarning(3, how.part, LangText(how.maxCurvesId));
            break;
        }
    }
    // CurveCount counts the curves actually built, which may differ from stCount but is never 0.
    trend.CurveCount = static_cast<int>(trend.Curves.size());
    return trend;
}

void AppendTrendElement(pugi::xml_node set, const char* element, const char* addrAttr,
                        const _TrendInfo& trend, std::string_view label) {
    pugi::xml_node node = set.append_child(element);
    // Attributes are written in this order for live, disc and XY trends alike; only the name of
    // the curve address attribute differs.
    node.append_attribute("ID") = trend.ID;
    node.append_attribute("Name") = trend.Name.c_str();
    node.append_attribute("Timer") = trend.Timer;
    node.append_attribute("Trigger") = trend.Trigger;
    node.append_attribute("TriggAddr") = trend.TriggAddr.c_str();
    node.append_attribute("MaxCurve") = trend.MaxCurve;
    node.append_attribute("MaxRecord") = trend.MaxRecord;
    for (const _TrendCurveInfo& curve : trend.Curves) {
        // The label text is a format of the curve number for XY trends too: appending the number to it
        // would read "Curve %d1".
        const std::string curveLabel = FormatWString(label, curve.CurveNo);
        pugi::xml_node element = node.append_child("Curve");
        // CurveID holds EightLangText of the formatted label and the CurveN name.
        element.append_attribute("CurveID") = EightLangText(curveLabel, curve.CurveName).c_str();
        element.append_attribute(addrAttr) = curve.Addr.c_str();
        element.append_attribute("DataFormat") = curve.DataFormat;
        element.append_attribute("DigitCount") = curve.DigitCount.c_str();
    }
}

void CConverPrj::ReadTrend(std::vector<_TrendInfo>& trends) {
    // Reset before counting, so that afterwards LiveTrendCount equals the number of live trends,
    // which ReadDiscSet continues from.
    LiveTrendCount = 0;
    const pugi::xpath_node_set found = RecordSetDoc.select_nodes("/project/TrendSet/Trend");
    if (!found.empty())
        AddRecordSetInfo(1, kLiveTrends.part, LangText("STR_3507"));
    for (const pugi::xpath_node& hit : found)
        trends.push_back(ReadTrendRecord(*this, hit.node(), kLiveTrends, ++LiveTrendCount));
}

void CConverPrj::ReadXYTrend(std::vector<_TrendInfo>& trends) {
    const pugi::xpath_node_set found = RecordSetDoc.select_nodes("/project/XYSet/XY");
    if (!found.empty()) {
        AddRecordSetInfo(1, kXYTrends.part, LangText("STR_3513"));
        // Whenever XY trends exist, one level-2 error is filed besides the heading.
        AddRecordSetError(2, kXYTrends.part, LangText("STR_3531"));
    }
    // XY ids count from 1 on their own, apart from LiveTrendCount.
    int id = 0;
    for (const pugi::xpath_node& hit : found)
        trends.push_back(ReadTrendRecord(*this, hit.node(), kXYTrends, ++id));
}

int CConverPrj::ConverTrend(std::string srcProjectFile) {
    const std::string label = LangText("STR_3532");
    std::vector<_TrendInfo> trends;
    const RecordSetFailureTexts texts{kLiveTrends.part, "STR_3507", "未加载到Mavo的ReportRecord.xml",
                                      "未加载到QX的ReportRecord.xml", "转化趋势图保存失败"};
    // AppendRecordSet is handed the source's load result, a reader that fills trends and a writer
    // that builds the LiveTrendSet section from them.
    return AppendRecordSet(
        OpenRecordSetSource(srcProjectFile), srcProjectFile, TargetDir, texts, [&] { ReadTrend(trends); },
        [&](pugi::xml_node project) {
            pugi::xml_node set = FreshRecordSetSection(project, "LiveTrendSet");
            for (const _TrendInfo& trend : trends)
                AppendTrendElement(set, "LiveTrend", "WordAddr", trend, label);
        });
}

int CConverPrj::ConverXYTrend(std::string srcProjectFile) {
    const std::string label = LangText("STR_3532");
    std::vector<_TrendInfo> trends;
    const RecordSetFailureTexts texts{kXYTrends.part, "STR_3513", "未加载到Mavo的ReportRecord.xml失败",
                                      "未加载到QX的ReportRecord.xml失败", "转化XY趋势图保存失败"};
    return AppendRecordSet(
        OpenRecordSetSource(srcProjectFile), srcProjectFile, TargetDir, texts, [&] { ReadXYTrend(trends); },
        [&](pugi::xml_node project) {
            pugi::xml_node set = FreshRecordSetSection(project, "HisXYTrendSet");
            for (_TrendInfo& trend : trends) {
                // The target keeps at most 800 records of an XY trend.
                trend.MaxRecord = std::clamp(trend.MaxRecord, 1, 800);
                AppendTrendElement(set, "HisXYTrend", "XAddr", trend, label);
            }
        });
}
