// Operating parts: the function of a function switch and the screens it opens, the value rules of drop-down
// lists, and the hide settings of parts that can be hidden.
#include "driver/converprj.h"
#include "foundation/format.h"
#include "parts/partvalue.h"

#include <algorithm>
#include <string_view>

namespace {

// Copies a source attribute into the target attribute of the same name, when both exist.
void CopyWhenBoth(const MavoAttrMap& src, std::string_view srcAttr, AttrMap& dst, std::string_view dstAttr) {
    const auto from = src.find(srcAttr);
    const auto to = dst.find(dstAttr);
    if (from != src.end() && to != dst.end())
        to->second = from->second.str();
}

} // namespace

void CConverPrj::ConverFunctionSwitch(const MavoNodeMap& srcNodes, NodeMap& nodes) {
    const MavoAttrMap* src = FindNode(srcNodes, "General");
    AttrMap* dst = FindNode(nodes, "General");
    if (src == nullptr || dst == nullptr)
        return;
    const auto setFunction = [dst](const char* code) {
        if (const auto it = dst->find(std::string_view("FuncFunc")); it != dst->end())
            it->second = code;
    };

    // A screen jump to the common window has no counterpart; it is reported once, by the jump itself.
    bool windowReported = false;
    const int function = IntOf(*src, "FuncFunc");
    if (IntOf(*src, "ScrSwitch") == 1) {
        setFunction("3");
        const auto screen = src->find(std::string_view("ScreenNo"));
        if (screen == src->end())
            return;
        if (TextToInt(screen->second) == 1002) {
            AddPartError("STR_4522");
            windowReported = true;
        }
    } else {
        switch (function) {
        case 0:
            setFunction("0");
            break;
        case 1:
            setFunction("1");
            break;
        case 2:
            // A pop-up screen: the target opens the screen given as the second one, at the same position.
            setFunction("2");
            CopyWhenBoth(*src, "ScreenNo2", *dst, "ScreenNo");
            CopyWhenBoth(*src, "PointPos", *dst, "PointPos");
            if (IntOf(*src, "PopupScreenType") != 0)
                AddPartWarning("STR_4523");
            if (IntOf(*src, "PopupCloseWithParent") != 0)
                AddPartWarning("STR_4524");
            break;
        case 3:
            setFunction("5");
            AddPartError("STR_4525");
            break;
        case 4:
            setFunction("6");
            break;
        case 5:
            setFunction("9");
            break;
        case 6:
            setFunction("5");
            break;
        case 7:
            setFunction("7");
            AddPartError("STR_4700");
            break;
        case 8:
            setFunction("4");
            break;
        default:
            // File copies: the target writes paths with forward slashes.
            setFunction("10");
            for (std::string_view attr : {"FileSrcDir", "FileDstDir"}) {
                const auto from = src->find(attr);
                const auto to = dst->find(attr);
                if (from != src->end() && to != dst->end()) {
                    to->second = from->second.str();
                    std::replace(to->second.begin(), to->second.end(), '\\', '/');
                }
            }
            AddPartError("STR_4526");
            break;
        }
    }

    const auto screen = dst->find(std::string_view("ScreenNo"));
    if (screen == dst->end())
        return;
    // System screens of the source: four have a target counterpart under another number, the others none.
    const int number = TextToInt(screen->second);
    if (number == 1011) {
        screen->second = "1006";
    } else if (number == 1012) {
        screen->second = "1007";
    } else if (number == 1009) {
        screen->second = "1010";
    } else if (number == 1010) {
        screen->second = "1008";
    } else if (((number >= 1000 && number <= 1008) || number == 1013) && !windowReported) {
        screen->second = "-1";
        AddPartError("STR_4522");
    }
}

void CConverPrj::ConverDownListAttrValue(const std::string& attr, std::string& value) {
    if (attr == "Area") {
        // The source gives left, top and right; the list's closed height is thirty pixels.
        int area[3] = {0, 0, 0};
        ScanInts(value, area);
        value = FormatWString("%d %d %d %d", area[0], area[1], area[2],
                              ClampToInt(static_cast<long long>(area[1]) + 30));
    } else if (attr == "LaFrnColor" && (value.empty() || value == "0xffffff 0" || value == "0xffffff -1")) {
        value = "0x0 0";
    } else {
        ConverAttrValue(attr, value);
    }
}

void CConverPrj::ConverTrigHide(NodeMap& nodes) {
    AttrMap* hide = FindNode(nodes, "TrigHide");
    if (hide == nullptr)
        return;
    const auto always = hide->find(std::string_view("IsHideAllTime"));
    if (always == hide->end() || TextToInt(always->second) == 0)
        return;
    // A part hidden all the time needs no hide condition.
    if (const auto use = hide->find(std::string_view("UseShowHide")); use != hide->end())
        use->second = "0";
}
