// The screen list of the target project file: one entry per converted screen, ahead of the template's own.
#include "driver/converprj.h"
#include "driver/sectioncopy.h"
#include "foundation/numtext.h"

#include <cmath>
#include <limits>

namespace {

// A geometry value times a scale factor, truncated toward zero and held within the int range.
long long Scaled(int value, float factor) {
    const double product = std::trunc(static_cast<double>(static_cast<float>(value) * factor));
    if (!(product == product))
        return 0;
    return static_cast<long long>(std::clamp(product, static_cast<double>(std::numeric_limits<int>::min()),
                                             static_cast<double>(std::numeric_limits<int>::max())));
}

} // namespace

int CConverPrj::ConverScreenSet() {
    pugi::xml_node target = DstPrjDoc.document_element().child("ScreenSet");
    if (!target)
        return -1;
    const pugi::xpath_node_set sources = SrcPrjDoc.select_nodes("/project/ScreenSet/ScreenInfo");
    if (sources.empty())
        return -2;

    pugi::xml_node previous;
    bool first = true;
    for (const pugi::xpath_node& hit : sources) {
        const pugi::xml_node source = hit.node();
        const int screenNo = source.attribute("ScrnNo").as_int(0);
        if ((screenNo >= 1000 && screenNo <= 1013) || (screenNo >= 5000 && screenNo <= 5999))
            continue;
        // The converted screens keep the source order ahead of the template's entries; a template without
        // entries gets them all the same.
        pugi::xml_node entry;
        if (previous)
            entry = target.insert_child_after("ScreenInfo", previous);
        else if (target.first_child())
            entry = target.insert_child_before("ScreenInfo", target.first_child());
        else
            entry = target.append_child("ScreenInfo");
        previous = entry;

        entry.append_attribute("ScrnNo") = screenNo;
        AppendAttrCopy(source, entry, "ScrnName");
        entry.append_attribute("Child") = source.attribute("Child").as_int(0);
        entry.append_attribute("Height") = Scaled(source.attribute("Height").as_int(0), YScale);
        entry.append_attribute("Width") = Scaled(source.attribute("Width").as_int(0), XScale);
        for (const char* name : {"Filled", "BkColor", "FnColor", "Pattern"})
            AppendAttrCopy(source, entry, name);
        const int bmpIndex = source.attribute("BmpIndex").as_int(0);
        entry.append_attribute("BmpIndex") =
            bmpIndex == -1 ? -1 : ClampToInt(static_cast<long long>(bmpIndex) + 100);
        AppendAttrCopy(source, entry, "ScrnFile");
        entry.append_attribute("Opened") = first ? 1 : 0;
        entry.append_attribute("bInscreen") = 0;
        entry.append_attribute("IsModeScr") = 0;
        const int background = source.attribute("ScreenBgFunc").as_int(0);
        if (background != 0 && background != -1) {
            AppendAttrCopy(source, entry, "ScreenBgFunc");
            AppendAttrCopy(source, entry, "BgScreenNo");
        } else {
            entry.append_attribute("ScreenBgFunc") = -1;
            entry.append_attribute("BgScreenNo") = -1;
        }
        first = false;
    }
    return 0;
}
