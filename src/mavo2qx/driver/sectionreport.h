// Report items of the project sections: they concern the whole project, so they carry the screen number -1,
// and they stand at one of the three levels of the report (1 below the root, 2 below a level-1 item, 3 below
// a level-2 item).
#pragma once

#include <optional>
#include <string_view>

void AddSectionInfo(int level, std::string_view partName, std::string_view caption,
                    std::optional<int> option = std::nullopt);
void AddSectionWarning(int level, std::string_view partName, std::string_view caption);
void AddSectionError(int level, std::string_view partName, std::string_view caption,
                     std::optional<int> option = std::nullopt);
