// Disc record graphs, live and from history: their channels and chart settings in the target's ranges, a
// live graph linked to the live trend that its disc record became, and the findings about the open mode,
// which the target does not have.
#include "driver/converprj.h"
#include "parts/partvalue.h"

#include <string>
#include <vector>

namespace {

// A count limited to 1 .. `high`: 0 or less gives "1", above `high` gives `high`, anything else stays as
// written.
void LimitCount(AttrMap& general, std::string_view name, int high) {
    const auto it = general.find(name);
    if (it == general.end())
        return;
    const int value = TextToInt(it->second);
    if (value <= 0)
        it->second = "1";
    else if (value > high)
        it->second = std::to_string(high);
}

// The history span of the source (0 day, 1 week, 2 month) as the target's "count/unit".
std::string HistorySpan(int span) {
    switch (span) {
    case 0:
        return "1/0";
    case 1:
        return "1/1";
    case 2:
        return "7/2";
    default:
        return "1/2";
    }
}

} // namespace

void CConverPrj::ConverDiscRecord(NodeMap& nodes, int history) {
    std::vector<std::string> unused;
    for (auto& [name, channel] : nodes) {
        if (name.find("Channel") == std::string::npos)
            continue;
        if (const auto lineType = channel.find("LineType"); lineType != channel.end()) {
            const int value = TextToInt(lineType->second);
            if (value < 0 || value > 3)
                lineType->second = "0";
        }
        // Only a channel that says it is off goes; one that does not say is kept.
        if (const auto use = channel.find("Use"); use != channel.end() && TextToInt(use->second) == 0)
            unused.push_back(name);
    }
    for (const std::string& name : unused)
        nodes.erase(name);

    AttrMap* general = FindNode(nodes, "General");
    if (general == nullptr)
        return;
    LimitCount(*general, "MeridianNum", 10);
    if (const auto it = general->find("LatitudeNum"); it != general->end())
        it->second = TextToInt(it->second) > 0 ? "12" : "6";
    LimitCount(*general, "InnerCirclePercent", 100);
    if (history != 0)
        if (const auto it = general->find("TimeSpan"); it != general->end())
            it->second = HistorySpan(TextToInt(it->second));

    const auto logId = general->find("LogID");
    const auto trendTime = general->find("TrendTime");
    if (history == 0 && logId != general->end() && trendTime != general->end()) {
        // Disc record n became live trend LiveTrendCount + n. A graph whose disc record was not converted
        // shows no trend rather than another record's, and is reported.
        const int n = TextToInt(logId->second);
        if (const auto record = DiscRecordMap.find(n); record != DiscRecordMap.end()) {
            trendTime->second = std::to_string(record->second);
            logId->second = std::to_string(ClampToInt(static_cast<long long>(LiveTrendCount) + n));
        } else {
            trendTime->second = "0";
            logId->second = "-1";
            AddPartError("STR_4722");
        }
    }

    if (const auto it = general->find("OpenModeStartAddr"); it != general->end()) {
        if (history != 0) {
            if (it->second.empty())
                AddPartError("STR_4705");
            else
                AddPartWarning("STR_4721");
            AddPartError("STR_4707");
        } else if (!it->second.empty()) {
            AddPartWarning("STR_4569");
        }
    }
}
