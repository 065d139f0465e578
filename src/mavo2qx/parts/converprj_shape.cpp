// Shape and bar parts. The source gives circles by centre and radius, polygons by a counted point array and
// arcs by their end points; the target wants bounding rectangles, point counts and angles in degrees. Fill
// patterns and the colour addresses of rectangles change their encoding, and a bar's alarm limit moves into
// each of its alarm areas.
#include "driver/converprj.h"
#include "foundation/convhelpers.h"
#include "foundation/format.h"
#include "parts/partvalue.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

namespace {

// Reads the integers of a geometry text ("%d %d ..."); numbers that are missing count as 0. False when not
// a single one could be read.
template <std::size_t N>
bool ReadInts(const std::string& text, int (&out)[N]) {
    for (int& v : out)
        v = 0;
    return ScanInts(text, out) > 0;
}

// "x y" split at its first blank into two integers; false when the text has no blank.
bool SplitPoint(const std::string& text, long long& x, long long& y) {
    const std::size_t blank = text.find(' ');
    if (blank == std::string::npos)
        return false;
    x = TextToInt(std::string_view(text).substr(0, blank));
    y = TextToInt(std::string_view(text).substr(blank + 1));
    return true;
}

// The floating-point number at the start of a text as stream extraction reads it; 0 when the text does not
// begin with a finite number.
double TextToDouble(std::string_view text) {
    std::size_t i = text.find_first_not_of(" \t\n\r\f\v");
    if (i == std::string_view::npos)
        return 0.0;
    const bool negative = text[i] == '-';
    if (text[i] == '+' || text[i] == '-')
        ++i;
    // Only digits or a point may start the number: "nan" and "inf" are no numbers here.
    if (i >= text.size() || !((text[i] >= '0' && text[i] <= '9') || text[i] == '.'))
        return 0.0;
    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), value);
    if (ec != std::errc() || !std::isfinite(value))
        return 0.0;
    return negative ? -value : value;
}

// The address `offset` registers after `address`: its closing register number raised by `offset`
// ("1#4XD100" and 2 give "1#4XD102"). None when the address is not a register name followed by a number, or
// ends in a number that no register has.
std::optional<std::string> RegisterAfter(std::string_view address, int offset) {
    const std::size_t digits = address.find_last_not_of("0123456789") + 1; // npos + 1 is 0: all digits
    if (digits == 0 || digits == address.size() || address.size() - digits > 9)
        return std::nullopt;
    long long number = 0;
    std::from_chars(address.data() + digits, address.data() + address.size(), number);
    return std::string(address.substr(0, digits)) + std::to_string(number + offset);
}

// "%f" of a value, whatever its size.
std::string FormatDegrees(double value) {
    return FormatWString("%f", value);
}

} // namespace

void CConverPrj::SetShapePatternValue(const MavoNodeMap& srcNodes) {
    if (const auto* pattern = FindAttr(srcNodes, "General", "Pattern"))
        ShapePatternValue = TextToInt(*pattern) == 1 ? 1 : 0;
}

bool CConverPrj::ShapePatternApplies(std::string_view srcPartType, std::string_view attr) {
    return (attr == "Pattern" || attr == "PatternNew") &&
           IsOneOf(srcPartType, {"Polygon", "Rect", "Arc", "Circle"});
}

int CConverPrj::GetShapePatternValue(const std::string& srcPartType, const std::string& attr,
                                     std::string& value, const MavoAttrMap& general) {
    if (!ShapePatternApplies(srcPartType, attr))
        return -1;
    if (attr == "Pattern") {
        value = "-1";
        return 0;
    }
    // The target's own pattern switch: no fill where the source had none, else filled.
    const auto pattern = general.find(std::string_view("Pattern"));
    value = pattern != general.end() && TextToInt(pattern->second) == -1 ? "0" : "1";
    return 0;
}

void CConverPrj::ConverBar(NodeMap& nodes) {
    const std::string* warning = FindAttr(nodes, "General", "IsWaringAddr");
    const std::string* markRange = FindAttr(nodes, "General", "MarkRange");
    if (warning == nullptr || TextToInt(*warning) == 0 || markRange == nullptr)
        return;
    // The upper limit of the range text "type digits decimals low high" is the alarm value of every area.
    const std::size_t blank = markRange->rfind(' ');
    if (blank == std::string::npos || blank < 10)
        return;
    const std::string high = markRange->substr(blank + 1);
    for (auto& [name, attrs] : nodes) {
        if (!std::string_view(name).starts_with("AlarmArea"))
            continue;
        const auto status = attrs.find(std::string_view("Status"));
        const auto value = attrs.find(std::string_view("AlarmValue"));
        if (status == attrs.end() || value == attrs.end())
            break;
        status->second = FormatWString("%d", TextToInt(std::string_view(name).substr(name.size() - 1)));
        value->second = high;
    }
}

float CConverPrj::CalcPointAngle(int cx, int cy, int px, int py) {
    const long long dx = static_cast<long long>(px) - cx;
    const long long dy = static_cast<long long>(py) - cy;
    // Screen y grows downwards: a point above the centre lies at 90 degrees.
    if (dx == 0)
        return dy < 0 ? 90.0F : 270.0F;
    if (dy == 0)
        return dx > 0 ? 360.0F : 180.0F;
    const auto fx = static_cast<float>(dx);
    const auto fy = static_cast<float>(dy);
    const float cosine = std::fabs(fx) / std::sqrt(fx * fx + fy * fy);
    const float g = std::trunc(std::acos(cosine) / 3.1415927F * 180.0F);
    if (dx > 0 && dy < 0)
        return g;
    if (dx < 0 && dy < 0)
        return 180.0F - g;
    if (dx < 0)
        return 180.0F + g;
    return 360.0F - g;
}

void CConverPrj::ConverArc(NodeMap& nodes) {
    AttrMap* general = FindNode(nodes, "General");
    if (general == nullptr)
        return;
    const auto area = general->find(std::string_view("Area"));
    if (area == general->end())
        return;
    int box[4];
    ReadInts(area->second, box);
    const int cx = static_cast<int>((static_cast<long long>(box[0]) + box[2]) / 2);
    const int cy = static_cast<int>((static_cast<long long>(box[1]) + box[3]) / 2);
    // Each angle needs its end point; the first one missing ends the conversion.
    for (auto [pointAttr, angleAttr] : {std::pair{"StartPt", "StAngle"}, {"EndPt", "EdAngle"}}) {
        const auto point = general->find(std::string_view(pointAttr));
        if (point == general->end())
            return;
        int xy[2];
        ReadInts(point->second, xy);
        if (const auto angle = general->find(std::string_view(angleAttr)); angle != general->end())
            angle->second = FormatDegrees(CalcPointAngle(cx, cy, xy[0], xy[1]));
    }
    if (const auto onlyArc = general->find(std::string_view("IsOnlyArc")); onlyArc != general->end())
        onlyArc->second = TextToInt(onlyArc->second) != 0 ? "0" : "1";
}

void CConverPrj::ConverRect(const MavoNodeMap& srcNodes, NodeMap& nodes) {
    AttrMap* general = FindNode(nodes, "General");
    if (general == nullptr)
        return;
    const auto useAddr = general->find(std::string_view("IsCorlorAddr"));
    if (useAddr == general->end())
        return;
    const auto red = general->find(std::string_view("ColorAddrR"));
    if (TextToInt(useAddr->second) == 0) {
        if (red != general->end())
            red->second.clear();
        return;
    }
    if (red == general->end())
        return;
    // The panel reads the green and blue components from the two registers after the red one: those of the
    // source, converted like the red one. Derived from the converted red address they would lose its
    // station ("1#4X100_D"), its access suffix or the mapping of a system register.
    const AttrText* sourceRed = FindAttr(srcNodes, "General", "ColorAddrR");
    const std::string_view address = sourceRed != nullptr ? sourceRed->view() : std::string_view();
    for (auto [attr, offset] : {std::pair{"ColorAddrG", 1}, {"ColorAddrB", 2}}) {
        const auto it = general->find(std::string_view(attr));
        if (it == general->end())
            continue;
        std::optional<std::string> next = RegisterAfter(address, offset);
        if (!next) {
            // Without a register number there are no registers after it; the green and blue addresses stay
            // as mapped rather than naming registers the source never used.
            AddPartError("STR_4684");
            return;
        }
        ConverCmpFuncAddr(attr, *next);
        it->second = std::move(*next);
    }
}

void CConverPrj::ConverPolygon(NodeMap& nodes) {
    AttrMap* general = FindNode(nodes, "General");
    if (general == nullptr)
        return;
    const auto array = general->find(std::string_view("PtArray"));
    if (array == general->end())
        return;
    // "count x y x y ...": the target keeps the count and the points apart.
    std::string count;
    std::string points;
    if (const std::size_t blank = array->second.find(' '); blank != std::string::npos) {
        count = array->second.substr(0, blank);
        points = array->second.substr(blank + 1);
        if (const auto it = general->find(std::string_view("PointNum")); it != general->end())
            it->second = count;
        if (const auto it = general->find(std::string_view("MedianEndPoint")); it != general->end())
            it->second = points + ' ';
    }
    if (const auto it = general->find(std::string_view("Area")); it != general->end())
        it->second = CalcBoundingArea(points);
}

void CConverPrj::ConverCircle(NodeMap& nodes) {
    AttrMap* general = FindNode(nodes, "General");
    if (general == nullptr)
        return;
    const auto rx = general->find(std::string_view("Rx"));
    const auto ry = general->find(std::string_view("Ry"));
    const auto center = general->find(std::string_view("Center"));
    const auto area = general->find(std::string_view("Area"));
    if (rx == general->end() || ry == general->end() || center == general->end() || area == general->end())
        return;
    long long cx = 0;
    long long cy = 0;
    if (!SplitPoint(center->second, cx, cy))
        return;
    const long long rX = TextToInt(rx->second);
    const long long rY = TextToInt(ry->second);
    area->second = FormatWString("%d %d %d %d", ClampToInt(cx - rX), ClampToInt(cy - rY), ClampToInt(cx + rX),
                                 ClampToInt(cy + rY));
}

void CConverPrj::ConverArcScale(NodeMap& nodes) {
    AttrMap* general = FindNode(nodes, "General");
    if (general == nullptr)
        return;
    const auto radius = general->find(std::string_view("Ro"));
    const auto center = general->find(std::string_view("Center"));
    if (radius == general->end() || center == general->end())
        return;
    long long cx = 0;
    long long cy = 0;
    if (!SplitPoint(center->second, cx, cy))
        return;
    const long long r = TextToInt(radius->second);
    if (const auto area = general->find(std::string_view("Area")); area != general->end())
        area->second = FormatWString("%d %d %d %d", ClampToInt(cx - r), ClampToInt(cy - r),
                                     ClampToInt(cx + r), ClampToInt(cy + r));
    else
        return;
    // The source keeps its angles in radians, the target in degrees; a zero angle ends the conversion.
    for (auto [sourceAttr, targetAttr] : {std::pair{"StAngle", "StAngleNew"}, {"EdAngle", "EdAngleNew"}}) {
        const auto angle = general->find(std::string_view(sourceAttr));
        if (angle == general->end())
            return;
        const double radians = TextToDouble(angle->second);
        if (radians == 0.0)
            return;
        if (const auto it = general->find(std::string_view(targetAttr)); it != general->end())
            it->second = FormatDegrees(radians * 180.0 / static_cast<double>(3.1415929794311523F));
    }
}
