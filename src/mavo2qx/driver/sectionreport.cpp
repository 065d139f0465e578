/*
 * Translates the section levels 1 to 3 into the report's parent and level codes. Each item is then
 * forwarded to the report-item functions with screen number -1.
 */
#include "driver/sectionreport.h"

#include "foundation/reportitem.h"

#include <utility>

namespace {

// The parent and the level code of an item at `level`; anything but 2 and 3 is the top level.
std::pair<int, int> LevelCodes(int level) {
    // For example, level 2 gives parent kReportLevel1 and code kReportLevel2. Levels 0, 1 or 7 all
    // fall to the top level.
    switch (level) {
    case 2:
        return {kReportLevel1, kReportLevel2};
    case 3:
        return {kReportLevel2, kReportLevel3};
    default:
        return {kReportRootLevel, kReportLevel1};
    }
}

} // namespace

void AddSectionInfo(int level, std::string_view partName, std::string_view caption,
                    std::optional<int> option) {
    const auto [parent, id] = LevelCodes(level);
    AddReportInfo(parent, id, -1, partName, caption, option);
}

void AddSectionWarning(int level, std::string_view partName, std::string_view caption) {
    const auto [parent, id] = LevelCodes(level);
    AddReportAlarm(parent, id, -1, partName, caption);
}

void AddSectionError(int level, std::string_view partName, std::string_view caption,
                     std::optional<int> option) {
    const auto [parent, id] = LevelCodes(level);
    // AddReportError takes the option before the part name, unlike AddReportInfo.
    AddReportError(parent, id, -1, option, partName, caption);
}
