#include "panel_models.h"

#include "output.h"

#include <map>
#include <pugixml.hpp>

namespace qxtemplate {

std::vector<PanelSize> ReadPanelSizes(const std::filesystem::path& modelTable) {
    std::map<std::pair<int, int>, PanelSize> sizes;
    if (std::filesystem::exists(modelTable)) {
        pugi::xml_document doc;
        LoadXml(doc, modelTable);
        for (pugi::xpath_node row : doc.select_nodes("/Hmi/HmiType")) {
            PanelSize size;
            size.width = row.node().attribute("Width").as_int();
            size.height = row.node().attribute("Height").as_int();
            size.model = row.node().attribute("QX").value();
            size.modelIndex = row.node().attribute("HmiIndex").as_int();
            if (size.width > 0 && size.height > 0) {
                sizes.emplace(std::make_pair(size.width, size.height),
                              size); // the first row of a size names it
            }
        }
    }
    // The panel that every source of an unknown model is converted to.
    sizes.emplace(std::make_pair(800, 480), PanelSize{800, 480, "QX4090", 40});
    std::vector<PanelSize> out;
    for (auto& [key, size] : sizes) {
        out.push_back(size);
    }
    return out;
}

} // namespace qxtemplate
