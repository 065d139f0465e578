// The panel sizes that templates are made for: every size of the panel model table (ConHmiType.xml) and the
// 800 x 480 panel that sources of unknown models are converted to, each with the first target model of that
// size (its name and index go into the template's project file until the conversion sets the real ones).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qxtemplate {

struct PanelSize {
    int width = 0;
    int height = 0;
    std::string model;
    int modelIndex = 0;
};

// Sizes in ascending order, each once. A missing table gives the 800 x 480 panel alone; a table that does not
// parse throws std::runtime_error. Rows without a positive width and height are left out.
std::vector<PanelSize> ReadPanelSizes(const std::filesystem::path& modelTable);

} // namespace qxtemplate
