// The report preamble, the panel section, the PLC connections, the user-defined protocol file and the
// printer and PLC debug settings.
#include "sections_fixture.h"

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using sectiontest::AttributeNames;
using sectiontest::Line;
using sectiontest::SectionTest;

// AddReportPreamble writes ten level-1 info lines, then a single level-2 error (STR_4054), then a
// closing level-1 info line (STR_4013); the vector comparison makes that exact order part of what
// is checked.
TEST_F(SectionTest, PreambleOpensEveryReportInItsFixedOrder) {
    converter.AddReportPreamble();
    std::vector<std::string> expected;
    // The list is in emitted order, not numeric order: STR_4012 comes before STR_4010, and
    // STR_4005, STR_4006 and STR_4011 do not appear.
    for (const char* id : {"STR_4000", "STR_4001", "STR_4002", "STR_4003", "STR_4004", "STR_4007", "STR_4008",
                           "STR_4009", "STR_4012", "STR_4010"})
        expected.push_back(Line(1, 'I', "Report", id));
    expected.push_back(Line(2, 'E', "Report", "STR_4054"));
    expected.push_back(Line(1, 'I', "Report", "STR_4013"));
    EXPECT_EQ(Items(), expected);
    // Every recorded sink entry, the error included, carries option 1; the caption is streamed so
    // that a failure names the offending entry.
    for (const convtest::RecordingSink::Entry& entry : sink.entries)
        EXPECT_EQ(entry.option, 1) << entry.item.caption;
}

// The panel size comes from the _HMIINFO argument, not from the source (480 x 640) or the template
// (1 x 2). StartScrNo is copied from the source. A template attribute the source lacks (Style) is
// kept but emptied.
TEST_F(SectionTest, PanelSectionTakesTheChosenSizeAndTheStartScreen) {
    Load(R"(<project><HmiSet Type="MAVO 405" StartScrNo="3" Width="480" Height="640"/></project>)",
         R"(<project><HmiSet Type="QX4090" Width="1" Height="2" StartScrNo="0" Style="dark"/></project>)");
    _HMIINFO size{800, 480};
    ASSERT_EQ(converter.ConverHmiSet(size), 0);
    EXPECT_EQ(Target("/project/HmiSet/@Width"), "800");
    EXPECT_EQ(Target("/project/HmiSet/@Height"), "480");
    EXPECT_EQ(Target("/project/HmiSet/@StartScrNo"), "3");
    EXPECT_EQ(Target("/project/HmiSet/@Style"), "");
    // One level-2 heading, then a level-3 line naming the source model, then one naming the target
    // model taken from the template.
    EXPECT_EQ(Items(), (std::vector<std::string>{Line(2, 'I', "", "STR_4015"),
                                                 Line(3, 'I', "", FormatLangText("STR_4055", "MAVO 405")),
                                                 Line(3, 'I', "", FormatLangText("STR_4056", "QX4090"))}));
}

// A source model missing from the model table still converts and returns 0, but it adds a fourth
// report line after the same three lines as for a known model.
TEST_F(SectionTest, PanelSectionWarnsOfAModelTheTableDoesNotKnow) {
    Load(R"(<project><HmiSet Type="MAVO 999" StartScrNo="1" Width="800" Height="480"/></project>)",
         R"(<project><HmiSet Type="QX4090" Width="1" Height="2" StartScrNo="0"/></project>)");
    _HMIINFO size{800, 480};
    ASSERT_EQ(converter.ConverHmiSet(size), 0);
    const std::vector<std::string> items = Items();
    ASSERT_EQ(items.size(), 4U);
    EXPECT_EQ(items[2], Line(3, 'I', "", FormatLangText("STR_4056", "QX4090")));
    // The warning names the source model, the target chosen for it and its size.
    EXPECT_EQ(items[3].rfind("L3 W : ", 0), 0U) << items[3];
    // "800 x 480" is the size passed in through _HMIINFO, not the size in the source.
    for (const char* named : {"MAVO 999", "QX4090", "800 x 480"})
        EXPECT_NE(items[3].find(named), std::string::npos) << items[3];
}

// A source HmiSet without StartScrNo empties the template's "9". A template without Style gets
// none added, so Target reports "(absent)" instead of "".
TEST_F(SectionTest, PanelSectionSetsOnlyWhatTheTemplateHas) {
    Load(R"(<project><HmiSet Type="MAVO 405"/></project>)",
         R"(<project><HmiSet Type="QX4090" Width="1" Height="2" StartScrNo="9"/></project>)");
    _HMIINFO size{640, 480};
    ASSERT_EQ(converter.ConverHmiSet(size), 0);
    EXPECT_EQ(Target("/project/HmiSet/@StartScrNo"), "");
    EXPECT_EQ(Target("/project/HmiSet/@Style"), "(absent)");

    // A source with no HmiSet makes ConverHmiSet return -1 before it changes the template (Width
    // stays "1") and before it writes any report line.
    Load("<project/>", R"(<project><HmiSet Width="1"/></project>)");
    // The sink is cleared so that the empty check covers only the second call.
    sink.entries.clear();
    EXPECT_EQ(converter.ConverHmiSet(size), -1);
    EXPECT_EQ(Target("/project/HmiSet/@Width"), "1");
    EXPECT_TRUE(sink.entries.empty());
}

// Port and ComType of every converted connection, "port/ComType" ("-" for an absent ComType).
std::vector<std::string> ConvertedPorts(const pugi::xml_document& doc) {
    std::vector<std::string> ports;
    for (const pugi::xpath_node& hit : doc.select_nodes("/project/PlcSet/Connection/CommSet")) {
        const pugi::xml_attribute comType = hit.node().attribute("ComType");
        // An absent ComType is shown as "-" so that it cannot be mistaken for a ComType that is
        // present but empty.
        ports.push_back(std::string(hit.node().attribute("Port").value()) + "/" +
                        (comType ? comType.value() : "-"));
    }
    return ports;
}

struct PortCase {
    const char* name;
    int portDeal; // -1: the source model is not in the model map
    // Each entry becomes one source Connection with that Port and ComType="9", so any other
    // ComType in expected was written by the conversion.
    std::vector<std::string> sourcePorts;
    // The "Port/ComType" strings that ConvertedPorts should return, in document order.
    std::vector<std::string> expected;
};

// Runs PortsFollowThePanelModel once for each PortCase in the list below, on the usual section
// fixture.
class PortRuleTest : public SectionTest, public ::testing::WithParamInterface<PortCase> {};

TEST_P(PortRuleTest, PortsFollowThePanelModel) {
    const PortCase& c = GetParam();
    // A negative portDeal leaves "TEST PANEL" out of ConHmiTypeMap, so the source model is unknown
    // to the converter.
    if (c.portDeal >= 0)
        converter.ConHmiTypeMap["TEST PANEL"] = _ConHmiTypeInfo{1, c.portDeal, 800, 480, "QX"};
    std::string source = R"(<project><HmiSet Type="TEST PANEL"/><PlcSet Count="1">)";
    for (const std::string& port : c.sourcePorts)
        source += R"(<Connection><CommSet Port=")" + port + R"(" ComType="9"/></Connection>)";
    source += "</PlcSet></project>";
    // The template holds one empty Connection, and every converted link below is built from the
    // source ports.
    Load(source.c_str(), "<project><PlcSet><Connection/></PlcSet></project>");
    ASSERT_EQ(converter.ConverPlcSet(), 0);
    EXPECT_EQ(ConvertedPorts(converter.DstPrjDoc), c.expected);
}

// Cases as the expectations show them. portDeal 2 renumbers serial ports COM1, COM2… in source
// order, skips Ethernet and CAN, and gives the first two serial links ComType 0 and 1. portDeal 20
// puts all links on COM1, the first with ComType 1 and the rest with 6. portDeal 1 puts all on
// COM1 and keeps ComType. portDeal 3 keeps ports and sets COM1 to 0 and COM2/COM3 to 1. With
// portDeal 7, or an unknown model, ports stay, but a single link still becomes COM1.
INSTANTIATE_TEST_SUITE_P(
    PlcSet, PortRuleTest,
    ::testing::Values(PortCase{"OneLinkAlwaysCom1", 2, {"COM2"}, {"COM1/9"}},
                      PortCase{"OneLinkAllOnCom1", 20, {"COM2"}, {"COM1/1"}},
                      PortCase{"AllOnCom1", 20, {"COM3", "COM2", "COM1"}, {"COM1/1", "COM1/6", "COM1/6"}},
                      PortCase{"RenumberedEthernetNotCounted",
                               2,
                               {"COM3", "Ethernet", "COM1", "CAN", "COM2", "COM4"},
                               {"COM1/0", "Ethernet/9", "COM2/1", "CAN/9", "COM3/9", "COM4/9"}},
                      PortCase{"SinglePort", 1, {"COM2", "COM3"}, {"COM1/9", "COM1/9"}},
                      PortCase{"ComTypeByPort",
                               3,
                               {"COM1", "COM2", "COM3", "COM4"},
                               {"COM1/0", "COM2/1", "COM3/1", "COM4/9"}},
                      PortCase{"OtherPortDeal", 7, {"COM2", "COM3"}, {"COM2/9", "COM3/9"}},
                      PortCase{"UnknownModel", -1, {"COM2", "COM3"}, {"COM2/9", "COM3/9"}},
                      PortCase{"UnknownModelOneLink", -1, {"COM2"}, {"COM1/9"}}),
    [](const ::testing::TestParamInfo<PortCase>& info) { return std::string(info.param.name); });

// The loaded conversion table maps PLC A to "QX A" with driver qa.dll and names no target for PLC
// B. The model entry makes "TEST PANEL" a known panel for the port rules.
TEST_F(SectionTest, ConnectionsAreCopiedWithTheirProtocolsTranslated) {
    ASSERT_EQ(converter.AddrConver.LoadPlcConverTable(sectiontest::Fixture("PLCConverTable.xml")), 0);
    converter.ConHmiTypeMap["TEST PANEL"] = _ConHmiTypeInfo{1, 2, 800, 480, "QX"};
    // A stale message is queued first, so the final comparison shows that ConverPlcSet clears
    // QueuedMessages rather than adding to it.
    converter.QueuedMessages.push_back("left over");
    Load(
        R"(<project><HmiSet Type="TEST PANEL"/><PlcSet Count="3" IsUseMultiLinkyle="1">
          <Connection><PLC Type="PLC A" Driver="a.dll" Station="1"/><CommSet Port="COM1" Baud="9600"/></Connection>
          <Connection><PLC Type="PLC B" Driver="b.dll"/></Connection>
          <Connection><PLC Type="PLC A"/><CommSet Port="Ethernet"/></Connection>
        </PlcSet></project>)",
        R"(<project><PlcSet Count="1"><Connection Name="first"/><Connection Name="second"/></PlcSet></project>)");
    ASSERT_EQ(converter.ConverPlcSet(), 0);

    // Count is taken from the source ("3"), not from the template ("1"), and not from the number
    // of links.
    EXPECT_EQ(Target("/project/PlcSet/@Count"), "3");
    const pugi::xpath_node_set links = converter.DstPrjDoc.select_nodes("/project/PlcSet/Connection");
    // Of the template's two connections only "second" remains, ahead of the three converted ones.
    ASSERT_EQ(links.size(), 4U);
    EXPECT_STREQ(links[0].node().attribute("Name").value(), "second");
    const pugi::xml_node plc = links[1].node().child("PLC");
    // Type and Driver are translated in place, so the source attribute order is kept and Station
    // is copied unchanged.
    EXPECT_EQ(AttributeNames(plc), (std::vector<std::string>{"Type", "Driver", "Station"}));
    EXPECT_STREQ(plc.attribute("Type").value(), "QX A");
    EXPECT_STREQ(plc.attribute("Driver").value(), "qa.dll");
    EXPECT_EQ(AttributeNames(links[1].node().child("CommSet")), (std::vector<std::string>{"Port", "Baud"}));
    // The table names no target protocol for PLC B; the third PLC has no driver.
    EXPECT_STREQ(links[2].node().child("PLC").attribute("Type").value(), "PLC B");
    EXPECT_STREQ(links[2].node().child("PLC").attribute("Driver").value(), "b.dll");
    // A source connection without CommSet gets none in the target.
    EXPECT_FALSE(links[2].node().child("CommSet"));
    EXPECT_STREQ(links[3].node().child("PLC").attribute("Type").value(), "PLC A");

    // One STR_1039 message is queued for each PLC whose protocol was not translated, in connection
    // order: PLC B (no table target), then the driverless PLC A.
    EXPECT_EQ(converter.QueuedMessages, (std::vector<std::string>{FormatLangText("STR_1039", "PLC B"),
                                                                  FormatLangText("STR_1039", "PLC A")}));
    EXPECT_EQ(Items(),
              (std::vector<std::string>{Line(2, 'I', "----", "STR_4016"), Line(3, 'E', "", "STR_4017"),
                                        Line(3, 'E', "", "STR_4018")}));
}

// With a MAVO 405 source, two serial links convert silently, while three or four end the report
// with STR_4018. No protocol message is queued because PLC A has a table entry and a driver.
TEST_F(SectionTest, SerialLinksBeyondTheOlderModelsPortsAreReported) {
    ASSERT_EQ(converter.AddrConver.LoadPlcConverTable(sectiontest::Fixture("PLCConverTable.xml")), 0);
    const std::string link =
        R"(<Connection><PLC Type="PLC A" Driver="a.dll"/><CommSet Port="COM1"/></Connection>)";
    // Each pair is the number of COM1 links in the source and whether STR_4018 should be the last
    // report line.
    for (const auto& [links, reported] : {std::pair{2, false}, std::pair{3, true}, std::pair{4, true}}) {
        std::string source = R"(<project><HmiSet Type="MAVO 405"/><PlcSet>)";
        for (int i = 0; i < links; ++i)
            source += link;
        source += "</PlcSet></project>";
        Load(source.c_str(), "<project><PlcSet/></project>");
        // The sink is cleared per round, so items.back() always belongs to the current conversion.
        sink.entries.clear();
        ASSERT_EQ(converter.ConverPlcSet(), 0);
        EXPECT_TRUE(converter.QueuedMessages.empty());
        const std::vector<std::string> items = Items();
        EXPECT_EQ(items.back() == Line(3, 'E', "", "STR_4018"), reported) << links << " links";
    }
}

// A template without PlcSet makes ConverPlcSet return -1 even though the source has one, and
// nothing is reported.
TEST_F(SectionTest, PlcSectionMissingOnEitherSide) {
    Load("<project><PlcSet/></project>", "<project/>");
    EXPECT_EQ(converter.ConverPlcSet(), -1);
    EXPECT_TRUE(sink.entries.empty());
}

TEST(UserProtocolAddress, BecomesARegisterOfTheProtocolsLink) {
    CConverPrj converter{convtest::FixtureData()};
    struct Case {
        int link;
        const char* address;
        const char* expected;
    };
    // The address is split on underscores. The last letter segment gives the register letter
    // (upper-cased) and the segment after it gives the number: "D_W_0005" gives W and 5,
    // "a_w_7_x_9" gives X and 9, and "m_x_abc" gives number 0. The link goes into
    // Addr_<letter>_<link>. A string without underscores is only upper-cased, and an empty one
    // stays empty.
    for (const Case& c : {Case{3, "plc_x_12", "Conn:Stat:Reg:Addr_X_3:0:Data:12"},
                          Case{1, "D_W_0005", "Conn:Stat:Reg:Addr_W_1:0:Data:5"},
                          Case{2, "a_w_7_x_9", "Conn:Stat:Reg:Addr_X_2:0:Data:9"},
                          Case{2, "m_x_abc", "Conn:Stat:Reg:Addr_X_2:0:Data:0"},
                          Case{2, "plain%s", "PLAIN%S"}, Case{2, "", ""}})
        EXPECT_EQ(converter.ConverUserProtoAddr(c.link, c.address), c.expected) << c.address;
}

// The file is read from SourceUserProtoFile and written under TargetDir2 with a utf-8 declaration.
// Only Instructor PartAddr values are rewritten, each with its Link's LinkId (3 here), whatever
// link number the value itself holds.
TEST_F(SectionTest, UserProtocolFileIsWrittenWithItsPartAddressesRewritten) {
    const fs::path source = temp.Path() / "src" / "UserProtoInfo.xml";
    const fs::path target = temp.Path() / "dst";
    fs::create_directories(target);
    sectiontest::WriteText(source, R"(<protoset Ver="2"><Link LinkId="3" Name="x_w_1">
        <Instructor PartAddr="plc_x_12" Other="d_w_5"/><Instructor PartAddr="d_w_0005"/><Instructor/>
        </Link></protoset>)");
    converter.SourceUserProtoFile = source;
    converter.TargetDir2 = target.string();
    ASSERT_EQ(converter.ConvertUserDefindedProtocol(), 0);

    const std::string text = convtest::ReadText(target / "UserProtoInfo.xml");
    EXPECT_EQ(text.rfind(R"(<?xml version="1.0" encoding="utf-8"?>)", 0), 0U);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(text.c_str()));
    const pugi::xpath_node_set instructors = doc.select_nodes("/protoset/Link/Instructor");
    ASSERT_EQ(instructors.size(), 3U);
    EXPECT_STREQ(instructors[0].node().attribute("PartAddr").value(), "Conn:Stat:Reg:Addr_X_3:0:Data:12");
    // Other attributes that look like addresses (Other, the Link Name) are left as they are.
    EXPECT_STREQ(instructors[0].node().attribute("Other").value(), "d_w_5");
    EXPECT_STREQ(instructors[1].node().attribute("PartAddr").value(), "Conn:Stat:Reg:Addr_W_3:0:Data:5");
    // An Instructor without PartAddr does not get one.
    EXPECT_FALSE(instructors[2].node().attribute("PartAddr"));
    EXPECT_STREQ(doc.select_node("/protoset/Link/@Name").attribute().value(), "x_w_1");
    EXPECT_TRUE(sink.entries.empty());
}

// A missing source file returns -1 with no report. A file that exists but cannot be converted
// returns -2 if it does not parse, -3 if a Link has no LinkId, and -4 if it cannot be written.
// Each of these leaves no target file and exactly one error line.
TEST_F(SectionTest, UserProtocolFileThatCannotBeConvertedIsNotCopied) {
    const fs::path source = temp.Path() / "UserProtoInfo.xml";
    const fs::path target = temp.Path() / "dst";
    fs::create_directories(target);
    converter.SourceUserProtoFile = source;
    converter.TargetDir2 = target.string();
    // A project without the file has no protocol to lose.
    EXPECT_EQ(converter.ConvertUserDefindedProtocol(), -1);
    EXPECT_TRUE(sink.entries.empty());

    // A file that is there and not copied loses the connection's protocol: an error of the project
    // settings that names the file (and, for a file that is not written, the system's reason).
    struct Case {
        const char* name;
        const char* text;
        bool blockTarget; // a folder stands where the target file goes
        int result;
        fs::path named;
        const char* reason;
    };
    const std::vector<Case> cases{
        {"cut off", "<protoset><Link", false, -2, source, ""},
        {"no LinkId", R"(<protoset><Link><Instructor PartAddr="a_x_1"/></Link></protoset>)", false, -3,
         source, ""},
        {"not written", R"(<protoset><Link LinkId="1"/></protoset>)", true, -4, target / "UserProtoInfo.xml",
         "Is a directory"},
    };
    for (const Case& c : cases) {
        sectiontest::WriteText(source, c.text);
        // A folder (with a child, so it is not an empty file path) is created at the target file's
        // path, so the write fails with the system's "Is a directory".
        if (c.blockTarget)
            fs::create_directories(target / "UserProtoInfo.xml" / "x");
        sink.entries.clear();
        EXPECT_EQ(converter.ConvertUserDefindedProtocol(), c.result) << c.name;
        // is_regular_file is used instead of exists because in the blocked case a folder stands at
        // that path.
        EXPECT_FALSE(fs::is_regular_file(target / "UserProtoInfo.xml")) << c.name;
        const std::vector<std::string> items = Items();
        ASSERT_EQ(items.size(), 1U) << c.name;
        EXPECT_TRUE(items[0].starts_with(Line(2, 'E', "UserProtoInfo", "")) &&
                    items[0].find(c.named.string()) != std::string::npos &&
                    items[0].find(c.reason) != std::string::npos)
            << c.name << ": " << items[0];
    }
}

// Without SysSet/PrnSet or PlcDebug each converter returns -1. Present but unused returns 0 with
// no report. IsPrint="2" and CanDebug="1" return -2 and each reports its own level-2 error.
TEST_F(SectionTest, PrinterAndDebugSettingsAreReportedWhenUsed) {
    struct Case {
        const char* source;
        int printer;
        int debug;
        std::vector<std::string> items;
    };
    const std::vector<Case> cases{
        {"<project/>", -1, -1, {}},
        {R"(<project><SysSet><PrnSet/></SysSet><PlcDebug CanDebug="0"/></project>)", 0, 0, {}},
        {R"(<project><SysSet><PrnSet IsPrint="2"/></SysSet><PlcDebug CanDebug="1"/></project>)",
         -2,
         -2,
         {Line(2, 'E', "----", "STR_4019"), Line(2, 'E', "", "STR_4020")}},
    };
    for (const Case& c : cases) {
        Load(c.source, "<project/>");
        // Cleared per case so that the item list holds only this case's lines.
        sink.entries.clear();
        EXPECT_EQ(converter.ConverPrnSet(), c.printer) << c.source;
        EXPECT_EQ(converter.ConverPlcDebug(), c.debug) << c.source;
        EXPECT_EQ(Items(), c.items) << c.source;
    }
}

} // namespace
