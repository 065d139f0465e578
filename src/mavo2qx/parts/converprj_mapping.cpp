// The parts mapping table (PartsMapping.xml): for every target part type the nodes and attributes of a
// converted part, the source node and attribute that feed each of them and their template values.
#include "driver/converprj.h"
#include "foundation/log.h"
#include "foundation/xmlload.h"

#include <array>
#include <string_view>

namespace {

// The target part types, in the order their rule maps are read.
constexpr std::array<std::string_view, 44> kTargetPartTypes = {"BitSwitch",
                                                               "IndicatorLamp",
                                                               "WordSwitch",
                                                               "WordShow",
                                                               "FunctionSwitch",
                                                               "Numeric",
                                                               "String",
                                                               "DateDisplay",
                                                               "TimeDisplay",
                                                               "keystoke",
                                                               "MeterGraph",
                                                               "Clock",
                                                               "Bar",
                                                               "RunBar",
                                                               "Text",
                                                               "AlLogDisp",
                                                               "LogDisp",
                                                               "InShow",
                                                               "FileList",
                                                               "HisTrend",
                                                               "LiveTrend",
                                                               "XYGraph",
                                                               "HistoryXYPart",
                                                               "DownList",
                                                               "Bitmap",
                                                               "CmpFuncFunc",
                                                               "RotatePic",
                                                               "PrintRect",
                                                               "Custom_Part",
                                                               "Grid",
                                                               "Line",
                                                               "Circle",
                                                               "Rect",
                                                               "PolyLine",
                                                               "LineScale",
                                                               "ArcScale",
                                                               "Polygon",
                                                               "Arc",
                                                               "AlarmTable",
                                                               "AlarmHistory",
                                                               "RecipeTrans",
                                                               "RecipeDisp",
                                                               "HisDiscRecordGraph",
                                                               "DiscRecordGraph"};

// Sets an attribute, adding it when absent.
void Force(AttrMap& attrs, const char* name, const char* value) {
    // Runs after the document's DefaultValue attributes are merged, so the forced value replaces
    // whatever the mapping file gave.
    attrs[name] = value;
}

} // namespace

// Loads PartsMapping.xml once and builds both views of it, the per-type template rules and the
// mapping index, then loads the register table. It returns 0 on success, -1 when tables were
// already attempted, -2 when the XML fails and -4 when the register table fails.
int CConverPrj::LoadPartsMappingTable() {
    // Only a status of -1 allows loading, so a second call after a successful parse returns -1
    // without reloading.
    if (TablesStatus != -1)
        return -1;
    const std::filesystem::path path = m_dataDir / "PartsMapping.xml";
    if (const std::string reason = LoadXmlOrReason(PartsMappingDoc, path, XmlFile::Data); !reason.empty()) {
        MAVO_LOG_ERROR("加载PartsMapping.xml失败: " << path.string() << ": " << reason);
        NoteTableFailure(path, reason);
        // The document is emptied and TablesStatus stays -1 on this path, so a later call can try
        // to load again.
        PartsMappingDoc.reset();
        return -2;
    }
    // The status is set before the register table loads, so a -4 result still blocks a retry: the
    // next call returns -1.
    TablesStatus = 0;
    // Both readers walk PartsMappingDoc, which must be loaded at this point; neither call's result
    // is checked.
    ReadPartsMapping();
    IndexPartsMapping();
    if (LoadRegisterTable() != 0) {
        MAVO_LOG_ERROR("加载Register.xml失败");
        return -4;
    }
    return 0;
}

// Rebuilds LabelTemplate, ChannelTemplates and PartRules from scratch on each call. It always
// returns 0, even when some types are missing from the document.
int CConverPrj::ReadPartsMapping() {
    LabelTemplate.clear();
    for (const char* name :
         {"Bold", "Status", "Pattern", "FrnColor", "BgColor", "LaIndexID", "CharSize", "LaFrnColor"})
        LabelTemplate[name] = "";

    // The channel templates share their first attributes; each type then adds its own.
    AttrMap channel = {{"Use", ""}, {"Status", ""}, {"LineColor", ""}, {"LineType", ""}};
    // Copied before LineWidth is added, so only the two disc record graph templates lack
    // LineWidth. For example, DiscRecordGraph ends with Use, Status, LineColor, LineType,
    // ShowScale, ScaleColor and DataLimit.
    AttrMap disc = channel;
    channel["LineWidth"] = "";
    // These four copies all carry LineWidth; history then gains XYID, xy gains WordAddr,
    // DataFormat and Count, and hisTrend gains SubID.
    AttrMap history = channel;
    AttrMap xy = channel;
    AttrMap live = channel;
    AttrMap hisTrend = channel;
    hisTrend["SubID"] = "";
    for (const char* name : {"WordAddr", "DataFormat", "Count"})
        xy[name] = "";
    history["XYID"] = "";
    for (const char* name : {"ShowScale", "ScaleColor", "DataLimit"})
        disc[name] = "";
    AttrMap hisDisc = disc;
    hisDisc["SubID"] = "";
    ChannelTemplates = {{"HisTrend", hisTrend},
                        {"LiveTrend", live},
                        {"XYGraph", xy},
                        {"HistoryXYPart", history},
                        {"HisDiscRecordGraph", hisDisc},
                        {"DiscRecordGraph", disc}};

    // PartRules[name] creates an entry even for a type the document lacks, leaving it empty; the
    // 255 or 254 result is dropped.
    for (std::string_view type : kTargetPartTypes) {
        const std::string name(type);
        ReadAttrDefaults(name, PartRules[name]);
    }
    return 0;
}

// Fills rules with one attribute map per element child of the type's node, merging the attribute
// names with their defaults. It returns 255 when the type node is absent, 254 when no rule
// results, and 0 otherwise.
int CConverPrj::ReadAttrDefaults(const std::string& partType, NodeMap& rules) {
    rules.clear();
    const pugi::xml_node typeNode = PartsMappingDoc.document_element().child(partType.c_str());
    if (!typeNode)
        return 255;
    for (const pugi::xml_node& node : typeNode.children()) {
        if (node.type() != pugi::node_element)
            continue;
        AttrMap attrs;
        // Only the first Attribute child and the first DefaultValue child are read. emplace gives
        // each listed name an empty value.
        for (const pugi::xml_attribute& attr : node.child("Attribute").attributes())
            attrs.emplace(attr.name(), "");
        // Defaults overwrite the empty values and may add names that Attribute did not list.
        for (const pugi::xml_attribute& attr : node.child("DefaultValue").attributes())
            attrs[attr.name()] = attr.value();
        std::string nodeName = node.name();
        // The single Label or Channel rule is stored under the first numbered name. For example,
        // <Label><DefaultValue Bold="1"/></Label> becomes rules["Label001"] with Bold "1".
        if (nodeName == "Label")
            nodeName = "Label001";
        else if (nodeName == "Channel")
            nodeName = "Channel001";
        ForceTemplateDefaults(partType, nodeName, attrs);
        // A node name that repeats replaces the attributes stored for the earlier one.
        rules[nodeName] = std::move(attrs);
    }
    // Bar gains AlarmArea0 to AlarmArea3, each with empty Status and AlarmValue. So a Bar present
    // in the document never returns 254.
    if (partType == "Bar") {
        for (int k = 0; k < 4; ++k)
            rules["AlarmArea" + std::to_string(k)] = {{"Status", ""}, {"AlarmValue", ""}};
    }
    return rules.empty() ? 254 : 0;
}

// Applies fixed template values per type and node after the document defaults, so these win over
// the XML.
void CConverPrj::ForceTemplateDefaults(const std::string& partType, const std::string& nodeName,
                                       AttrMap& attrs) {
    // BmpIndex is reset only when the rule already has it; the Force calls below add their
    // attributes when absent.
    if (const auto it = attrs.find("BmpIndex"); it != attrs.end())
        it->second = "-1";

    const std::string_view type = partType;
    const std::string_view node = nodeName;
    if (type == "Numeric" && node == "Extension") {
        Force(attrs, "Buzzer", "1");
        Force(attrs, "TouchState", "1");
    } else if (type == "MeterGraph" && node == "General") {
        Force(attrs, "ShowMeBg", "1");
        Force(attrs, "BackType", "1");
        Force(attrs, "MeterPinType", "1");
    } else if ((type == "AlLogDisp" || type == "AlarmHistory") && node == "General") {
        Force(attrs, "ShowFeild", "1,2,3,5,7,");
    } else if (type == "AlarmTable" && node == "General") {
        Force(attrs, "AlLogType", "1");
        Force(attrs, "ShowFeild", "1,2,3,5,7,");
    } else if (type == "Bar" && node == "General") {
        Force(attrs, "AreaCount", "1");
    } else if (type == "Clock" && node == "General") {
        Force(attrs, "MeterPinType", "1");
    } else if (type == "Polygon" && node == "General") {
        Force(attrs, "PatternNew", "1");
    }
}

// The attribute mapping asks the document, attribute by attribute, which source node and attribute feed
// a target attribute. The document never changes after loading, so the answers of those queries are
// gathered once here, each exactly as the first match in document order would give it.
void CConverPrj::IndexPartsMapping() {
    // Unlike ReadAttrDefaults, this reads every Attribute and DefaultValue child and keeps node
    // names as written, so Label and Channel are not renamed.
    MappingIndex.clear();
    const pugi::xml_node root = PartsMappingDoc.document_element();
    // When the root element is not named Part, the index stays empty.
    if (std::string_view(root.name()) != "Part")
        return;
    for (const pugi::xml_node& type : root.children()) {
        if (type.type() != pugi::node_element)
            continue;
        auto& nodes = MappingIndex[type.name()];
        for (const pugi::xml_node& node : type.children()) {
            if (node.type() != pugi::node_element)
                continue;
            _MappingNodeRule& rule = nodes[node.name()];
            // The HasMavoNode flag keeps the first MavoNode seen, even when its value is empty, so
            // a repeated node name does not change it.
            if (const pugi::xml_attribute mavoNode = node.attribute("MavoNode");
                mavoNode && !rule.HasMavoNode) {
                rule.HasMavoNode = true;
                rule.MavoNode = mavoNode.value();
            }
            for (const pugi::xml_node& attrs : node.children("Attribute"))
                for (const pugi::xml_attribute& attr : attrs.attributes())
                    rule.SourceAttrs.try_emplace(attr.name(), attr.value());
            for (const pugi::xml_node& defaults : node.children("DefaultValue"))
                for (const pugi::xml_attribute& attr : defaults.attributes())
                    rule.Defaults.insert(attr.name());
        }
    }
}
