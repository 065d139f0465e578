// The address-mapping file: every address converted, unsupported settings reported, the file written in
// the target's attribute order.
#include "sections_fixture.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using sectiontest::Line;
using sectiontest::SectionTest;

// Fixture for the address-mapping conversion. Each test writes a source file under src, converts
// it with ConverAddrMap, then reads back the file of the same name from dst and the log items the
// fixture collects.
class AddrMapTest : public SectionTest {
protected:
    fs::path source;
    fs::path target;

    void SetUp() override {
        // The address tables come from a project with a single connection. The conversions these
        // tests expect, such as LB5 to M5, LW10 to D10_D and HDX8000.1 to HAX8000.1, rest on these
        // tables.
        UseAddressTables(R"(<project><PlcSet><Connection><PLC Type="ZAMOR KORVANET" Driver="korvanet.dll"/>
                            </Connection></PlcSet></project>)");
        // These entries are checked below: DstAddr HSX100.2 becomes HSX7000.2 and PLCAddr1 HSW12
        // becomes HSW6012. HSX12.3 has no entry, so it ends up in UnmappedRegisters.
        converter.RegisterTable = {{"HSX100", "HSX7000"}, {"HSW12", "HSW6012"}};
        source = temp.Path() / "src" / "SourAddrToDestAddrInfo_UnBuild.xml";
        target = temp.Path() / "dst";
        // The output folder exists before any conversion runs; FileThatCannotBeWrittenIsReported
        // puts a folder inside it where the file would go.
        fs::create_directories(target);
        // Output goes to TargetDir2, so every check reads the written file from target.
        converter.TargetDir2 = target.string();
    }

    // Every Add element of the written file as "section: name=value ...", in document order.
    std::vector<std::string> WrittenEntries(pugi::xml_document& doc) const {
        // The document is loaded into the caller's object so the caller can query it afterwards,
        // for instance for maxlen. A failed load is reported as a test failure without stopping
        // the caller.
        EXPECT_TRUE(doc.load_file((target / "SourAddrToDestAddrInfo_UnBuild.xml").c_str()));
        std::vector<std::string> entries;
        // Only two levels are read. Each section's line comes before the lines of its own
        // children, so the list also checks which entry belongs to which section.
        for (const pugi::xml_node& section :
             doc.child("project").child("SourAddrToDestAddrInfo").children()) {
            std::string line = std::string(section.name()) + ":";
            // Attributes are joined in their written order, so comparing lines checks the order of
            // the attributes as well as their values.
            for (const pugi::xml_attribute& attr : section.attributes())
                line += std::string(" ") + attr.name() + "=" + attr.value();
            entries.push_back(line);
            for (const pugi::xml_node& add : section.children()) {
                std::string entry = std::string(add.name()) + ":";
                for (const pugi::xml_attribute& attr : add.attributes())
                    entry += std::string(" ") + attr.name() + "=" + attr.value();
                entries.push_back(entry);
            }
        }
        return entries;
    }
};

// Both sections are written with every entry, and the WordAddr Item element is written as Add; the
// XML comment gives no entry. Attributes missing from the source come out as 0 or empty. Refresh 2
// and EnableWrite 2 come out as 0, and WriteLen is kept only beside EnableWrite 1. FunType 12 and
// 21 are kept, while 13 and 20 become 0. Each DataFormat is mapped as in the DataFormatCode test,
// e.g. 5 to 206 and 11 to 1000.
TEST_F(AddrMapTest, EveryAddressIsConvertedAndTheFileWrittenInTheTargetsOrder) {
    sectiontest::WriteText(source, R"(<project><SourAddrToDestAddrInfo>
      <BitAddr ContralAddr="LB1" ConType="2">
        <Add PLCAddr="LB5" PLCAddr1="1#HSX12.3" DstAddr="HSX100.2" ContralAddr="ZZ9" FunType="1" Len="4"
             Monitor="1" ConType="3" Refresh="2" EnableWrite="1" WriteLen="8"/>
        <!-- a comment is no entry -->
        <Add PLCAddr="HDX8000.1" DstAddr="LB6" Refresh="1" EnableWrite="2" WriteLen="5"/>
      </BitAddr>
      <WordAddr ContralAddr="LB2" ConType="1">
        <Item PLCAddr="LW10" PLCAddr1="HSW12" DstAddr="HDW9000" ContralAddr="LB7" DigitCount="5" FunType="13"
              Len="2" DataFormat="5" DataFormatR="11" DataFormatL="7" HighToLowL="1" HighToLowR="0" HighToLow="1"
              DWordL="1" EnableWrite="1" WriteLen="2" Refresh="2"/>
        <Add FunType="12" DataFormat="9" DataFormatR="10" DataFormatL="8"/>
        <Add FunType="20" DataFormat="1" DataFormatR="3" DataFormatL="4"/>
        <Add FunType="21" DataFormat="6" DataFormatR="2" DataFormatL="-1"/>
      </WordAddr>
    </SourAddrToDestAddrInfo></project>)");
    // Zero means success. The failure tests below expect -1 when the source does not load and -2
    // when the output cannot be written.
    ASSERT_EQ(converter.ConverAddrMap(source.string()), 0);

    // The raw text is checked for the declaration, a project element with filever 1.0 and tab
    // indentation of its first child, none of which the parsed document can show.
    const std::string text = convtest::ReadText(target / "SourAddrToDestAddrInfo_UnBuild.xml");
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<project filever=\"1.0\">\n\t<", 0),
              0U);
    pugi::xml_document doc;
    // Entries differ between sections. WordAddr entries carry DigitCount, the three HighToLow
    // flags and the three data formats, while BitAddr entries do not. DWordL from the source is
    // not written at all.
    const std::vector<std::string> expected{
        "BitAddr: ContralAddr=M1 ConType=2",
        "Add: PLCAddr1=1#HSX12.3 FunType=1 Len=4 Monitor=1 ConType=3 PLCAddr=M5 DstAddr=HSX7000.2 "
        "ContralAddr=ZZ9 "
        "Refresh=0 EnableWrite=1 WriteLen=8",
        "Add: PLCAddr1= FunType=0 Len=0 Monitor=0 ConType=0 PLCAddr=HAX8000.1 DstAddr=M6 ContralAddr= "
        "Refresh=1 "
        "EnableWrite=0",
        "WordAddr: ContralAddr=M2 ConType=1",
        "Add: PLCAddr1=HSW6012 FunType=0 Len=2 Monitor=0 ConType=0 PLCAddr=D10_D DstAddr=HAW9000 "
        "ContralAddr=M7 "
        "DigitCount=5 HighToLowL=1 HighToLowR=0 HighToLow=1 DataFormat=206 DataFormatR=1000 DataFormatL=105 "
        "Refresh=0 EnableWrite=1 WriteLen=2",
        "Add: PLCAddr1= FunType=12 Len=0 Monitor=0 ConType=0 PLCAddr= DstAddr= ContralAddr= DigitCount= "
        "HighToLowL=0 HighToLowR=0 HighToLow=0 DataFormat=204 DataFormatR=202 DataFormatL=205 Refresh=0 "
        "EnableWrite=0",
        "Add: PLCAddr1= FunType=0 Len=0 Monitor=0 ConType=0 PLCAddr= DstAddr= ContralAddr= DigitCount= "
        "HighToLowL=0 HighToLowR=0 HighToLow=0 DataFormat=101 DataFormatR=102 DataFormatL=103 Refresh=0 "
        "EnableWrite=0",
        "Add: PLCAddr1= FunType=21 Len=0 Monitor=0 ConType=0 PLCAddr= DstAddr= ContralAddr= DigitCount= "
        "HighToLowL=0 HighToLowR=0 HighToLow=0 DataFormat=104 DataFormatR=105 DataFormatL=105 Refresh=0 "
        "EnableWrite=0",
    };
    EXPECT_EQ(WrittenEntries(doc), expected);
    // maxlen is 100 here and also for a source with no sections, so it does not depend on the
    // entries.
    EXPECT_STREQ(doc.select_node("/project/SourAddrToDestAddrInfo/@maxlen").attribute().value(), "100");

    // The station-prefixed bit register the table lacks is listed as written and by its register; the
    // mapped one is not.
    EXPECT_EQ(converter.UnmappedRegisters, (std::set<std::string>{"HSX12.3", "1#HSX12.3"}));

    const std::vector<std::string> items = Items();
    // Fourteen items: the start, one STR_2001 line per section numbered from 0, one STR_2004 line
    // per WordAddr entry numbered from 0, and the errors and warnings under them. BitAddr entries
    // get no numbered line of their own.
    ASSERT_EQ(items.size(), 14U);
    EXPECT_EQ(items[0], Line(1, 'I', "AddrMapping", "STR_2000"));
    EXPECT_EQ(items[1], Line(2, 'I', "AddrMapping", FormatLangText("STR_2001", 0)));
    // Only the prefix is fixed and the address is searched for in the rest. Here that is the
    // PLCAddr1 with no register table entry, and next the ContralAddr ZZ9; both come out
    // unconverted.
    EXPECT_TRUE(items[2].starts_with(Line(3, 'E', "AddrMapping", "STR_2007")) &&
                items[2].find("1#HSX12.3") != std::string::npos)
        << items[2];
    EXPECT_TRUE(items[3].starts_with(Line(3, 'E', "AddrMapping", "STR_2007")) &&
                items[3].find("ZZ9") != std::string::npos)
        << items[3];
    const std::vector<std::string> rest(items.begin() + 4, items.end());
    // The two STR_2005 errors fall under WordAddr entries 0 and 2, the two whose FunType (13 and
    // 20) is written as 0.
    EXPECT_EQ(rest, (std::vector<std::string>{
                        Line(3, 'W', "AddrMapping", "STR_2003"),
                        Line(2, 'I', "AddrMapping", FormatLangText("STR_2001", 1)),
                        Line(2, 'I', "AddrMapping", FormatLangText("STR_2004", 0)),
                        Line(3, 'E', "AddrMapping", "STR_2005"),
                        Line(3, 'W', "AddrMapping", "STR_2006"),
                        Line(3, 'W', "AddrMapping", "STR_2003"),
                        Line(2, 'I', "AddrMapping", FormatLangText("STR_2004", 1)),
                        Line(2, 'I', "AddrMapping", FormatLangText("STR_2004", 2)),
                        Line(3, 'E', "AddrMapping", "STR_2005"),
                        Line(2, 'I', "AddrMapping", FormatLangText("STR_2004", 3)),
                    }));
    // Two, the number of sections in the source, not its six entries.
    EXPECT_EQ(statistics.itemCount, 2.0F);
}

// An empty BitAddr is left out. A WordAddr with one entry is written with its empty ContralAddr
// and ConType 4 as given. LW1 becomes D1_D, and the absent data formats come out as 100, the code
// for index 0.
TEST_F(AddrMapTest, SectionsAreWrittenOnlyWhenTheyHaveEntries) {
    sectiontest::WriteText(source, R"(<project><SourAddrToDestAddrInfo>
        <BitAddr ContralAddr="LB1"/><WordAddr ContralAddr="" ConType="4"><Add PLCAddr="LW1"/></WordAddr>
      </SourAddrToDestAddrInfo></project>)");
    ASSERT_EQ(converter.ConverAddrMap(source.string()), 0);
    pugi::xml_document doc;
    EXPECT_EQ(
        WrittenEntries(doc),
        (std::vector<std::string>{"WordAddr: ContralAddr= ConType=4",
                                  "Add: PLCAddr1= FunType=0 Len=0 Monitor=0 ConType=0 PLCAddr=D1_D DstAddr= "
                                  "ContralAddr= DigitCount= HighToLowL=0 HighToLowR=0 HighToLow=0 "
                                  "DataFormat=100 DataFormatR=100 DataFormatL=100 Refresh=0 EnableWrite=0"}));

    // Converting again over the same source and output checks the case with no sections; load_file
    // in WrittenEntries replaces what the document held from the first file.
    sectiontest::WriteText(source, "<project><SourAddrToDestAddrInfo/></project>");
    ASSERT_EQ(converter.ConverAddrMap(source.string()), 0);
    EXPECT_TRUE(WrittenEntries(doc).empty());
    EXPECT_STREQ(doc.select_node("/project/SourAddrToDestAddrInfo/@maxlen").attribute().value(), "100");
}

// All three cases return -1 and write no file. Only the two files that exist but do not load add a
// second item, the error.
TEST_F(AddrMapTest, FileThatDoesNotLoadWritesNothing) {
    // A project without the file has no mapping to lose; a file that does not load loses the project's
    // mapping, which is an error naming the file.
    struct Case {
        const char* name;
        const char* text; // nullptr: the project has no such file
        bool error;
    };
    for (const Case& c : {Case{"cut off", "<project><SourAddrToDestAddrInfo>", true},
                          Case{"empty file", "", true}, Case{"no file", nullptr, false}}) {
        // Items are cleared for each case so each count covers that case alone.
        sink.entries.clear();
        // Removing the source first keeps the previous case's file out of the no-file case;
        // fs::remove on a missing path returns false without throwing.
        fs::remove(source);
        if (c.text != nullptr)
            sectiontest::WriteText(source, c.text);
        EXPECT_EQ(converter.ConverAddrMap(source.string()), -1) << c.name;
        const std::vector<std::string> items = Items();
        ASSERT_EQ(items.size(), c.error ? 2U : 1U) << c.name;
        EXPECT_EQ(items[0], Line(1, 'I', "AddrMapping", "STR_2000")) << c.name;
        if (c.error) {
            EXPECT_TRUE(items[1].starts_with(Line(2, 'E', "AddrMapping", "")) &&
                        items[1].find(source.string()) != std::string::npos)
                << c.name << ": " << items[1];
        }
        // Nothing is written in any case, including the cut-off file that begins with the right
        // elements.
        EXPECT_FALSE(fs::exists(target / "SourAddrToDestAddrInfo_UnBuild.xml")) << c.name;
    }
}

// Creating x also creates a folder at the written file's path, so writing there fails. The result
// is -2, and the last item names the path and carries "Is a directory".
TEST_F(AddrMapTest, FileThatCannotBeWrittenIsReported) {
    sectiontest::WriteText(source, R"(<project><SourAddrToDestAddrInfo>
        <WordAddr ContralAddr="" ConType="4"><Add PLCAddr="LW1"/></WordAddr>
      </SourAddrToDestAddrInfo></project>)");
    const fs::path written = target / "SourAddrToDestAddrInfo_UnBuild.xml";
    fs::create_directories(written / "x"); // a folder where the file goes
    EXPECT_EQ(converter.ConverAddrMap(source.string()), -2);
    const std::vector<std::string> items = Items();
    ASSERT_FALSE(items.empty());
    EXPECT_TRUE(items.back().starts_with(Line(2, 'E', "AddrMapping", "")) &&
                items.back().find(written.string()) != std::string::npos &&
                items.back().find("Is a directory") != std::string::npos)
        << items.back();
}

// Indices 2, 7, 12 and -1 all give 105. Index 0 gives 100, the code written when the source has no
// DataFormat.
TEST(DataFormatCode, SourceIndexToTargetCode) {
    const std::vector<std::pair<int, int>> cases{{0, 100},  {1, 101},   {2, 105},  {3, 102}, {4, 103},
                                                 {5, 206},  {6, 104},   {7, 105},  {8, 205}, {9, 204},
                                                 {10, 202}, {11, 1000}, {12, 105}, {-1, 105}};
    for (const auto& [index, code] : cases)
        EXPECT_EQ(CConverPrj::GetDataFormatCode(index), code) << index;
}

} // namespace
