// Shared pieces of the project-section tests: a converter with the test tables and a recording report
// sink bound to the test's thread, the two project documents loaded from text, and the report items as
// short lines ("L3 W ----: caption") that a test compares with the items it expects.
#pragma once

#include "driver/converprj.h"
#include "foundation/language.h"
#include "foundation/reportitem.h"
#include "support/convtest.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sectiontest {

inline std::filesystem::path Fixture(const char* name) {
    return std::filesystem::path(MAVO_SOURCE_DIR) / "tests" / "mavo2qx" / "driver" / "fixtures" / name;
}

inline void WriteText(const std::filesystem::path& file, std::string_view text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// One expected report item: level 1 to 3, kind 'I', 'W' or 'E', part name and caption.
inline std::string Line(int level, char kind, std::string_view part, std::string_view caption) {
    return "L" + std::to_string(level) + " " + kind + " " + std::string(part) + ": " + std::string(caption);
}
inline std::string Line(int level, char kind, std::string_view part, const char* strId) {
    return Line(level, kind, part, std::string_view(LangText(strId)));
}

class SectionTest : public ::testing::Test {
protected:
    convtest::TempFolder temp;
    CConverPrj converter{convtest::FixtureData()};
    convtest::RecordingSink sink;
    ConvertStatistics statistics;
    std::optional<ReportScope> scope;
    pugi::xml_document sourceDoc; // the source project file's document

    SectionTest() { scope.emplace(&sink, statistics); }

    void Load(const char* source, const char* target) {
        ASSERT_TRUE(sourceDoc.load_string(source)) << source;
        converter.SrcPrjDoc = sourceDoc;
        ASSERT_TRUE(converter.DstPrjDoc.load_string(target)) << target;
    }

    // The address converter with the test conversion table and the register rows of the connections of
    // `project` (a source project text).
    void UseAddressTables(const char* project) {
        const std::filesystem::path file = temp.Path() / "tables_project.hmp";
        WriteText(file, project);
        ASSERT_EQ(converter.AddrConver.LoadAddrAttribFile(Fixture("AddrAttrib.xml")), 0);
        ASSERT_EQ(converter.AddrConver.LoadPlcConverTable(Fixture("PLCConverTable.xml")), 0);
        converter.AddrConver.LoadAddrLibNames(file);
        converter.AddrConver.InitRegisterMap();
    }

    // The report items so far, as Line() writes them; the level is checked against the parent code.
    std::vector<std::string> Items() const {
        std::vector<std::string> lines;
        for (const convtest::RecordingSink::Entry& entry : sink.entries) {
            const _ReportItemInfo& item = entry.item;
            EXPECT_EQ(item.ScreenID, -1) << item.caption;
            int level = 0;
            if (item.id == kReportLevel1 && item.parentTypeID == kReportRootLevel)
                level = 1;
            else if (item.id == kReportLevel2 && item.parentTypeID == kReportLevel1)
                level = 2;
            else if (item.id == kReportLevel3 && item.parentTypeID == kReportLevel2)
                level = 3;
            const char kind = item.ErrorType == kErrorTypeError     ? 'E'
                              : item.ErrorType == kErrorTypeWarning ? 'W'
                                                                    : 'I';
            lines.push_back(Line(level, kind, item.PartName, std::string_view(item.caption)));
        }
        return lines;
    }

    // The value of the target attribute the query names; "(absent)" when there is none.
    std::string Target(const char* xpath) const {
        const pugi::xpath_node hit = converter.DstPrjDoc.select_node(xpath);
        return hit.attribute() ? hit.attribute().value() : "(absent)";
    }
};

// The attribute names of an element, in document order.
inline std::vector<std::string> AttributeNames(const pugi::xml_node& node) {
    std::vector<std::string> names;
    for (const pugi::xml_attribute& attr : node.attributes())
        names.emplace_back(attr.name());
    return names;
}

} // namespace sectiontest
