// Generic attribute mapping: which source node and attribute feed a target attribute, the value read from
// the source part with its fix-ups, and the rewrite of the value by target part type.
#include "driver/converprj.h"
#include "foundation/format.h"
#include "foundation/reportitem.h"
#include "parts/partvalue.h"
#include "parts/sourceread.h"

#include <cstdlib>
#include <string_view>

namespace {

// The sizes of the three trend fonts, separated as multi-language texts are.
const std::string kTrendCharSizes = std::string("14") + '\x02' + "14" + '\x02' + "14";

} // namespace

// Copies `attr` before mapping because MapPartAttribute overwrites `attr` while it still reads the
// target name. Without the copy, the lookup at the end would use the source name just written. The
// result code is passed through unchanged.
int CConverPrj::ApplyPartsMapping(std::string_view partType, std::string& node, std::string& attr) {
    const std::string targetAttr = attr;
    return MapPartAttribute(FindMappingRule(partType, node), partType, ShapePatternValue != 0, targetAttr,
                            node, attr);
}

// Looks up part type first, then node name, and returns null when either is missing. The pointer
// points into MappingIndex and stays valid only while that map is unchanged.
const _MappingNodeRule* CConverPrj::FindMappingRule(std::string_view partType, std::string_view node) const {
    if (const auto type = MappingIndex.find(partType); type != MappingIndex.end())
        if (const auto found = type->second.find(node); found != type->second.end())
            return &found->second;
    return nullptr;
}

// Result codes: -1 means no rule, or a rule without a source node (`node` is cleared). 0 means
// `attr` holds the source attribute (it may be empty for DownList). 1 means there is no source
// attribute but Defaults has the target one. -2 means neither. `node` starts as the rule's source
// node, and the special cases below may redirect it.
int CConverPrj::MapPartAttribute(const _MappingNodeRule* rule, std::string_view partType, bool shapePattern,
                                 std::string_view targetAttr, std::string& node, std::string& attr) const {
    if (rule == nullptr || rule->MavoNode.empty()) {
        node.clear();
        return -1;
    }
    node = rule->MavoNode;

    const std::string_view a = targetAttr;
    const std::string_view t = partType;
    if (a == "KbdPos" && (t == "FunctionSwitch" || t == "Numeric")) {
        node = "General";
    } else if ((a == "CharSize" || a == "Align") && t == "Numeric") {
        node = "DispFormat";
    } else if (t == "MeterGraph" && IsOneOf(a, {"Desc", "Area", "WordAddr"})) {
        node = "General";
    } else if (t == "Bar" &&
               IsOneOf(a, {"LongIntvalColor", "Scale", "ShowScale", "ScaleColor", "LongIntval"})) {
        node = "Graphics";
    } else if (a == "CharSize" && t == "DownList") {
        node = "General";
    } else if (a == "CharSize" && IsOneOf(t, {"HisTrend", "LiveTrend", "XYGraph", "HistoryXYPart"})) {
        // Trend-like targets keep the target name as the source name and return early, so the
        // rule's SourceAttrs are never consulted. SourceRuleOf then supplies the fixed trend font
        // sizes for the matching source types.
        attr = targetAttr;
        return 0;
    } else if (shapePattern && IsOneOf(a, {"BgColor", "BgColorNew", "FrnColor"})) {
        attr = "FrnColor";
        return 0;
    }

    // The rule is keyed by the target attribute name. A missing entry leaves `attr` empty, and the
    // checks below decide between 0, 1 and -2.
    const auto source = rule->SourceAttrs.find(targetAttr);
    if (source != rule->SourceAttrs.end())
        attr = source->second;
    else
        attr.clear();
    // DownList returns 0 with an empty name. SourceRuleOf turns an empty name into the fixed text
    // "", so such an attribute reads as empty.
    if (!attr.empty() || t == "DownList")
        return 0;
    return rule->Defaults.count(targetAttr) != 0 ? 1 : -2;
}

// Decides how the value is obtained from the part type, node and attribute, then reads it from the
// source part.
std::string CConverPrj::GetSourceAttrValue(const _mavoPartInfo& src, const std::string& node,
                                           const std::string& attr) {
    return ReadSourceValue(src, node, attr, SourceRuleOf(src.PartType, node, attr));
}

// The order of the checks matters: fixed answers come first and win over everything else. For
// example, UseClickTime is "0" for every source type, and CharSize of a HisTrend becomes three
// "14" sizes. The `fixed` lambda returns a copy of `rule` with only Read and Text set.
_SourceRule CConverPrj::SourceRuleOf(std::string_view srcPartType, std::string_view node,
                                     std::string_view attr) {
    const std::string_view a = attr;
    const std::string_view s = srcPartType;
    _SourceRule rule;
    const auto fixed = [&rule](std::string_view text) {
        rule.Read = _SourceRead::Fixed;
        rule.Text = text;
        return rule;
    };
    if (a == "UseClickTime")
        return fixed("0");
    if ((a == "Buzzer" || a == "TouchState") && s == "Numeric")
        return fixed("");
    if (a.empty())
        return fixed("");
    if (a == "BarType" && s == "AlarmBar")
        return fixed("1");
    if (a == "ShowFeild")
        return fixed("");
    if (a == "AlLogType" && s == "AlarmTable")
        return fixed("");
    if (a == "CharSize" && IsOneOf(s, {"HisTrend", "TrendGraph", "XYGraph"}))
        return fixed(kTrendCharSizes);
    if (s == "Arc" && (a == "StAngle" || a == "EdAngle"))
        return fixed("");
    // The shape-pattern reading applies only in the General node. The same attribute in another
    // node falls through to the ordinary lookup below.
    if (node == "General" && ShapePatternApplies(s, a)) {
        rule.Read = _SourceRead::ShapePattern;
        return rule;
    }

    // What stands in for an attribute the source node lacks.
    if (a == "IsManyTypeShow") {
        rule.Text = "1";
    } else if (a == "Transparent" || a == "Freq" || a == "LogID" || a == "SubID" || a == "DiscID") {
        rule.Text = "0";
    } else if (a == "LineType" && node.starts_with("Channel")) {
        rule.Fallback = _SourceFallback::ChannelUse;
    } else if (a == "BorderColor") {
        rule.Text = "0x0 0";
    } else if (s == "Grid") {
        GetGridDefaultValue(std::string(a), rule.Text);
    } else if (a == "DispType" && s == "Numeric") {
        rule.Fallback = _SourceFallback::TextAsIs;
        rule.Text = "0";
    }
    // Computed once here so that reading does not re-test the type and attribute for every value.
    rule.Fix = FixApplies(s, a);
    return rule;
}

std::string CConverPrj::ReadSourceValue(const _mavoPartInfo& src, const std::string& node,
                                        const std::string& attr, const _SourceRule& rule) {
    if (rule.Read == _SourceRead::Fixed)
        return rule.Text;
    const auto found = src.Nodes.find(std::string_view(node), rule.NodeHint);
    return ReadSourceNodeValue(*this, src.PartType, found != src.Nodes.end() ? &found->second : nullptr, attr,
                               rule);
}

// Takes the attribute map directly so that callers holding a node can reuse a precomputed rule.
// Order of reading: fixed text, then shape pattern, then the attribute, then its fallback.
std::string ReadSourceNodeValue(CConverPrj& conv, const std::string& srcPartType, const MavoAttrMap* attrs,
                                const std::string& attr, const _SourceRule& rule) {
    if (rule.Read == _SourceRead::Fixed)
        return rule.Text;
    if (attrs == nullptr)
        return {};
    std::string value;
    if (rule.Read == _SourceRead::ShapePattern) {
        conv.GetShapePatternValue(srcPartType, attr, value, *attrs);
        return value;
    }

    // Looked up as a text handle: the names compare without measuring the stored ones first.
    if (const auto found = attrs->find(AttrText(attr.c_str()), rule.AttrHint); found != attrs->end()) {
        value = found->second;
    } else if (rule.Fallback == _SourceFallback::ChannelUse) {
        const auto use = attrs->find(std::string_view("Use"));
        // With a nonzero Use the value is "0", otherwise "". Either way it is returned before any
        // fix-up.
        return use != attrs->end() && TextToInt(use->second) != 0 ? "0" : "";
    } else if (rule.Fallback == _SourceFallback::TextAsIs) {
        return rule.Text;
    } else {
        value = rule.Text;
    }
    if (rule.Fix)
        conv.FixSourceAttrValue(*attrs, srcPartType, attr, value);
    return value;
}

// Whether FixSourceAttrValue can change a value of this attribute of a part of this source type.
bool CConverPrj::FixApplies(std::string_view srcPartType, std::string_view attr) {
    // Must agree with FixSourceAttrValue: any pair that returns false here is never passed to it
    // by ReadSourceNodeValue.
    const std::string_view a = attr;
    const std::string_view s = srcPartType;
    if (a == "DateType")
        return s == "AlarmBar";
    if (a == "Transparent")
        return s == "BroadcastBar" || s == "AlarmBar";
    if (a == "MeterCirc" || a == "Freq" || a == "LogID" || a == "SubID" || a == "DiscID")
        return true;
    if (a == "Scale" || a == "LongIntval")
        return IsOneOf(s, {"BarGraph", "MeterGraph", "LineScale", "ArcScale"});
    if (a == "LineType")
        return s == "LineScale" || s == "ArcScale";
    return false;
}

void CConverPrj::FixSourceAttrValue(const MavoAttrMap& srcNode, const std::string& srcPartType,
                                    const std::string& attr, std::string& value) {
    const std::string_view a = attr;
    const std::string_view s = srcPartType;
    if (a == "DateType") {
        if (s != "AlarmBar")
            return;
        // With no ShowDate the value becomes "0". With a nonzero ShowDate it is shifted by one, so
        // "2" becomes "3". A ShowDate of 0 keeps the value.
        const auto showDate = srcNode.find(std::string_view("ShowDate"));
        if (showDate == srcNode.end())
            value = "0";
        else if (TextToInt(showDate->second) != 0)
            value = std::to_string(ClampToInt(static_cast<long long>(TextToInt(value)) + 1));
    } else if (a == "Transparent") {
        // Any positive Transparent value becomes the target's "4". Zero and negative values are
        // kept.
        if ((s == "BroadcastBar" || s == "AlarmBar") && TextToInt(value) > 0)
            value = "4";
    } else if (a == "MeterCirc") {
        // Only emptiness counts: "" becomes "15", and any text, even "0", becomes "0".
        value = value.empty() ? "15" : "0";
    } else if (a == "Freq") {
        // Maps the source codes 0, 1, 2 to "1", "5", "8". Out-of-range codes stay as read.
        static const char* const kFreq[] = {"1", "5", "8"};
        const int freq = TextToInt(value);
        if (freq >= 0 && freq <= 2)
            value = kFreq[freq];
    } else if (a == "LogID" || a == "SubID" || a == "DiscID") {
        // Adds one in long long and clamps to int, so the largest int does not overflow. For
        // example "4" becomes "5".
        value = std::to_string(ClampToInt(static_cast<long long>(TextToInt(value)) + 1));
    } else if (a == "Scale" || a == "LongIntval") {
        // The first matching cap wins. BarGraph and MeterGraph cap only values above 20. LineScale
        // Scale -60 becomes "50" by magnitude. Zero becomes "1". LineScale LongIntval -7 becomes
        // "7".
        const long long v = TextToInt(value);
        const long long magnitude = std::llabs(v);
        if ((s == "BarGraph" || s == "MeterGraph") && v > 20)
            value = "20";
        else if (s == "LineScale" && a == "Scale" && magnitude > 50)
            value = "50";
        else if (s == "LineScale" && a == "LongIntval" && magnitude > 10)
            value = "10";
        else if (s == "ArcScale" && magnitude > 50)
            value = "50";
        else if ((s == "LineScale" || s == "ArcScale") && v == 0)
            value = "1";
        else if ((s == "LineScale" || s == "ArcScale") && v < 0)
            value = std::to_string(magnitude);
    } else if (a == "LineType") {
        // Only warns: the value is kept as read.
        if (!value.empty() && (s == "LineScale" || s == "ArcScale"))
            AddPartWarning("STR_4687");
    }
}

// Address attributes take the address rule before any name-based general rule. Always returns 0.
int CConverPrj::ConverAttrValueByType(std::string_view partType, const std::string& attr,
                                      std::string& value) {
    const _GeneralRule general = IsAddressAttr(attr) ? _GeneralRule::Address : GeneralRuleOf(attr);
    ApplyValueRule(ValueRuleByType(partType, attr), general, attr, value);
    return 0;
}

// Only RotatePic's Desc and Bar's Desc get their own rule. Every attribute of DownList, XY and
// trend parts goes to its type's converter.
_ValueRule CConverPrj::ValueRuleByType(std::string_view partType, std::string_view attr) {
    if (partType == "RotatePic")
        return attr == "Desc" ? _ValueRule::RotatePicDesc : _ValueRule::General;
    if (partType == "DownList")
        return _ValueRule::DownList;
    if (partType == "HistoryXYPart" || partType == "XYGraph")
        return _ValueRule::XYGraph;
    if (partType == "HisTrend" || partType == "LiveTrend")
        return _ValueRule::Trend;
    if (partType == "Bar" && attr == "Desc")
        return _ValueRule::BarDesc;
    return _ValueRule::General;
}

// The rules of the part type; those that need the part being converted are applied by ConverPartAttrs.
void CConverPrj::ApplyValueRule(_ValueRule rule, _GeneralRule general, const std::string& attr,
                                std::string& value) {
    // RotatePicDesc keeps the text after the last underscore: "Pic_12" becomes "RPic_12", and a
    // value without '_' is unchanged. DownList, XYGraph and Trend skip the general rule. BarDesc
    // first replaces the first "BG", so "BG_3" becomes "BAR_3", then applies the general rule.
    switch (rule) {
    case _ValueRule::RotatePicDesc:
        if (const std::size_t last = value.rfind('_'); last != std::string::npos)
            value = "RPic_" + value.substr(last + 1);
        break;
    case _ValueRule::DownList:
        ConverDownListAttrValue(attr, value);
        break;
    case _ValueRule::XYGraph:
        ConverXYAttrValue(attr, value);
        break;
    case _ValueRule::Trend:
        ConverTrendAttrValue(attr, value);
        break;
    case _ValueRule::BarDesc:
        if (const std::size_t bg = value.find("BG"); bg != std::string::npos)
            value.replace(bg, 2, "BAR");
        ApplyGeneralRule(general, attr, value);
        break;
    default:
        ApplyGeneralRule(general, attr, value);
        break;
    }
}
