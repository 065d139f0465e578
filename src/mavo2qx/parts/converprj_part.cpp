// Conversion of one part: every target attribute of the converted record is filled from the source part
// through the parts mapping rules, then the converter of the part's type finishes the record.
#include "driver/converprj.h"
#include "foundation/format.h"
#include "foundation/reportitem.h"
#include "foundation/textwords.h"
#include "parts/partvalue.h"
#include "parts/sourceread.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace {

// Target format code of the source data format (in the general node), handed to the range and
// rotating-picture converters.
int FormatCodeOf(const MavoAttrMap* general) {
    if (general == nullptr)
        return 205;
    const auto format = general->find(std::string_view("DataFormat"));
    if (format == general->end())
        return 205;
    switch (const int value = TextToInt(format->second)) {
    case 2:
        return 105;
    case 4:
        return 103;
    case 6:
        return 104;
    case 5:
        return 206;
    case 8:
        return 205;
    case 9:
        return 204;
    default:
        return value;
    }
}

// Attributes that keep their template value whatever the source holds.
bool KeepsTemplate(std::string_view type, std::string_view srcType, std::string_view node,
                   std::string_view attr, bool labelOrChannel, bool shape) {
    if (attr == "Area" && (type == "Polygon" || type == "PolyLine" || type == "Circle" || type == "ArcScale"))
        return true;
    if (attr == "PointNum" || attr == "MedianEndPoint")
        return true;
    if (type == "CmpFuncFunc" && labelOrChannel)
        return true;
    if (type == "Bar" && node.starts_with("AlarmArea"))
        return true;
    if (attr == "MeterPinType" && (type == "MeterGraph" || type == "Clock"))
        return true;
    if (attr == "AlLogType" && srcType == "AlLogDisp")
        return true;
    if (type == "Rect" && (attr == "ColorAddrG" || attr == "ColorAddrB"))
        return true;
    if (attr == "UseFuncAddr" && srcType != "AlLogDisp")
        return true;
    if (type == "Bar" && attr == "AreaCount")
        return true;
    return shape && attr == "LineWidth";
}

// A single-precision value given by the decimal text of its bit pattern, truncated to an unsigned
// integer; a negative value or NaN gives 0, a value beyond the 32-bit range its largest value.
unsigned FloatPatternToUnsigned(unsigned long long pattern) {
    const float value = std::bit_cast<float>(static_cast<uint32_t>(pattern));
    if (!(value > 0.0F))
        return 0;
    if (value >= 4294967296.0F)
        return 4294967295U;
    return static_cast<unsigned>(value);
}

// A disc record graph range ("low high", both bit patterns of floats) as the target range text.
std::string DiscRecordRange(const std::string& value) {
    unsigned long long low = 0;
    unsigned long long high = 0;
    std::sscanf(value.c_str(), "%llu %llu", &low, &high);
    char text[64];
    std::snprintf(text, sizeof text, "%04d %02d %02d %u %u", 204, 10, 0, FloatPatternToUnsigned(low),
                  FloatPatternToUnsigned(high));
    return text;
}

} // namespace

_PartMappingSteps& CConverPrj::PartMappingSteps(std::string_view partType, std::string_view srcPartType) {
    auto type = m_mappingSteps.find(partType);
    if (type == m_mappingSteps.end())
        type =
            m_mappingSteps.emplace(partType, std::map<std::string, _PartMappingSteps, std::less<>>()).first;
    auto source = type->second.find(srcPartType);
    if (source == type->second.end()) {
        _PartMappingSteps steps;
        if (const auto group = PictureGroups.find(partType); group != PictureGroups.end())
            steps.PictureGroup = group->second;
        steps.Shape = ShapeTypes.count(partType) != 0;
        source = type->second.emplace(srcPartType, std::move(steps)).first;
    }
    return source->second;
}

const _AttrMappingStep& CConverPrj::AttrMappingStep(_NodeMappingSteps& steps, std::size_t& next,
                                                    std::string_view partType, std::string_view srcPartType,
                                                    std::string_view mappingNode, std::string_view attr) {
    auto& attrs = steps.Attrs;
    while (next < attrs.size() && std::string_view(attrs[next].first) < attr)
        ++next;
    if (next < attrs.size() && attrs[next].first == attr)
        return attrs[next++].second;
    _AttrMappingStep step;
    const bool isLabel = mappingNode == "Label";
    const bool isChannel = mappingNode == "Channel";
    // A label or channel node is never a bar's alarm area, the one node whose own name the rule reads.
    step.KeepsTemplate = KeepsTemplate(partType, srcPartType, mappingNode, attr, isLabel || isChannel,
                                       ShapeTypes.count(partType) != 0);
    step.WriteAddr = attr == "WriteAddr";
    for (const int shaped : {0, 1}) {
        _AttrSource& source = step.Source[shaped];
        source.Mapped =
            MapPartAttribute(steps.Rule, partType, shaped == 1, attr, source.SrcNode, source.SrcAttr);
        if (source.Mapped != 0)
            continue;
        const std::string_view srcAttr = source.SrcAttr;
        // Every label and channel node reads the source node of its own number.
        source.ReadNode = !isLabel && !isChannel                                       ? _ReadNode::Source
                          : isLabel && attr == "CharSize" && srcPartType == "DownList" ? _ReadNode::General
                                                                                       : _ReadNode::Own;
        const std::string_view readNode = source.ReadNode == _ReadNode::Source    ? source.SrcNode
                                          : source.ReadNode == _ReadNode::General ? "General"
                                                                                  : mappingNode;
        source.Source = SourceRuleOf(srcPartType, readNode, srcAttr);
        if (attr == "IsKeyBoardRemark")
            source.Value = _ValueRule::KeyBoardRemark;
        else if (srcAttr == "DispType" || srcAttr == "DataFormat")
            source.Value =
                isChannel && attr == "DataFormat" ? _ValueRule::ChannelDataFormat : _ValueRule::DataFormat;
        else if (attr == "MarkRange")
            source.Value = _ValueRule::MarkRange;
        else if (UsesStartTime(srcPartType) && srcAttr == "StartTime")
            source.Value = _ValueRule::StartTime;
        else if (srcAttr == "TimeSpan" && srcPartType != "HisDiscRecordGraph")
            // A history disc record graph's span is a unit of its own (0 day, 1 week, 2 month), which
            // ConverDiscRecord converts from the source number.
            source.Value = _ValueRule::TimeSpan;
        else if (srcAttr == "MarkRange" &&
                 (srcPartType == "HisDiscRecordGraph" || srcPartType == "DiscRecordGraph"))
            source.Value = _ValueRule::DiscRecordRange;
        else
            source.Value = ValueRuleByType(partType, srcAttr);
        source.General = GeneralRuleOf(srcAttr);
        source.BmpIndex = srcAttr == "BmpIndex";
        source.FigureFile = srcAttr == "FigureFile";
        source.KeyValue = srcAttr == "keyValue";
        source.XYAddress = partType == "XYGraph" && srcAttr == "WordAddr";
        source.XYUse = partType == "XYGraph" && srcAttr == "Use";
    }
    return attrs
        .emplace(attrs.begin() + static_cast<std::ptrdiff_t>(next), std::string(attr), std::move(step))
        ->second;
}

int CConverPrj::ConverPart(_mavoPartInfo src, _qxPartInfo& part) {
    const std::string& srcType = src.PartType;
    CurPartName = part.PartName;
    SetPartTypeName(srcType);
    const std::string caption = FormatWString(PartCaptionFormat, part.PartName);
    if (SupportFlag != 1) {
        AddReportAlarm(kReportLevel1, kReportLevel2, CurScreenNo, part.PartName, caption);
        return 1;
    }
    AddReportInfo(kReportLevel1, kReportLevel2, CurScreenNo, part.PartName, caption);
    return ConverPartAttrs(src, part);
}

int CConverPrj::ConverPartAttrs(_mavoPartInfo& src, _qxPartInfo& part) {
    const std::string_view srcType = src.PartType;
    IsTransparent = false;
    // The flat look is the part's own: a text that this part does not set has its start value, never the
    // value of a part converted before it. Only a part that ends with the flag set has changed the map.
    if (DrawAttrFlag)
        DrawAttrMap = DefaultDrawAttrMap();
    DrawAttrFlag = false;
    // Set by this part's own BmpIndex, if it has one: a rotating picture without one is sized by the
    // default, never by the picture of a part converted before it.
    CurGalleryIndex = 0;
    const MavoAttrMap* general = FindNode(src.Nodes, "General");
    const int wordCount = general != nullptr ? IntOf(*general, "nuCount") : 0;
    const int formatCode = FormatCodeOf(general);

    // The checks may cap values of the source record, which the mapping then copies.
    CheckPartAttrs(src.PartType, src.Nodes);
    int numericResult = -1;
    if (srcType == "Numeric" || srcType == "String")
        numericResult = ConverNumericFormat(src.Nodes);

    // The type the part was classified as; the type converters below may rename the part.
    const std::string typeName = part.PartType;
    const std::string_view type = typeName;
    // What the tables decide about the part type and each attribute is worked out once per part type and
    // source type.
    _PartMappingSteps& mappingSteps = PartMappingSteps(type, srcType);
    _PartZekInfo zek;
    int pictureResult = -1;
    if (IsTransparent) {
        pictureResult = -2;
    } else if (mappingSteps.PictureGroup) {
        pictureResult = ConverPartPicture(*mappingSteps.PictureGroup, src.Nodes, zek);
        HighestPictureId = std::max(HighestPictureId, pictureResult);
    }
    std::string startTime;
    ConverStartTimeType(startTime, src);
    if (srcType == "Text" && HasTextMoveZoom(src.Nodes))
        AddPartWarning("STR_4686");

    ShapePatternValue = 0;
    const bool shape = mappingSteps.Shape;
    if (shape)
        SetShapePatternValue(src.Nodes);
    int decimals = type == "MeterGraph" ? GetMeterDecimalPoint(src.Nodes) : 0;
    int keyValueMode = 0;
    std::vector<std::string> states;
    if (type == "WordShow")
        keyValueMode = ConverWordShowStates(src.Nodes, states) == 0 ? 2 : 1;
    int keyIndex = 0;
    std::size_t stateIndex = 0;
    bool xyChannelFlag = false;

    const int shaped = ShapePatternValue != 0 ? 1 : 0;
    static const std::string kGeneralNode = "General";
    // The source node read last: most attributes of a node are read from the same source node, which the
    // loop below never changes. Its name is a copy: a new step may move the steps' names.
    std::string lastReadName;
    const MavoAttrMap* lastReadNode = nullptr;
    bool lastReadKnown = false;
    for (auto& [nodeName, attrs] : part.Nodes) {
        const bool isLabel = nodeName.starts_with("Label");
        const bool isChannel = nodeName.starts_with("Channel");
        const std::string_view mappingNode = isLabel     ? "Label"
                                             : isChannel ? "Channel"
                                                         : std::string_view(nodeName);
        const bool defaultValueNode = mappingNode == "DefaultValue";
        // A label or channel node reads the source node of its own name for most of its attributes.
        const MavoAttrMap* ownNode = isLabel || isChannel ? FindNode(src.Nodes, nodeName) : nullptr;
        auto nodeSteps = mappingSteps.Nodes.find(mappingNode);
        if (nodeSteps == mappingSteps.Nodes.end())
            nodeSteps = mappingSteps.Nodes
                            .emplace(mappingNode, _NodeMappingSteps{FindMappingRule(type, mappingNode), {}})
                            .first;
        std::size_t nextStep = 0;
        bool xyNoAddress = false;
        int xyUse = 0;
        for (auto& [attrName, target] : attrs) {
            // Parts of one type have the same attributes: the step is nearly always the next one.
            auto& steps = nodeSteps->second.Attrs;
            const _AttrMappingStep& step =
                nextStep < steps.size() && textwords::Equal(steps[nextStep].first, attrName)
                    ? steps[nextStep++].second
                    : AttrMappingStep(nodeSteps->second, nextStep, type, srcType, mappingNode, attrName);
            if (numericResult == 0 && step.WriteAddr) {
                target.clear();
                continue;
            }
            if (step.KeepsTemplate)
                continue;
            if (defaultValueNode)
                break;

            const _AttrSource& from = step.Source[shaped];
            if (from.Mapped == 1)
                continue;
            if (from.Mapped < 0)
                return -1;
            const MavoAttrMap* readNode = ownNode;
            if (from.Source.Read != _SourceRead::Fixed && from.ReadNode != _ReadNode::Own) {
                const std::string& name = from.ReadNode == _ReadNode::Source ? from.SrcNode : kGeneralNode;
                if (!lastReadKnown || !textwords::Equal(lastReadName, name)) {
                    const auto found = src.Nodes.find(std::string_view(name), from.Source.NodeHint);
                    lastReadNode = found != src.Nodes.end() ? &found->second : nullptr;
                    lastReadName = name;
                    lastReadKnown = true;
                }
                readNode = lastReadNode;
            }
            std::string value = ReadSourceNodeValue(*this, src.PartType, readNode, from.SrcAttr, from.Source);

            if (from.XYAddress && value.empty())
                xyNoAddress = true;
            else if (from.XYUse && !value.empty())
                xyUse = TextToInt(value);
            if (keyValueMode != 0 && from.KeyValue) {
                if (keyValueMode == 1)
                    target = std::to_string(keyIndex++);
                else if (stateIndex < states.size())
                    target = states[stateIndex++];
                continue;
            }
            if (value.empty() && !from.BmpIndex)
                continue;

            if (!value.empty()) {
                switch (from.Value) {
                case _ValueRule::KeyBoardRemark:
                    value = "1";
                    break;
                case _ValueRule::DataFormat:
                case _ValueRule::ChannelDataFormat:
                    ConverPartDataFormat(wordCount, value, from.Value == _ValueRule::ChannelDataFormat);
                    break;
                case _ValueRule::MarkRange:
                    decimals = ConverMarkRange(formatCode, value, decimals);
                    break;
                case _ValueRule::StartTime:
                    value = startTime;
                    break;
                case _ValueRule::TimeSpan:
                    ConverTimeSpan(value);
                    break;
                case _ValueRule::DiscRecordRange:
                    value = DiscRecordRange(value);
                    break;
                default:
                    ApplyValueRule(from.Value, GeneralRuleOf(from), from.SrcAttr, value);
                    break;
                }
            }

            if (from.BmpIndex) {
                if (pictureResult >= 0)
                    target = std::to_string(zek.PictureId);
                else if (pictureResult == -1 || pictureResult == -2)
                    target = "-1";
                else if (!value.empty())
                    target = std::move(value);
                // A part of the picture library without a picture number keeps the template's "-1" (no
                // picture) rather than an empty number.
            } else if (from.FigureFile) {
                target.clear();
            } else {
                target = std::move(value);
            }
        }
        if (type == "XYGraph" && xyNoAddress && xyUse == 1)
            xyChannelFlag = true;
    }

    if (DrawAttrFlag)
        part.Nodes["SVGColor"] = DrawAttrMap;
    ConverByPartType(src, part, formatCode);

    const std::string_view finalType = part.PartType;
    if (finalType == "BitSwitch")
        ConverBitSwitchGlint(part.Nodes);
    else if (keyValueMode != 0)
        ConverWordShowBuzzer(part.Nodes);
    if (shape)
        ConverShapeLineType(part.Nodes);
    if (TrigHideTypes.count(finalType) != 0)
        ConverTrigHide(part.Nodes);
    if (decimals != 0)
        AddPartError("STR_4689");
    if (srcType == "AlarmHistory" || srcType == "AlarmTable" || srcType == "AlLogDisp")
        AddPartError("STR_4710");
    if (type == "XYGraph")
        ConverXYSampling(part.Nodes, xyChannelFlag);
    if (srcType == "CmpFuncFunc")
        ConverCmpFuncFunc(src.Nodes, part.Nodes);
    return 0;
}

// The converter of the part's type, after the attribute mapping; some types are renamed here.
void CConverPrj::ConverByPartType(const _mavoPartInfo& src, _qxPartInfo& part, int formatCode) {
    const std::string_view srcType = src.PartType;
    const std::string typeName = part.PartType;
    const std::string_view type = typeName;
    NodeMap& nodes = part.Nodes;
    if (type == "FunctionSwitch") {
        ConverFunctionSwitch(src.Nodes, nodes);
    } else if (type == "WordSwitch" || type == "WordShow") {
        const std::string* clickTime = FindAttr(nodes, "General", "ClickTime");
        std::string* useClickTime = FindAttr(nodes, "General", "UseClickTime");
        if (clickTime != nullptr && TextToInt(*clickTime) != 0 && useClickTime != nullptr)
            *useClickTime = "1";
    } else if (type == "Numeric") {
        ConverNumericDataLimit(nodes);
    } else if (type == "AlLogDisp" || type == "LogDisp") {
        ConverLogDispTable(src, nodes);
    } else if (srcType == "DirShow" || srcType == "InShow") {
        ConverWindowScreen(src.PartType, nodes);
    } else if (type == "HisTrend" || type == "LiveTrend" || type == "XYGraph" || type == "HistoryXYPart") {
        ConverTrendChannels(nodes);
    } else if (type == "RotatePic") {
        ConverRotatePic(formatCode, nodes);
    } else if (type == "Grid") {
        ConverGrid(nodes);
    } else if (type == "Arc") {
        ConverArc(nodes);
    } else if (type == "AlarmTable" || type == "AlarmHistory") {
        part.PartType = "AlLogDisp";
    } else if (type == "Bar") {
        ConverBar(nodes);
    } else if (type == "Polygon" || type == "PolyLine") {
        ConverPolygon(nodes);
    } else if (type == "Circle") {
        ConverCircle(nodes);
    } else if (type == "ArcScale") {
        ConverArcScale(nodes);
    } else if (type == "Rect") {
        ConverRect(src.Nodes, nodes);
    } else if (type == "RecipeTrans") {
        part.PartType = "WordSwitch";
        ConverRecipeTrans(src.Nodes, nodes);
    } else if (type == "RecipeDisp") {
        part.PartType = "RecipeList";
    } else if (type == "HisDiscRecordGraph" || type == "DiscRecordGraph") {
        part.PartType = "DiscRecord";
        ConverDiscRecord(nodes, type == "HisDiscRecordGraph" ? 1 : 0);
    }
}
