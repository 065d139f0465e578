/*
 * Copies the template source's project document, points its HmiSet at the target panel and
 * orientation, and appends one ScreenInfo entry per keyboard screen. The result is serialised
 * through SaveXml. The source document is shared by every variant, so it is never modified.
 */
#include "project_file.h"

#include <stdexcept>

namespace qxtemplate {

Bytes BuildProjectFile(const pugi::xml_document& source, const PanelSize& panel, bool rotated,
                       const std::vector<KeyboardScreen>& screens) {
    pugi::xml_document doc;
    // Works on a deep copy, because the same source document is reused for every variant.
    doc.reset(source);
    pugi::xml_node project = doc.child("project");
    pugi::xml_node hmi = project.child("HmiSet");
    pugi::xml_node screenSet = project.child("ScreenSet");
    if (!hmi || !screenSet) {
        throw std::runtime_error("the template project file lacks HmiSet or ScreenSet");
    }
    // These lines only update attributes the template's HmiSet already has; pugixml ignores an
    // assignment to a missing attribute.
    hmi.attribute("Type") = panel.model.c_str();
    hmi.attribute("HmiTypeIndex") = panel.modelIndex;
    hmi.attribute("Width") = panel.width;
    hmi.attribute("Height") = panel.height;
    // A rotated variant records 90 degrees; the keyboard screens were already laid out with width
    // and height swapped.
    hmi.attribute("RotateAngle") = rotated ? 90 : 0;

    for (const KeyboardScreen& screen : screens) {
        // The attributes of a screen entry, in the order the conversion writes its own screens.
        pugi::xml_node info = screenSet.append_child("ScreenInfo");
        info.append_attribute("ScrnNo") = screen.number;
        info.append_attribute("ScrnName") = screen.name.c_str();
        info.append_attribute("Child") = 1;
        info.append_attribute("Height") = screen.height;
        info.append_attribute("Width") = screen.width;
        info.append_attribute("Filled") = 1;
        info.append_attribute("BkColor") = "0xc8c8c8 0";
        info.append_attribute("FnColor") = "0x0 0";
        info.append_attribute("Pattern") = 0;
        info.append_attribute("BmpIndex") = -1;
        info.append_attribute("ScrnFile") = screen.file.c_str();
        info.append_attribute("Opened") = 0;
        info.append_attribute("bInscreen") = 0;
        info.append_attribute("IsModeScr") = 1;
        info.append_attribute("ScreenBgFunc") = -1;
        info.append_attribute("BgScreenNo") = -1;
    }
    return SaveXml(doc);
}

} // namespace qxtemplate
