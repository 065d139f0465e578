// A converter with the shipped tables, converting record sets of small hand-written source projects into a
// private target folder, and a sink that keeps what the record sets report.
#pragma once

#include "driver/converprj.h"
#include "driver/recordset.h"
#include "foundation/language.h"
#include "support/convtest.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace recordtest {

// A report item reduced to what the record sets decide: level, kind, part name and caption.
struct Item {
    int level = 0; // 1, 2 or 3
    int kind = 0;  // kErrorTypeInfo, kErrorTypeWarning or kErrorTypeError
    std::string part;
    std::string caption;
    bool operator==(const Item&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Item& item) {
    return out << "{" << item.level << ", " << item.kind << ", " << item.part << ", " << item.caption << "}";
}

inline Item Info(int level, std::string part, std::string caption) {
    return {level, kErrorTypeInfo, std::move(part), std::move(caption)};
}
inline Item Warning(int level, std::string part, std::string caption) {
    return {level, kErrorTypeWarning, std::move(part), std::move(caption)};
}
inline Item Error(int level, std::string part, std::string caption) {
    return {level, kErrorTypeError, std::move(part), std::move(caption)};
}

// The connections of every source project below: the panel's simulator and a MODBUS RTU link, so that
// "1#4XD100" converts to "1#4X100_D" and "1#0X7" stays as it is, while "2#ZZ5" has no register.
inline constexpr const char* kPlcSet =
    "<PlcSet><Connection><PLC Type=\"MODBUS RTU\" Driver=\"modbus_rtu.dll\"/></Connection></PlcSet>";

class RecordSetTest : public ::testing::Test {
protected:
    convtest::TempFolder temp;
    CConverPrj conv{std::filesystem::path(MAVO_SOURCE_DIR) / "data"};
    convtest::RecordingSink sink;
    ConvertStatistics statistics;
    std::optional<ReportScope> scope;
    std::string source; // the source project file

    void SetUp() override {
        ASSERT_EQ(conv.LoadPartsMappingTable(), 0);
        conv.TargetDir = (temp.Path() / "target").string();
        std::filesystem::create_directory(conv.TargetDir);
        source = (temp.Path() / "source.hmp").string();
        WriteSource("");
        ASSERT_EQ(conv.InitAddrLibTag(source), 0);
        scope.emplace(&sink, statistics);
    }

    // Writes the source project with the PLC connections and the given sections.
    void WriteSource(const std::string& sections) {
        std::ofstream(source) << "<?xml version=\"1.0\" encoding=\"utf-8\"?><project>" << kPlcSet << sections
                              << "</project>";
    }

    std::filesystem::path RecordFile() const {
        return std::filesystem::path(conv.TargetDir) / "ReportRecord.xml";
    }

    // The written record-set file, loaded with pugixml.
    pugi::xml_document Written() const {
        pugi::xml_document doc;
        EXPECT_TRUE(doc.load_file(RecordFile().c_str())) << RecordFile();
        return doc;
    }

    std::vector<Item> Items() const {
        std::vector<Item> items;
        for (const convtest::RecordingSink::Entry& entry : sink.entries) {
            const int level = entry.item.id == kReportLevel1 ? 1 : entry.item.id == kReportLevel2 ? 2 : 3;
            EXPECT_EQ(entry.item.ScreenID, -1);
            EXPECT_FALSE(entry.option.has_value());
            items.push_back({level, entry.item.ErrorType, entry.item.PartName, entry.item.caption});
        }
        return items;
    }
};

// The attribute names of an element in document order.
inline std::vector<std::string> AttributeNames(const pugi::xml_node& node) {
    std::vector<std::string> names;
    for (const pugi::xml_attribute& attr : node.attributes())
        names.emplace_back(attr.name());
    return names;
}

// The value of one attribute of every element an XPath query selects, in document order.
inline std::vector<std::string> Values(const pugi::xml_document& doc, const char* query, const char* attr) {
    std::vector<std::string> values;
    for (const pugi::xpath_node& hit : doc.select_nodes(query))
        values.emplace_back(hit.node().attribute(attr).value());
    return values;
}

// The label of curve n as the language files mean it ("Curve %d" in English, "曲线 %d" in Chinese), written
// out here rather than formatted from the language text.
inline std::string CurveLabel(int n) {
    return (GetLanguageTable().GetLanguageId() == 1 ? "Curve " : "曲线 ") + std::to_string(n);
}

// The explanation the address converter gives for an address of the given kind that it cannot convert.
inline std::string AddrError(CConverPrj& conv, const std::string& address, int kind) {
    int code = 0;
    std::string text;
    conv.AddrConver.ConverAddr(code, text, kind, "", address);
    EXPECT_NE(code, 0) << address;
    return text;
}

} // namespace recordtest
