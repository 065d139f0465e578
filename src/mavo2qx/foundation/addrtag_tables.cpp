// Loading the tables of the address converter: the address attributes of parts, the PLC protocol
// conversion table, and per project the address-library names and the register map.
#include "foundation/addrtag.h"
#include "foundation/language.h"
#include "foundation/log.h"
#include "foundation/xmlload.h"

#include <algorithm>
#include <array>

namespace {

// Each register section of a protocol starts with the panel's own data registers, which keep their
// names: HDW words (library type 12, target 9912) and HDX bits (120, target 9120). Being first, they
// take every HDW and HDX address before any PLC register can.
_RegisterMapInfo HeaderRow(int row, int kind) {
    // The fields are, in order: row, kind, Type, SrcIndex, Index, SrcRid and Rid. Because Type is
    // 0, TypeSuffix adds nothing, so "HDW5" converts to "HDW5" and its number is unchanged.
    return kind == 1 ? _RegisterMapInfo{row, 1, 0, 12, 9912, "HDW", "HDW"}
                     : _RegisterMapInfo{row, 0, 0, 120, 9120, "HDX", "HDX"};
}

// The kind chooses the map that receives every AddrNode of the section: 1 sends them to the
// word-name map and 0 to the bit-name map.
struct AddrTagSection {
    const char* xpath;
    int kind;
};
// Word and indirect address attributes both count as word names. IsAddrTagName looks at the bit
// names first, so a name listed in both maps reports kind 0.
constexpr std::array<AddrTagSection, 3> kAddrTagSections{{
    {"/AddrTag/WordAddr/AddrNode", 1},
    {"/AddrTag/IndirectAddr/AddrNode", 1},
    {"/AddrTag/AddrType/AddrNode", 0},
}};

// Row and kind are not compared, so the same register repeated by a second protocol, or under the
// other kind, counts as the same row.
bool SameRegisterRow(const _RegisterMapInfo& a, const _RegisterMapInfo& b) {
    return a.Type == b.Type && a.SrcIndex == b.SrcIndex && a.Index == b.Index && a.SrcRid == b.SrcRid &&
           a.Rid == b.Rid;
}

} // namespace

// ConverAddr upper-cases the first three characters of an unmapped address and looks them up here.
// A known prefix chooses message STR_5004 and any other prefix chooses STR_5001.
CAddrConver::CAddrConver() : m_registerTypes{"HDW", "HSW", "HPW", "RPW", "HDX", "HSX", "HPX"} {}

CAddrConver::~CAddrConver() = default;

// A failure to load the attribute file does not show in the result, which comes only from the
// protocol table. Both loaders record the first failure text in LoadFailure.
int CAddrConver::InitConverTables(const std::filesystem::path& dataDir) {
    InitMapAddrByFile(dataDir);
    return InitPlcProtocolList(dataDir);
}

int CAddrConver::InitMapAddrByFile(const std::filesystem::path& dataDir) {
    // Language id 0 selects kAddrAttribFile, and every other id selects kAddrAttribFileEn.
    const bool chinese = GetLanguageTable().GetLanguageId() == 0;
    return LoadAddrAttribFile(dataDir / (chinese ? kAddrAttribFile : kAddrAttribFileEn));
}

int CAddrConver::LoadAddrAttribFile(const std::filesystem::path& file) {
    pugi::xml_document doc;
    // On failure the name maps keep whatever they already held. Only the first failure of any
    // loader is kept in LoadFailure.
    if (const std::string reason = LoadXmlOrReason(doc, file, XmlFile::Data); !reason.empty()) {
        const std::string failure = file.string() + ": " + reason;
        MAVO_LOG_ERROR("加载AddrAttrib的xml失败: " << failure);
        if (LoadFailure.empty())
            LoadFailure = failure;
        return -1;
    }
    for (const AddrTagSection& section : kAddrTagSections) {
        auto& names = section.kind == 1 ? m_wordTagNames : m_bitTagNames;
        for (const pugi::xpath_node& node : doc.select_nodes(section.xpath)) {
            // emplace keeps the first entry of a name.
            names.emplace(node.node().attribute("AddrName").as_string(),
                          node.node().attribute("ShowName").as_string());
        }
    }
    return 0;
}

int CAddrConver::InitPlcProtocolList(const std::filesystem::path& dataDir) {
    return LoadPlcConverTable(dataDir / kPlcConverTableFile);
}

int CAddrConver::LoadPlcConverTable(const std::filesystem::path& file) {
    if (const std::string reason = LoadXmlOrReason(m_convTableDoc, file, XmlFile::Data); !reason.empty()) {
        const std::string failure = file.string() + ": " + reason;
        MAVO_LOG_ERROR("加载PLCConverTable.xml失败: " << failure);
        if (LoadFailure.empty())
            LoadFailure = failure;
        // The document is kept after a successful load because LoadPlcRegisterMap reads its
        // register sections later. Resetting it here makes those later reads find no plc nodes.
        m_convTableDoc.reset();
        return -1;
    }
    // Rows are the 1-based positions of the plc nodes in document order. LoadPlcRegisterMap finds
    // a node again by counting the same XPath, so both places must select the same nodes.
    int row = 0;
    for (const pugi::xpath_node& node : m_convTableDoc.select_nodes("/plcdesc/plc")) {
        const pugi::xml_node plc = node.node();
        AddPlcProtocol(++row, plc.attribute("SrcPlctype").as_string(), plc.attribute("SrcDriver").as_string(),
                       plc.attribute("Plctype").as_string(), plc.attribute("Driver").as_string());
    }
    return 0;
}

void CAddrConver::AddPlcProtocol(int row, std::string_view SrcPlctype, std::string_view SrcDriver,
                                 std::string_view Plctype, std::string_view Driver) {
    // A later plc with the same source type and driver replaces an earlier one. For example, if
    // rows 3 and 7 share a pair, lookups of that pair get row 7.
    m_protocols.insert_or_assign(std::pair{std::string(SrcPlctype), std::string(SrcDriver)},
                                 _PlcProtocolInfo{row, std::string(SrcPlctype), std::string(SrcDriver),
                                                  std::string(Plctype), std::string(Driver)});
}

int CAddrConver::LoadAddrLibNames(const std::filesystem::path& projectFile) {
    // A project that does not load leaves an empty document: no names and no connections.
    pugi::xml_document projectDoc;
    LoadXmlAnyEncoding(projectDoc, projectFile);
    return LoadAddrLibNames(projectDoc);
}

// Both collections are cleared before they are filled, so a second project does not inherit the
// first one's names or connections. InitRegisterMap reads m_projectConnections, so it has to run
// after this.
int CAddrConver::LoadAddrLibNames(const pugi::xml_node& projectDoc) {
    m_addrLibNames.clear();
    for (const pugi::xpath_node& name : projectDoc.select_nodes("/project/AddressLib/Address/@Name")) {
        if (*name.attribute().value() != '\0') {
            m_addrLibNames.emplace(name.attribute().value());
        }
    }
    m_projectConnections.clear();
    for (const pugi::xpath_node& node : projectDoc.select_nodes("/project/PlcSet/Connection/PLC")) {
        m_projectConnections.emplace_back(node.node().attribute("Type").as_string(),
                                          node.node().attribute("Driver").as_string());
    }
    return 0;
}

// The simulator pair is loaded first, so its rows lead m_registerMap and win the first-match scans
// of MapRegister. A connection with no entry in m_protocols adds no rows.
int CAddrConver::InitRegisterMap() {
    std::vector<std::pair<std::string, std::string>> connections{
        {std::string(kSimulatorPlcType), std::string(kSimulatorPlcDriver)}};
    for (const auto& [type, driver] : m_projectConnections) {
        // Simulator connections are already covered by the first pair.
        if ((type == kSimulatorPlcType || type == "KORVANET KORVANET") && driver == kSimulatorPlcDriver) {
            continue;
        }
        connections.emplace_back(type, driver);
    }
    m_registerMap.clear();
    for (const auto& connection : connections) {
        const auto found = m_protocols.find(connection);
        if (found != m_protocols.end()) {
            LoadPlcRegisterMap(found->second.row);
        }
    }
    return 0;
}

// When no plc node has this position, plc stays a null node with no children and nothing is added.
int CAddrConver::LoadPlcRegisterMap(int row) {
    pugi::xml_node plc;
    int position = 0;
    for (const pugi::xpath_node& node : m_convTableDoc.select_nodes("/plcdesc/plc")) {
        if (++position == row) {
            plc = node.node();
            break;
        }
    }
    // The header row is appended without a duplicate check, so every wordaddr or bitaddr section
    // of every loaded protocol begins with its own HDW or HDX row.
    for (const pugi::xml_node section : plc.children()) {
        const std::string_view name = section.name();
        int kind = 0;
        if (name == "wordaddr") {
            kind = 1;
        } else if (name != "bitaddr") {
            continue; // other sections carry no registers
        }
        AppendRegisterRow(HeaderRow(row, kind), false);
        for (const pugi::xml_node res : section.children("res")) {
            _RegisterMapInfo info{row,
                                  kind,
                                  res.attribute("Type").as_int(),
                                  res.attribute("SrcIndex").as_int(),
                                  res.attribute("Index").as_int(),
                                  res.attribute("SrcRid").as_string(),
                                  res.attribute("Rid").as_string()};
            // A res node without SrcRid or Rid is dropped. Missing numeric attributes become 0
            // through as_int.
            if (!info.SrcRid.empty() && !info.Rid.empty()) {
                AppendRegisterRow(info, true);
            }
        }
    }
    return 0;
}

void CAddrConver::AppendRegisterRow(const _RegisterMapInfo& info, bool checkDuplicate) {
    // A row equal to one already loaded (another protocol with the same register, of either kind)
    // would never be reached.
    if (checkDuplicate && std::any_of(m_registerMap.begin(), m_registerMap.end(),
                                      [&](const _RegisterMapInfo& r) { return SameRegisterRow(r, info); })) {
        return;
    }
    m_registerMap.push_back(info);
}

// The result is -1 for an unknown pair and -2 when the pair has an empty target type or driver; in
// both cases the arguments are unchanged. On 0 they are overwritten with the target pair.
int CAddrConver::FindPlcProtocol(std::string& type, std::string& driver) const {
    const auto found = m_protocols.find(std::pair{type, driver});
    if (found == m_protocols.end()) {
        return -1;
    }
    if (found->second.Plctype.empty() || found->second.Driver.empty()) {
        return -2;
    }
    type = found->second.Plctype;
    driver = found->second.Driver;
    return 0;
}
