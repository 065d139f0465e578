// Trend and XY graph parts: value ranges become range texts, line types are renumbered, the trend id counts
// from one and the channels in use draw with a line width of one.
#include "driver/converprj.h"
#include "foundation/format.h"
#include "parts/partvalue.h"
#include "parts/rangetext.h"

#include <string_view>

namespace {

// A range of whole numbers with ten integer digits and no decimals, of the given display type.
std::string TrendRange(int displayType, const _FloatLimits& limits) {
    return FormatRangeText(displayType, 10, 0, TruncateLimit(limits.Low), TruncateLimit(limits.High));
}

} // namespace

std::string CConverPrj::ConverLineTypeValue(std::string_view value) {
    // Source line types 0 to 11 in the target's four: solid, dash, dot, dash-dot.
    static constexpr int kTargetLineTypes[] = {1, 2, 3, 4, 4, 1, 3, 3, 4, 4, 1, 1};
    const int type = TextToInt(value);
    const int target = type >= 0 && type <= 11 ? kTargetLineTypes[type] : type;
    return FormatWString("%d", target);
}

void CConverPrj::ConverTrendAttrValue(const std::string& attr, std::string& value) {
    if (attr == "DataLimit") {
        const _FloatLimits limits = ReadFloatLimits(value);
        if (limits.Bad)
            AddPartError("STR_9128");
        value = TrendRange(205, limits);
    } else if (attr == "LineType") {
        value = ConverLineTypeValue(value);
    } else {
        ConverAttrValue(attr, value);
    }
}

void CConverPrj::ConverXYAttrValue(const std::string& attr, std::string& value) {
    if (attr == "XLimit" || attr == "YLimit") {
        const _FloatLimits limits = ReadFloatLimits(value);
        if (limits.Bad)
            AddPartError("STR_9128");
        value = TrendRange(204, limits);
    } else if (attr == "LineType") {
        value = ConverLineTypeValue(value);
    } else {
        ConverAttrValue(attr, value);
    }
}

void CConverPrj::ConverTrendChannels(NodeMap& nodes) {
    if (FindNode(nodes, "General") == nullptr)
        return;
    if (std::string* trendId = FindAttr(nodes, "General", "TrendID"))
        *trendId = FormatWString("%d", ClampToInt(static_cast<long long>(TextToInt(*trendId)) + 1));
    for (auto& [name, attrs] : nodes) {
        if (!std::string_view(name).starts_with("Channel"))
            continue;
        const auto use = attrs.find(std::string_view("Use"));
        const auto width = attrs.find(std::string_view("LineWidth"));
        if (use != attrs.end() && TextToInt(use->second) != 0 && width != attrs.end())
            width->second = "1";
    }
}
