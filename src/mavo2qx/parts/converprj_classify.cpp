// Part classification: every source part type that the conversion knows has a target part type, the
// classify type written beside it in the screen file, and the rule map it starts from.
#include "driver/converprj.h"

#include <string_view>
#include <unordered_map>

namespace {

// Both views refer to string literals, so entries stay valid for the program's lifetime.
struct Classification {
    std::string_view TargetType;
    std::string_view ClassifyType;
};

// Built once, on the first call, as a function-local static; later calls return the same map.
const std::unordered_map<std::string_view, Classification>& ClassificationTable() {
    // Keys are source types. Several source types share a target: AlarmBar and BroadcastBar both
    // become RunBar, and DirShow becomes InShow.
    static const std::unordered_map<std::string_view, Classification> table = {
        {"BitSwitch", {"BitSwitch", "Switch"}},
        {"IndicatorLamp", {"IndicatorLamp", "Switch"}},
        {"WordSwitch", {"WordSwitch", "Switch"}},
        {"WordShow", {"WordShow", "Switch"}},
        {"FunctionSwitch", {"FunctionSwitch", "Switch"}},
        {"Numeric", {"Numeric", "InputAndShow"}},
        {"String", {"String", "InputAndShow"}},
        {"DateDisplay", {"DateDisplay", "Time"}},
        {"TimeDisplay", {"TimeDisplay", "Time"}},
        {"keystoke", {"keystoke", "Switch"}},
        {"MeterGraph", {"MeterGraph", "Instrument"}},
        {"ClockGraph", {"Clock", "Instrument"}},
        {"BarGraph", {"Bar", "Instrument"}},
        {"AlarmBar", {"RunBar", "Instrument"}},
        {"BroadcastBar", {"RunBar", "Instrument"}},
        {"Text", {"Text", "OtherClassType"}},
        {"AlLogDisp", {"AlLogDisp", "TableAndCurve"}},
        {"LogDisp", {"LogDisp", "TableAndCurve"}},
        {"InShow", {"InShow", "Pic"}},
        {"DirShow", {"InShow", "Pic"}},
        {"ListFile", {"FileList", "TableAndCurve"}},
        {"HisTrend", {"HisTrend", "TableAndCurve"}},
        {"TrendGraph", {"LiveTrend", "TableAndCurve"}},
        {"XYGraph", {"XYGraph", "TableAndCurve"}},
        {"RtXYGraph", {"HistoryXYPart", "TableAndCurve"}},
        {"DownList", {"DownList", "Pic"}},
        {"Bitmap", {"Bitmap", "Pic"}},
        {"CmpFuncFunc", {"CmpFuncFunc", "Switch"}},
        {"RotatePic", {"RotatePic", "Pic"}},
        {"PrintRect", {"PrintRect", "Pic"}},
        {"Custom", {"Custom_Part", "CustomType"}},
        {"Grid", {"Grid", "OtherClassType"}},
        {"Line", {"Line", "OtherClassType"}},
        {"Circle", {"Circle", "OtherClassType"}},
        {"Rect", {"Rect", "OtherClassType"}},
        {"PolyLine", {"PolyLine", "OtherClassType"}},
        {"LineScale", {"LineScale", "OtherClassType"}},
        {"ArcScale", {"ArcScale", "OtherClassType"}},
        {"Polygon", {"Polygon", "OtherClassType"}},
        {"Arc", {"Arc", "OtherClassType"}},
        {"AlarmTable", {"AlarmTable", "TableAndCurve"}},
        {"AlarmHistory", {"AlarmHistory", "TableAndCurve"}},
        {"RecipeTrans", {"RecipeTrans", "Switch"}},
        {"RecipeDisp", {"RecipeDisp", "TableAndCurve"}},
        {"HisDiscRecordGraph", {"HisDiscRecordGraph", "TableAndCurve"}},
        {"DiscRecordGraph", {"DiscRecordGraph", "TableAndCurve"}},
    };
    return table;
}

} // namespace

// An unknown source type keeps its name as the target type, gets an empty classify type and no
// nodes, and still returns 0. A known type copies the rule nodes of its target type. For example,
// TrendGraph takes LiveTrend's rules.
int CConverPrj::ClassifyPartType(const std::string& srcPartType, _qxPartInfo& part) {
    const auto& table = ClassificationTable();
    const auto it = table.find(srcPartType);
    if (it == table.end()) {
        part.PartType = srcPartType;
        part.PartClassifyType.clear();
        part.Nodes.clear();
        return 0;
    }
    part.PartType = it->second.TargetType;
    part.PartClassifyType = it->second.ClassifyType;
    // Looked up by the target type, so source types sharing a target also share its starting
    // nodes.
    const auto rules = PartRules.find(part.PartType);
    // Assigned rather than built: a record that is refilled for the next part keeps the room of its texts.
    if (rules == PartRules.end())
        part.Nodes.clear();
    else
        part.Nodes = rules->second;
    return 0;
}
