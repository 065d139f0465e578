// Loading the address converter's tables: protocol rows, register map, address attributes and
// address-library names.
#include "addrtag_fixture.h"

#include <gtest/gtest.h>
#include <tuple>
#include <vector>

namespace {

using Row =
    std::tuple<int, int, int, int, int, std::string, std::string>; // row kind Type SrcIndex Index SrcRid Rid

std::vector<Row> Rows(const CAddrConver& conver) {
    std::vector<Row> rows;
    for (const _RegisterMapInfo& r : conver.GetRegisterMap()) {
        rows.emplace_back(r.row, r.kind, r.Type, r.SrcIndex, r.Index, r.SrcRid, r.Rid);
    }
    return rows;
}

const std::vector<Row> kSimulatorRows{
    {1, 1, 0, 12, 9912, "HDW", "HDW"}, {1, 1, 2, 30, 3030, "LW", "D"}, {1, 0, 0, 120, 9120, "HDX", "HDX"},
    {1, 0, 0, 31, 3031, "LB", "M"},    {1, 0, 1, 32, 3032, "LW", "D"},
};

TEST(AddrTagTables, RegisterMapFollowsTheProjectConnections) {
    const auto conver = MakeFixtureConverter();
    std::vector<Row> expected = kSimulatorRows;
    const std::vector<Row> more{
        // PLC C: rows repeating the simulator's (one of them of the other kind) are dropped.
        {3, 1, 0, 12, 9912, "HDW", "HDW"},
        {3, 1, 0, 40, 4040, "DM", "D"},
        {3, 1, 0, 41, 4041, "D", "DD"},
        {3, 0, 0, 120, 9120, "HDX", "HDX"},
        {3, 0, 1, 42, 4042, "D", "D"},
        // PLC A answers with its last table row.
        {5, 1, 0, 12, 9912, "HDW", "HDW"},
        {5, 1, 0, 50, 5050, "W", "W"},
        // PLC B: a section without rows still brings its header.
        {4, 1, 0, 12, 9912, "HDW", "HDW"},
        // PLC C again: only its headers are new.
        {3, 1, 0, 12, 9912, "HDW", "HDW"},
        {3, 0, 0, 120, 9120, "HDX", "HDX"},
    };
    expected.insert(expected.end(), more.begin(), more.end());
    EXPECT_EQ(Rows(*conver), expected);
}

TEST(AddrTagTables, ProjectWithoutConnectionsOrUnreadableGetsTheSimulatorRows) {
    auto conver = MakeFixtureConverter("project_no_plc.xml");
    EXPECT_EQ(Rows(*conver), kSimulatorRows);

    // A project file that does not load: no library names, and again only the simulator.
    conver->LoadAddrLibNames(AddrFixture("missing_project.xml"));
    EXPECT_EQ(conver->InitRegisterMap(), 0);
    EXPECT_TRUE(conver->GetAddrLibNames().empty());
    EXPECT_EQ(Rows(*conver), kSimulatorRows);
}

TEST(AddrTagTables, AddressLibraryNamesSkipEmptyOnes) {
    const auto conver = MakeFixtureConverter();
    EXPECT_EQ(conver->GetAddrLibNames(), (std::set<std::string, std::less<>>{"Speed", "Start lamp"}));
}

TEST(AddrTagTables, FindPlcProtocol) {
    const auto conver = MakeFixtureConverter();
    struct Case {
        std::string type, driver;
        int result;
        std::string outType, outDriver;
    };
    const std::vector<Case> cases{
        {"PLC A", "a.dll", 0, "QX A", "qa.dll"}, // the later of two rows with this key
        {"PLC C", "c.dll", 0, "QX C", "qc.dll"},
        {"PLC B", "b.dll", -2, "PLC B", "b.dll"}, // no target type: both stay
        {"PLC Z", "z.dll", -1, "PLC Z", "z.dll"},
        {"PLC A", "A.DLL", -1, "PLC A", "A.DLL"}, // exact comparison
        // Type and driver are one key as a pair: a different split of the same letters is another protocol.
        {"PLC", " Aa.dll", -1, "PLC", " Aa.dll"},
    };
    for (const Case& c : cases) {
        std::string type = c.type, driver = c.driver;
        EXPECT_EQ(conver->FindPlcProtocol(type, driver), c.result) << c.type << "|" << c.driver;
        EXPECT_EQ(type, c.outType);
        EXPECT_EQ(driver, c.outDriver);
    }
}

TEST(AddrTagTables, AddressAttributesKeepTheFirstNameAndBitsComeFirst) {
    const auto conver = MakeFixtureConverter();
    EXPECT_EQ(conver->GetWordTagNames().at("WordAddr"), "Word address");
    EXPECT_EQ(conver->GetWordTagNames().at("IndirectAddrR"), "Indirect read");
    EXPECT_EQ(conver->GetBitTagNames().at("ListTrig"), "");

    int kind = -1;
    std::string show;
    ASSERT_TRUE(conver->IsAddrTagName(kind, show, "TwoKinds"));
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(show, "as bit");
    ASSERT_TRUE(conver->IsAddrTagName(kind, show, "IndirectAddrR"));
    EXPECT_EQ(kind, 1);
    EXPECT_FALSE(conver->IsAddrTagName(kind, show, "Color"));
    EXPECT_FALSE(conver->IsAddrTagName(kind, show, "wordaddr")); // names are exact
}

TEST(AddrTagTables, MissingTablesLeaveEveryAddressAsItIs) {
    CAddrConver conver;
    EXPECT_EQ(conver.LoadAddrAttribFile(AddrFixture("missing.xml")), -1);
    EXPECT_EQ(conver.LoadPlcConverTable(AddrFixture("missing.xml")), -1);
    conver.LoadAddrLibNames(AddrFixture("project_plcs.xml"));
    EXPECT_EQ(conver.InitRegisterMap(), 0);
    EXPECT_TRUE(conver.GetRegisterMap().empty());

    int code = -1;
    std::string text = "x";
    EXPECT_EQ(conver.ConverAddr(code, text, 1, "", "1#LW100"), "1#LW100");
    EXPECT_EQ(code, 0);
    EXPECT_EQ(text, "");
    EXPECT_EQ(conver.ConverLibAddr("W", "12", code), "12");
    EXPECT_EQ(code, 0);
    std::string type = "PLC A", driver = "a.dll";
    EXPECT_EQ(conver.FindPlcProtocol(type, driver), -1);
}

TEST(AddrTagTables, MalformedTableIsRefused) {
    CAddrConver conver;
    EXPECT_EQ(conver.LoadPlcConverTable(AddrFixture("truncated.xml")), -1);
    EXPECT_EQ(conver.LoadAddrAttribFile(AddrFixture("truncated.xml")), -1);
    std::string type = "PLC A", driver = "a.dll";
    EXPECT_EQ(conver.FindPlcProtocol(type, driver), -1);
}

} // namespace
