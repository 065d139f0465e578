// Converters of single part types and of part aspects that are not built yet. Each one notes in the
// report, once per part, that its aspect of the part was left as the generic mapping made it, so that no
// part is reported as converted in full when it was not. A converter that gets built replaces its entry
// here.
#include "driver/converprj.h"
#include "foundation/language.h"

// ---- Part type names
// ---------------------------------------------------------------------------------------
namespace {

bool IsClassifiedPartType(std::string_view type) {
    static constexpr std::string_view kTypes[] = {
        "BitSwitch",      "IndicatorLamp", "WordSwitch",   "WordShow",
        "FunctionSwitch", "Numeric",       "String",       "DateDisplay",
        "TimeDisplay",    "keystoke",      "MeterGraph",   "ClockGraph",
        "BarGraph",       "AlarmBar",      "BroadcastBar", "Text",
        "AlLogDisp",      "LogDisp",       "InShow",       "DirShow",
        "ListFile",       "HisTrend",      "TrendGraph",   "XYGraph",
        "RtXYGraph",      "DownList",      "Bitmap",       "CmpFuncFunc",
        "RotatePic",      "Custom",        "Grid",         "Line",
        "Circle",         "Rect",          "PolyLine",     "LineScale",
        "ArcScale",       "Polygon",       "Arc",          "AlarmHistory",
        "AlarmTable",     "RecipeTrans",   "RecipeDisp",   "HisDiscRecordGraph",
        "DiscRecordGraph"};
    for (std::string_view known : kTypes)
        if (type == known)
            return true;
    return false;
}

// The type name as literal text of a caption format (the format takes the part name).
std::string EscapeFormat(std::string_view text) {
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '%')
            out += '%';
    }
    return out;
}

} // namespace

// Until the display names of the part types exist, a part is announced with its type name, and the types
// that the mapping converts are those the classification knows (print areas excepted, as the target has
// none).
void CConverPrj::SetPartTypeName(const std::string& srcPartType) {
    // Each type's caption format is made once per conversion.
    auto known = m_partTypeNames.find(srcPartType);
    if (known == m_partTypeNames.end()) {
        const int supported = IsClassifiedPartType(srcPartType) ? 1 : 0;
        known = m_partTypeNames
                    .emplace(srcPartType,
                             std::pair(supported, LangText(supported == 1 ? "STR_9101" : "STR_9102") + " [" +
                                                      EscapeFormat(srcPartType) + "]"))
                    .first;
    }
    SupportFlag = known->second.first;
    PartCaptionFormat = known->second.second;
}

// ---- Checks and rules that run before the attribute mapping
// -------------------------------------------------
void CConverPrj::CheckPartAttrs(const std::string& /*srcPartType*/, MavoNodeMap& /*srcNodes*/) {
    NoteNotConverted("STR_9103");
}

int CConverPrj::ConverNumericFormat(MavoNodeMap& /*srcNodes*/) {
    NoteNotConverted("STR_9104");
    return -1;
}

bool CConverPrj::ConverStartTimeType(std::string& startTime, const _mavoPartInfo& src) {
    startTime = "0 0 0";
    if (src.PartType == "AlLogDisp" || src.PartType == "LogDisp" || src.PartType == "HisTrend")
        NoteNotConverted("STR_9107");
    return false;
}

bool CConverPrj::HasTextMoveZoom(const MavoNodeMap& /*srcNodes*/) {
    NoteNotConverted("STR_9108");
    return false;
}

void CConverPrj::SetShapePatternValue(const MavoNodeMap& /*srcNodes*/) {
    NoteNotConverted("STR_9109");
}

int CConverPrj::GetShapePatternValue(const std::string& /*srcPartType*/, const std::string& /*attr*/,
                                     std::string& /*value*/, const MavoAttrMap& /*general*/) {
    return -1; // noted with the shape pattern
}

int CConverPrj::GetMeterDecimalPoint(const MavoNodeMap& /*srcNodes*/) {
    NoteNotConverted("STR_9110");
    return 0;
}

int CConverPrj::ConverWordShowStates(const MavoNodeMap& /*srcNodes*/, std::vector<std::string>& /*states*/) {
    NoteNotConverted("STR_9111");
    return -1;
}

// ---- Value rules of single attributes
// ----------------------------------------------------------------------
void CConverPrj::ConverPartDataFormat(int /*wordCount*/, std::string& /*value*/, bool /*channelFormat*/) {
    NoteNotConverted("STR_9112");
}

int CConverPrj::ConverMarkRange(int /*formatCode*/, std::string& /*value*/, int /*decimals*/) {
    NoteNotConverted("STR_9113");
    return 0;
}

void CConverPrj::ConverTimeSpan(std::string& /*value*/) {
    NoteNotConverted("STR_9114");
}

void CConverPrj::GetGridDefaultValue(const std::string& /*attr*/, std::string& /*value*/) {
    // noted with the grid
}

void CConverPrj::ConverTrendAttrValue(const std::string& attr, std::string& value) {
    NoteNotConverted("STR_9115");
    ConverAttrValue(attr, value);
}

void CConverPrj::ConverXYAttrValue(const std::string& attr, std::string& value) {
    NoteNotConverted("STR_9115");
    ConverAttrValue(attr, value);
}

void CConverPrj::ConverDownListAttrValue(const std::string& attr, std::string& value) {
    NoteNotConverted("STR_9116");
    ConverAttrValue(attr, value);
}

// ---- Converters of part types, after the attribute mapping
// --------------------------------------------------
void CConverPrj::ConverFunctionSwitch(const MavoNodeMap& /*srcNodes*/, NodeMap& /*nodes*/) {
    NoteNotConverted("STR_9117");
}

void CConverPrj::ConverNumericDataLimit(NodeMap& /*nodes*/) {
    NoteNotConverted("STR_9105");
}

void CConverPrj::ConverLogDispTable(_mavoPartInfo /*src*/, NodeMap& /*nodes*/) {
    NoteNotConverted("STR_9118");
}

void CConverPrj::ConverWindowScreen(std::string /*srcPartType*/, NodeMap& /*nodes*/) {
    NoteNotConverted("STR_9119");
}

void CConverPrj::ConverTrendChannels(NodeMap& /*nodes*/) {
    NoteNotConverted("STR_9115");
}

void CConverPrj::ConverRotatePic(int /*formatCode*/, NodeMap& /*nodes*/) {
    NoteNotConverted("STR_9120");
}

void CConverPrj::ConverGrid(NodeMap& /*nodes*/) {
    NoteNotConverted("STR_9121");
}

void CConverPrj::ConverArc(NodeMap& /*nodes*/) {
    NoteNotConverted("STR_9122");
}

void CConverPrj::ConverBar(NodeMap& /*nodes*/) {
    NoteNotConverted("STR_9122");
}

void CConverPrj::ConverPolygon(NodeMap& /*nodes*/) {
    NoteNotConverted("STR_9122");
}

void CConverPrj::ConverCircle(NodeMap& /*nodes*/) {
    NoteNotConverted("STR_9122");
}

void CConverPrj::ConverArcScale(NodeMap& /*nodes*/) {
    NoteNotConverted("STR_9122");
}

void CConverPrj::ConverRect(NodeMap& /*nodes*/) {
    NoteNotConverted("STR_9122");
}

void CConverPrj::ConverRecipeTrans(const MavoNodeMap& /*srcNodes*/, NodeMap& /*nodes*/) {
    NoteNotConverted("STR_9123");
}

void CConverPrj::ConverDiscRecord(NodeMap& /*nodes*/, int /*history*/) {
    NoteNotConverted("STR_9124");
}

// ---- Rules that close the conversion of a part
// ---------------------------------------------------------------
void CConverPrj::ConverBitSwitchGlint(NodeMap& /*nodes*/) {
    NoteNotConverted("STR_9125");
}

void CConverPrj::ConverWordShowBuzzer(NodeMap& /*nodes*/) {
    NoteNotConverted("STR_9111");
}

void CConverPrj::ConverShapeLineType(NodeMap& /*nodes*/) {
    NoteNotConverted("STR_9109");
}

void CConverPrj::ConverTrigHide(NodeMap& /*nodes*/) {
    NoteNotConverted("STR_9126");
}

void CConverPrj::ConverXYSampling(NodeMap& /*nodes*/, bool /*xyChannelFlag*/) {
    NoteNotConverted("STR_9115");
}

int CConverPrj::ConverCmpFuncFunc(const MavoNodeMap& /*srcNodes*/, NodeMap& /*nodes*/) {
    NoteNotConverted("STR_9127");
    return 0;
}
