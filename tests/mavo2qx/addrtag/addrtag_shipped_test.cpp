// The tables that ship in data/: they load, every protocol translates, and every register of every
// protocol converts to its own target name whatever other protocol a project connects to.
#include "foundation/addrtag.h"
#include "foundation/tempdir.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <pugixml.hpp>
#include <set>
#include <vector>

namespace {

// Every test here reads the shipped tables from the data folder of the source tree.
const std::filesystem::path kData = std::filesystem::path(MAVO_SOURCE_DIR) / "data";

// `kind` is 1 for a row under a wordaddr section and 0 for a row under any other section. `Type`
// picks the suffix Suffix appends, and SrcRid and Rid are the register names before and after
// conversion.
struct ShippedRow {
    int kind;
    int Type;
    std::string SrcRid, Rid;
};

// The source type and driver form the lookup key, and Plctype and Driver are the pair
// FindPlcProtocol must hand back. The rows follow in file order.
struct ShippedPlc {
    std::string SrcPlctype, SrcDriver, Plctype, Driver;
    std::vector<ShippedRow> rows;
};

// The table as the file says, read with pugixml alone.
std::vector<ShippedPlc> ReadShippedTable() {
    pugi::xml_document doc;
    // EXPECT rather than ASSERT lets a failed load return an empty list, which the size check in
    // EveryProtocolTranslates then stops.
    EXPECT_TRUE(doc.load_file((kData / kPlcConverTableFile).c_str()));
    std::vector<ShippedPlc> plcs;
    for (const pugi::xml_node plc : doc.child("plcdesc").children("plc")) {
        ShippedPlc p{plc.attribute("SrcPlctype").value(),
                     plc.attribute("SrcDriver").value(),
                     plc.attribute("Plctype").value(),
                     plc.attribute("Driver").value(),
                     {}};
        for (const pugi::xml_node section : plc.children()) {
            const int kind = std::string_view(section.name()) == "wordaddr" ? 1 : 0;
            for (const pugi::xml_node res : section.children("res")) {
                p.rows.push_back({kind, res.attribute("Type").as_int(), res.attribute("SrcRid").value(),
                                  res.attribute("Rid").value()});
            }
        }
        plcs.push_back(std::move(p));
    }
    return plcs;
}

// Each char goes through unsigned char because std::tolower is undefined for other negative
// values. An empty prefix matches any text.
bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

// Type 1 gives _B and 2 gives _D, the suffixes ConverAddr appends. Any other value gives none.
std::string Suffix(int type) {
    return type == 1 ? "_B" : type == 2 ? "_D" : "";
}

// A project file in `dir` whose PLC connections use the given protocols, in order.
std::filesystem::path WriteProject(const std::filesystem::path& dir, const std::string& name,
                                   const std::vector<const ShippedPlc*>& plcs) {
    // The file is rewritten on each call. Each PLC element is built in a document of its own so
    // pugixml escapes its type and driver, then saved raw, without a declaration, straight into
    // the stream.
    const std::filesystem::path file = dir / name;
    std::ofstream out(file);
    out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<project><PlcSet>";
    for (const ShippedPlc* plc : plcs) {
        pugi::xml_document quoted; // attribute values escaped by pugixml
        pugi::xml_node node = quoted.append_child("Connection").append_child("PLC");
        node.append_attribute("Type") = plc->SrcPlctype.c_str();
        node.append_attribute("Driver") = plc->SrcDriver.c_str();
        quoted.save(out, "", pugi::format_raw | pugi::format_no_declaration);
    }
    out << "</PlcSet></project>\n";
    return file;
}

// Only the attributes and the conversion table are loaded here. The register map depends on a
// project, so each test loads one with LoadAddrLibNames and calls InitRegisterMap itself.
std::unique_ptr<CAddrConver> ShippedConverter() {
    auto conver = std::make_unique<CAddrConver>();
    EXPECT_EQ(conver->LoadAddrAttribFile(kData / kAddrAttribFile), 0);
    EXPECT_EQ(conver->LoadPlcConverTable(kData / kPlcConverTableFile), 0);
    return conver;
}

TEST(AddrTagShipped, AddressAttributesLoadInBothLanguagesWithTheSameNames) {
    CAddrConver chinese, english;
    ASSERT_EQ(chinese.LoadAddrAttribFile(kData / kAddrAttribFile), 0);
    ASSERT_EQ(english.LoadAddrAttribFile(kData / kAddrAttribFileEn), 0);
    // This collects the names of one map and checks that none has an empty show name. Comparing
    // the two sets then shows that both language files list the same attributes.
    const auto names = [](const std::map<std::string, std::string, std::less<>>& map) {
        std::set<std::string> out;
        for (const auto& [name, show] : map) {
            EXPECT_FALSE(show.empty()) << name;
            out.insert(name);
        }
        return out;
    };
    EXPECT_EQ(names(chinese.GetWordTagNames()), names(english.GetWordTagNames()));
    EXPECT_EQ(names(chinese.GetBitTagNames()), names(english.GetBitTagNames()));
    // An attribute is either a word or a bit address, never both.
    for (const auto& [name, show] : chinese.GetWordTagNames()) {
        EXPECT_EQ(chinese.GetBitTagNames().count(name), 0u) << name;
    }
    // The attributes whose address may follow a leading word are known to the table.
    for (const char* name : {"IndirectAddrR", "IndirectAddrW", "ListTrig", "CustomAddr"}) {
        int kind = -1;
        std::string show;
        EXPECT_TRUE(chinese.IsAddrTagName(kind, show, name)) << name;
    }
}

TEST(AddrTagShipped, InitConverTablesReadsTheDataFolder) {
    CAddrConver conver;
    // A missing folder gives -1. After a good load the simulator protocol must be among the rows.
    EXPECT_EQ(conver.InitConverTables(kData), 0);
    EXPECT_FALSE(conver.GetWordTagNames().empty());
    std::string type = std::string(kSimulatorPlcType), driver = std::string(kSimulatorPlcDriver);
    EXPECT_EQ(conver.FindPlcProtocol(type, driver), 0);
    EXPECT_EQ(CAddrConver().InitConverTables(kData / "missing"), -1);
}

TEST(AddrTagShipped, EveryAddressAttributeOfThePartsMappingIsListed) {
    pugi::xml_document mapping;
    ASSERT_TRUE(mapping.load_file((kData / "PartsMapping.xml").c_str()));
    CAddrConver conver;
    ASSERT_EQ(conver.LoadAddrAttribFile(kData / kAddrAttribFile), 0);
    int listed = 0;
    // This takes every attribute of each Attribute element two levels below the root Part.
    // `listed` must end above 0, so an XPath that matches nothing cannot pass.
    for (const pugi::xpath_node& attr : mapping.select_nodes("/Part/*/*/Attribute/@*")) {
        const std::string_view source = attr.attribute().value();
        // Flags that say whether an address is used ("IsCorlorAddr", "UseFuncAddr") hold no address.
        if (source.find("Addr") == std::string_view::npos || source.starts_with("Is") ||
            source.starts_with("Use")) {
            continue;
        }
        int kind = -1;
        std::string show;
        EXPECT_TRUE(conver.IsAddrTagName(kind, show, source)) << source;
        ++listed;
    }
    EXPECT_GT(listed, 0);
}

TEST(AddrTagShipped, EveryProtocolTranslates) {
    const auto conver = ShippedConverter();
    const std::vector<ShippedPlc> plcs = ReadShippedTable();
    // At least six protocols guards against a table cut short or unread. FindPlcProtocol rewrites
    // type and driver in place.
    ASSERT_GE(plcs.size(), 6u);
    for (const ShippedPlc& plc : plcs) {
        std::string type = plc.SrcPlctype, driver = plc.SrcDriver;
        EXPECT_EQ(conver->FindPlcProtocol(type, driver), 0) << plc.SrcPlctype;
        EXPECT_EQ(type, plc.Plctype);
        EXPECT_EQ(driver, plc.Driver);
    }
}

TEST(AddrTagShipped, NoRegisterNameIsShadowedByAnEarlierPrefix) {
    // All protocols in the order of the file, each section behind its panel-register header, as a
    // project listing every protocol in that order loads them.
    std::vector<ShippedRow> order;
    // std::exchange returns the old flag and sets it. Each protocol thus gets one HDW header
    // before its first word row and one HDX header before its first bit row, matching the register
    // map in the table tests.
    for (const ShippedPlc& plc : ReadShippedTable()) {
        bool word = false, bit = false;
        for (const ShippedRow& row : plc.rows) {
            if (row.kind == 1 && !std::exchange(word, true)) {
                order.push_back({1, 0, "HDW", "HDW"});
            }
            if (row.kind == 0 && !std::exchange(bit, true)) {
                order.push_back({0, 0, "HDX", "HDX"});
            }
            EXPECT_FALSE(row.SrcRid.empty() || row.Rid.empty()) << plc.SrcPlctype;
            EXPECT_TRUE(row.Type >= 0 && row.Type <= 2) << plc.SrcPlctype << " " << row.SrcRid;
            order.push_back(row);
        }
    }
    // For each row, the first earlier row of its kind whose source name is a case-insensitive
    // prefix of its own is the one that claims its addresses, and break stops there because no
    // later candidate is reached. If a D row came ahead of DM, it would take every DM address, so
    // such a pair passes only when both give the same target name and suffix.
    for (std::size_t i = 0; i < order.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            const ShippedRow& earlier = order[j];
            const ShippedRow& row = order[i];
            if (earlier.kind == row.kind && StartsWithNoCase(row.SrcRid, earlier.SrcRid)) {
                // The earlier row takes this row's addresses: only harmless when it converts them alike.
                EXPECT_TRUE(earlier.Rid == row.Rid && earlier.Type == row.Type)
                    << row.SrcRid << " (kind " << row.kind << ") is taken by the earlier " << earlier.SrcRid;
                break;
            }
        }
    }
}

TEST(AddrTagShipped, EveryRegisterConvertsWithAnyOtherProtocolConnected) {
    std::error_code ec;
    const std::optional<CTempDir> temp = CTempDir::Create("addrtag-test", ec);
    ASSERT_TRUE(temp) << ec.message();
    const auto conver = ShippedConverter();
    const std::vector<ShippedPlc> plcs = ReadShippedTable();
    int checked = 0;
    for (const ShippedPlc& first : plcs) {
        for (const ShippedPlc& second : plcs) {
            if (&first == &second) {
                continue;
            }
            // Each ordered pair of distinct protocols is written to the same file and reloaded.
            // The rows of both are then checked, so the second protocol's names must survive the
            // first protocol's rows ahead of them.
            conver->LoadAddrLibNames(WriteProject(temp->Path(), "addrtag_pair.xml", {&first, &second}));
            conver->InitRegisterMap();
            for (const ShippedPlc* plc : {&first, &second}) {
                for (const ShippedRow& row : plc->rows) {
                    int code = -1;
                    std::string text;
                    // Station 2 and number 12 surround each source name, so a row with source LW,
                    // target D and Type 2 must give 2#D12_D.
                    const std::string address = "2#" + row.SrcRid + "12";
                    EXPECT_EQ(conver->ConverAddr(code, text, row.kind, "", address),
                              "2#" + row.Rid + "12" + Suffix(row.Type))
                        << plc->SrcPlctype << " after " << first.SrcPlctype << ", kind " << row.kind;
                    EXPECT_EQ(code, 0);
                    ++checked;
                }
            }
        }
    }
    EXPECT_GT(checked, 0);
}

TEST(AddrTagShipped, OneAddressPerProtocolFamily) {
    std::error_code ec;
    const std::optional<CTempDir> temp = CTempDir::Create("addrtag-test", ec);
    ASSERT_TRUE(temp) << ec.message();
    const auto conver = ShippedConverter();
    const std::vector<ShippedPlc> plcs = ReadShippedTable();
    std::vector<const ShippedPlc*> all;
    for (const ShippedPlc& plc : plcs) {
        all.push_back(&plc);
    }
    // All protocols go into one project in file order, so each family's address must convert with
    // every other protocol's rows in the map.
    conver->LoadAddrLibNames(WriteProject(temp->Path(), "addrtag_all.xml", all));
    conver->InitRegisterMap();
    struct Case {
        const char* family;
        int kind;
        std::string address, expected;
    };
    const std::vector<Case> cases{
        {"simulator", 1, "LD20", "LW20_D"},
        {"simulator bit of a word", 0, "LW3.4", "LW3.4_B"},
        {"register table, double word", 1, "1#4XD100", "1#4X100_D"},
        {"register table, coil", 0, "1#0X7", "1#0X7"},
        {"letter registers, timer value", 1, "2#TV5", "2#TN5"},
        {"letter registers, bit of a data register", 0, "2#D100.5", "2#D100.5_B"},
        {"letter registers, special relay before step relay", 0, "SM8", "SM8"},
        {"letter registers, timer contact", 0, "TS3", "T3"},
        {"byte addresses, byte", 1, "VB10", "VW10_B"},
        {"byte addresses, double word", 1, "MD8", "MW8_D"},
        {"byte addresses, input bit", 0, "I0.3", "I0.3"},
        {"area words, holding area", 1, "HR20", "H20"},
        {"area words, work bit", 0, "WR3.15", "W3.15"},
        {"direct representation, double word", 1, "%MD4", "MW4_D"},
        {"direct representation, input bit", 0, "%IX0.3", "IX0.3"},
        {"panel register", 1, "3#HDW100", "3#HDW100"},
    };
    for (const Case& c : cases) {
        int code = -1;
        std::string text;
        EXPECT_EQ(conver->ConverAddr(code, text, c.kind, "", c.address), c.expected) << c.family;
        EXPECT_EQ(code, 0) << c.family;
    }
    // Address-library type numbers of every family.
    int code = -1;
    // Library type numbers are checked with every protocol loaded, but only the code of the last
    // call is checked.
    EXPECT_EQ(conver->ConverLibAddr("W", "300", code), "1300");
    EXPECT_EQ(conver->ConverLibAddr("X", "457", code), "1457");
    EXPECT_EQ(conver->ConverLibAddr("W", "12", code), "9912");
    EXPECT_EQ(code, 0);
}

} // namespace
