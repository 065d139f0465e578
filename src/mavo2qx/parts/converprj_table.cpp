// Settings the mapping cannot express for alarm and log tables, window parts, rotating pictures and grids.
#include "driver/converprj.h"
#include "foundation/format.h"
#include "parts/partvalue.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

namespace {

// A value computed in double precision, truncated toward zero and held within the int range.
int TruncateToInt(double value) {
    constexpr double kLowest = std::numeric_limits<int>::min();
    constexpr double kHighest = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(std::trunc(value), kLowest, kHighest));
}

} // namespace

void CConverPrj::ConverLogDispTable(_mavoPartInfo src, NodeMap& nodes) {
    if (src.Nodes.empty() || nodes.empty())
        return;
    // Fixed column widths in the source are the target's advanced cell settings.
    const MavoAttrMap& source = src.Nodes.begin()->second;
    const auto widths = source.find(std::string_view("IsWidthVale"));
    if (widths == source.end() || TextToInt(widths->second) == 0)
        return;
    AttrMap& target = nodes.begin()->second;
    for (std::string_view attr : {"Table_AdvancedSet", "Table_CellType"})
        if (const auto it = target.find(attr); it != target.end())
            it->second = "1";
}

void CConverPrj::ConverWindowScreen(std::string srcPartType, NodeMap& nodes) {
    std::string* fixed = FindAttr(nodes, "General", "IsFixedScr");
    if (fixed == nullptr)
        return;
    if (srcPartType == "DirShow") {
        *fixed = "1";
        if (std::string* byAddr = FindAttr(nodes, "General", "IsShowCtrlByAddr"))
            *byAddr = "1";
    } else if (srcPartType == "InShow") {
        *fixed = "0";
    }
}

void CConverPrj::ConverRotatePic(int formatCode, NodeMap& nodes) {
    if (nodes.empty())
        return;
    AttrMap& attrs = nodes.begin()->second;

    // A picture of the library has its own size; a picture the library gives no size (an index entry
    // without nWidth or nHeigth reads 0) is sized as one without an entry, rather than to nothing.
    long long width = 100;
    long long height = 100;
    if (CurGalleryIndex >= 1)
        if (const auto size = PictureSizeMap.find(CurGalleryIndex);
            size != PictureSizeMap.end() && size->second.first > 0 && size->second.second > 0) {
            width = size->second.first;
            height = size->second.second;
        }
    int start[2] = {0, 0};
    if (const auto it = attrs.find(std::string_view("StartPt")); it != attrs.end() && !it->second.empty())
        ScanInts(it->second, start);
    const long long x = start[0];
    const long long y = start[1];

    // A picture that would reach past the panel is cut at its edge.
    bool cut = false;
    if (x + width > PanelWidth) {
        width = std::max<long long>(PanelWidth - x, 0); // a picture beyond the edge keeps no size
        cut = true;
    }
    if (y + height > PanelHeight) {
        height = std::max<long long>(PanelHeight - y, 0);
        cut = true;
    }
    if (const auto it = attrs.find(std::string_view("Width")); it != attrs.end())
        it->second = FormatWString("%d", width);
    if (const auto it = attrs.find(std::string_view("Height")); it != attrs.end())
        it->second = FormatWString("%d", height);
    if (const auto it = attrs.find(std::string_view("CenterPt")); it != attrs.end())
        it->second =
            FormatWString("%d %d", TruncateToInt(static_cast<double>(width) * 0.5 + static_cast<double>(x)),
                          TruncateToInt(static_cast<double>(height) * 0.5 + static_cast<double>(y)));
    if (cut)
        AddPartError("STR_4600");
    if (const auto it = attrs.find(std::string_view("DataLimit")); it != attrs.end() && !it->second.empty())
        ConverMarkRange(formatCode, it->second, 0);
}

void CConverPrj::ConverGrid(NodeMap& nodes) {
    AttrMap* general = FindNode(nodes, "General");
    if (general != nullptr) {
        if (const auto pattern = general->find(std::string_view("Pattern")); pattern != general->end()) {
            // The target's grid has no fill patterns: it is filled, or transparent where the source had none.
            const int p = TextToInt(pattern->second);
            pattern->second = "1";
            if (p > 1) {
                AddPartError("STR_4549");
            } else if (p == -1) {
                if (const auto transparent = general->find(std::string_view("Transparent"));
                    transparent != general->end())
                    transparent->second = "1";
            }
        }
    }
    const AttrMap* head = FindNode(nodes, "GridHead");
    if (head == nullptr || general == nullptr)
        return;
    // The target counts the head row and column among the grid's rows and columns.
    const bool rowHead = IntOf(*head, "HasRowHead") != 0;
    const bool colHead = IntOf(*head, "HasColHead") != 0;
    if (const auto rows = general->find(std::string_view("RowCount")); rowHead && rows != general->end())
        rows->second = FormatWString("%d", ClampToInt(static_cast<long long>(TextToInt(rows->second)) + 1));
    if (const auto cols = general->find(std::string_view("ColCount")); colHead && cols != general->end())
        cols->second = FormatWString("%d", ClampToInt(static_cast<long long>(TextToInt(cols->second)) + 1));
    for (std::string_view attr : {"LineWidth", "BorderLineWidth"})
        if (const auto it = general->find(attr); it != general->end())
            it->second = LineTypeToWidth(TextToInt(it->second));
}
