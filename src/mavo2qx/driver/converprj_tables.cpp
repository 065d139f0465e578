// Start-up tables of the converter: panel models, combined-function step defaults and the part-type sets
// that decide which parts get the shape and trigger-hide conversions.
#include "driver/converprj.h"
#include "foundation/log.h"
#include "foundation/xmlload.h"

namespace {

// Integer attribute, 0 when it is missing or does not start with a number.
int AttrAsInt(const pugi::xml_node& node, const char* name) {
    return node.attribute(name).as_int(0);
}

} // namespace

// Reads every /Hmi/HmiType row into ConHmiTypeMap, keyed by its Mavo attribute. A numeric
// attribute that is missing becomes 0. A later row for the same model replaces an earlier one.
// Returns -1 before any row is read when the file does not load.
int CConverPrj::InitConHmiTypeMap() {
    const std::filesystem::path path = m_dataDir / "ConHmiType.xml";
    pugi::xml_document doc;
    // The reason is both logged and passed to NoteTableFailure. That call keeps only the first
    // failure, so TableLoadFailure names the earliest table that failed.
    if (const std::string reason = LoadXmlOrReason(doc, path, XmlFile::Data); !reason.empty()) {
        MAVO_LOG_ERROR("加载ConHmiType.xml失败: " << path.string() << ": " << reason);
        NoteTableFailure(path, reason);
        return -1;
    }
    for (const pugi::xpath_node& hit : doc.select_nodes("/Hmi/HmiType")) {
        const pugi::xml_node row = hit.node();
        _ConHmiTypeInfo info;
        info.HmiIndex = AttrAsInt(row, "HmiIndex");
        info.PortDeal = AttrAsInt(row, "PortDeal");
        info.Width = AttrAsInt(row, "Width");
        info.Height = AttrAsInt(row, "Height");
        info.QX = row.attribute("QX").value();
        ConHmiTypeMap[row.attribute("Mavo").value()] = std::move(info);
    }
    return 0;
}

// `info` is left untouched when the model has no row.
bool CConverPrj::GetConHmiType(const std::string& mavoModel, _ConHmiTypeInfo& info) const {
    const auto it = ConHmiTypeMap.find(mavoModel);
    if (it == ConHmiTypeMap.end())
        return false;
    info = it->second;
    return true;
}

// Copies each attribute of the first /Data/CmpFuncFunc/Label element into CmpFuncLabels, attribute
// name to value. When that element is absent, select_node yields a null node with no attributes,
// so nothing is added and the result is still 0.
int CConverPrj::InitDataByXml() {
    const std::filesystem::path path = m_dataDir / "InitData.xml";
    pugi::xml_document doc;
    if (const std::string reason = LoadXmlOrReason(doc, path, XmlFile::Data); !reason.empty()) {
        MAVO_LOG_ERROR("加载InitData.xml失败: " << path.string() << ": " << reason);
        NoteTableFailure(path, reason);
        return -1;
    }
    const pugi::xml_node label = doc.select_node("/Data/CmpFuncFunc/Label").node();
    for (const pugi::xml_attribute& attr : label.attributes())
        CmpFuncLabels[attr.name()] = attr.value();
    return 0;
}

void CConverPrj::InitTrigHideTypes() {
    // The assignment replaces the whole set, so calling this again does not add duplicates.
    TrigHideTypes = {"BitSwitch", "DownList", "WordSwitch", "FunctionSwitch", "IndicatorLamp",
                     "WordShow",  "Numeric",  "String",     "CmpFuncFunc"};
}

void CConverPrj::InitShapeTypes() {
    ShapeTypes = {"Polygon", "ArcScale", "LineScale", "PolyLine", "Rect", "Arc", "Circle", "Line", "Grid"};
}

// The flag is set before loading, so GalleryNames never retries a load that failed. Only a direct
// caller receives the failure text.
std::string CConverPrj::LoadGalleryNames() {
    m_galleryNamesRead = true;
    return m_galleryNames.Load(m_dataDir / "ZEKPath.xml");
}

// Loads on first use; the failure text returned by LoadGalleryNames is dropped here.
const CGalleryNameMap& CConverPrj::GalleryNames() {
    if (!m_galleryNamesRead)
        LoadGalleryNames();
    return m_galleryNames;
}

void CConverPrj::NoteTableFailure(const std::filesystem::path& file, const std::string& reason) {
    if (TableFailure.empty())
        TableFailure = file.string() + ": " + reason;
}

// A failure of this converter's own tables takes precedence over that of the address converter.
// The result is empty only when neither failed.
std::string CConverPrj::TableLoadFailure() const {
    return !TableFailure.empty() ? TableFailure : AddrConver.LoadFailure;
}

int CConverPrj::InitAddrLibTag(const std::filesystem::path& srcPrjFile) {
    // A project that does not load simply has no names and no connections.
    pugi::xml_document doc;
    // The load result is ignored; an unloaded document simply has no nodes for the overload below.
    LoadXmlAnyEncoding(doc, srcPrjFile);
    return InitAddrLibTag(doc);
}

int CConverPrj::InitAddrLibTag(const pugi::xml_node& srcPrjDoc) {
    // A -1 in TablesStatus means the start-up tables did not load, so no address tables are built
    // for the project.
    if (TablesStatus == -1) {
        MAVO_LOG_ERROR("初始化地址库标签失败");
        return -1;
    }
    // This order is required: InitRegisterMap builds its rows from the connections that
    // LoadAddrLibNames has just read.
    AddrConver.LoadAddrLibNames(srcPrjDoc);
    AddrConver.InitRegisterMap();
    return 0;
}
