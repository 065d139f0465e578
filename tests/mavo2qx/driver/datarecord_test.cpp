// Data-record groups into ReportRecord.xml, and the pieces every record set shares: the format codes, the
// language-0 text and the digit counts.
#include "recordset_fixture.h"

#include <climits>

namespace {

using namespace recordtest;
namespace fs = std::filesystem;

// Each pair is a source format index and the code GetDataFormatCode must return for it. Indexes
// 12, -1 and INT_MIN lie outside 0 to 11 and all get 105, the same code as indexes 2 and 7.
TEST(RecordSetTexts, DataFormatCodes) {
    const std::vector<std::pair<int, int>> cases = {
        {0, 100}, {1, 101}, {2, 105},  {3, 102},   {4, 103},  {5, 206},  {6, 104},      {7, 105},
        {8, 205}, {9, 204}, {10, 202}, {11, 1000}, {12, 105}, {-1, 105}, {INT_MIN, 105}};
    for (const auto& [index, code] : cases)
        EXPECT_EQ(CConverPrj::GetDataFormatCode(index), code) << index;
}

TEST(RecordSetTexts, FirstLanguageAndDigitCount) {
    // The literal is split after \x02 because a hex escape runs on through every hex digit, so
    // "\x02B" would be a single character. GetFirstLangText keeps the text before the first \x02,
    // all of the text when there is none, and nothing when the separator comes first.
    EXPECT_EQ(GetFirstLangText("A\x02"
                               "B"),
              "A");
    EXPECT_EQ(GetFirstLangText("Whole text"), "Whole text");
    EXPECT_EQ(GetFirstLangText("\x02"
                               "B"),
              "");
    EXPECT_EQ(GetFirstLangText(""), "");
    // Each space becomes a dot, one for one. So " 5  2" keeps its leading and doubled spaces as
    // ".5..2", and text without spaces comes back unchanged.
    EXPECT_EQ(NormaliseDigitCount("5 2"), "5.2");
    EXPECT_EQ(NormaliseDigitCount(" 5  2"), ".5..2");
    EXPECT_EQ(NormaliseDigitCount("52"), "52");
    // Eight \x02-separated languages: the given first text, then the fallback repeated seven
    // times.
    EXPECT_EQ(EightLangText("Flow", "Channel001"), "Flow\x02"
                                                   "Channel001\x02"
                                                   "Channel001\x02"
                                                   "Channel001\x02"
                                                   "Channel001\x02"
                                                   "Channel001\x02"
                                                   "Channel001\x02"
                                                   "Channel001");
}

TEST_F(RecordSetTest, ProjectWithoutGroupsGetsAnEmptySectionInANewFile) {
    // A stale record file with another root and a group is overwritten, not merged: the expected
    // result is a fresh document holding only an empty DataGrpSet.
    std::ofstream(RecordFile()) << "<?xml version=\"1.0\"?><old><DataGrpSet><Group/></DataGrpSet></old>";
    WriteSource("<DataLogSet/>");
    EXPECT_EQ(conv.ConverDataRecord(source), 0);
    EXPECT_EQ(convtest::ReadText(RecordFile()), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                                "<project filever=\"1.0\">\n"
                                                "\t<DataGrpSet />\n"
                                                "</project>\n");
    // With no groups nothing at all is reported, not even a header item.
    EXPECT_TRUE(Items().empty());
}

TEST_F(RecordSetTest, GroupsAndChannels) {
    // The names exercise the cleaning rules: the text after &#2; is dropped, and so are leading
    // underscores, a leading space and the CR LF pair, while the inner space of the fourth name
    // stays. 2#ZZ5 and 2#ZZ6 are addresses the converter reports as errors.
    WriteSource(R"(<DataLogSet>
        <Group FileName="Output&#2;Ausgabe&#2;&#2;&#2;&#2;&#2;&#2;" Timer="10" Trigger="1" ErrorUseZero="1"
               TriggAddr="1#0X7" BinaryMode="1" DateLogHeaderIsChange="1">
            <Data Name="__Flow&#2;Fluss" WordAddr="1#4XD100" DataFormat="0" Len="9" DigitCount="5 2"/>
            <Data Name="A&#13;&#10;B" WordAddr="2#ZZ5" DataFormat="5" Len="40" DigitCount="52"/>
            <Data Name=" -x" WordAddr="HDW8000" DataFormat="11" Len="40" DigitCount=""/>
            <Data Name="温度 1" WordAddr="1#4XD101" DataFormat="11" Len="0" DigitCount="3 1"/>
            <Data Name="neg" WordAddr="1#4XD102" DataFormat="11" Len="-3" DigitCount="0"/>
        </Group>
        <Group FileName="Empty" TriggAddr="2#ZZ6"/>
        <Group FileName="Two"><Data Name="t" WordAddr="1#4XD103" DataFormat="11" Len="50"/></Group>
    </DataLogSet>)");
    ASSERT_EQ(conv.ConverDataRecord(source), 0);
    const pugi::xml_document doc = Written();

    const pugi::xml_node set = doc.child("project").child("DataGrpSet");
    ASSERT_TRUE(set);
    // Groups are numbered from 1 in source order; the source gives them no IDs.
    EXPECT_EQ(Values(doc, "/project/DataGrpSet/Group", "ID"), (std::vector<std::string>{"1", "2", "3"}));
    const pugi::xml_node first = set.child("Group");
    // These ten attributes are written, in this order; none of the source's ErrorUseZero,
    // BinaryMode or DateLogHeaderIsChange names is copied.
    EXPECT_EQ(AttributeNames(first),
              (std::vector<std::string>{"ID", "FileName", "Timer", "MaxRecord", "Trigger", "TriggAddr",
                                        "ChannelCount", "UseSampleValue", "SampleValue", "MaxSize"}));
    // MaxRecord is 10000 though the source gives none. MaxSize is 10000 records in megabytes: 55 +
    // 5 x 33 = 220 bytes, x 10000 = 2200000, / 1048576 = 2.0980835.
    const std::vector<std::pair<const char*, const char*>> groupValues = {
        {"FileName", "Output"},  {"Timer", "10"},       {"MaxRecord", "10000"},  {"Trigger", "1"},
        {"TriggAddr", "1#0X7"},  {"ChannelCount", "5"}, {"UseSampleValue", "1"}, {"SampleValue", "0"},
        {"MaxSize", "2.0980835"}}; // 55 + 5 x (1 + 2 + 32 + 1 - 3) bytes per record
    for (const auto& [attr, value] : groupValues)
        EXPECT_STREQ(first.attribute(attr).value(), value) << attr;

    EXPECT_EQ(AttributeNames(first.child("Data")),
              (std::vector<std::string>{"ID", "Name", "WordAddr", "DataFormat", "ByteLen", "DigitCount"}));
    const char* data = "/project/DataGrpSet/Group[1]/Data";
    EXPECT_EQ(Values(doc, data, "ID"), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(
        Values(doc, data, "Name"),
        (std::vector<std::string>{EightLangText("Flow", "Channel001"), EightLangText("AB", "Channel002"),
                                  EightLangText("-x", "Channel003"), EightLangText("温度 1", "Channel004"),
                                  EightLangText("neg", "Channel005")}));
    // 1#4XD<n> is rewritten as 1#4X<n>_D and HDW8000 as HAW8000, while the unmappable 2#ZZ5 is
    // written unchanged after its error.
    EXPECT_EQ(Values(doc, data, "WordAddr"),
              (std::vector<std::string>{"1#4X100_D", "2#ZZ5", "HAW8000", "1#4X101_D", "1#4X102_D"}));
    EXPECT_EQ(Values(doc, data, "DataFormat"),
              (std::vector<std::string>{"100", "206", "1000", "1000", "1000"}));
    // ByteLen depends on the format. Index 0 gives 1 and index 5 gives 2 whatever Len says. For
    // index 11, a Len of 40 (or 50 in the third group) is capped at 32, 0 becomes 1, and -3 passes
    // through unchanged.
    EXPECT_EQ(Values(doc, data, "ByteLen"), (std::vector<std::string>{"1", "2", "32", "1", "-3"}));
    // DigitCount follows the space-to-dot rule, and an empty value stays empty.
    EXPECT_EQ(Values(doc, data, "DigitCount"), (std::vector<std::string>{"5.2", "52", "", "3.1", "0"}));

    // A group without channels; channel numbers restart in every group.
    EXPECT_STREQ(set.child("Group").next_sibling().attribute("ChannelCount").value(), "0");
    // Without channels the record is the bare 55 bytes: 55 x 10000 / 1048576 = 0.524520874.
    EXPECT_STREQ(set.child("Group").next_sibling().attribute("MaxSize").value(), "0.524520874");
    // An unmappable trigger address is still written as given, alongside its reported Error item.
    EXPECT_STREQ(set.child("Group").next_sibling().attribute("TriggAddr").value(), "2#ZZ6");
    EXPECT_EQ(Values(doc, "/project/DataGrpSet/Group[3]/Data", "ID"), (std::vector<std::string>{"1"}));
    EXPECT_EQ(Values(doc, "/project/DataGrpSet/Group[3]/Data", "ByteLen"), (std::vector<std::string>{"32"}));

    const std::string part = "EventError";
    const std::string top = LangText("STR_3500");
    const std::string cleaned = LangText("STR_3506");
    // Items run group by group: the header, then each group's name item, then its warnings and
    // address errors in channel order. The three STR_3506 warnings match the three names that were
    // cleaned, and the second channel's address error follows its own warning.
    EXPECT_EQ(Items(), (std::vector<Item>{
                           Info(1, part, top),
                           Info(2, part, LangText("STR_3501") + "Output"),
                           Warning(3, part, LangText("STR_3503")),
                           Warning(3, part, LangText("STR_3505")),
                           Warning(3, part, cleaned),
                           Warning(3, part, cleaned),
                           Error(3, part, top + AddrError(conv, "2#ZZ5", 1)),
                           Warning(3, part, cleaned),
                           Info(2, part, LangText("STR_3501") + "Empty"),
                           Error(3, part, top + AddrError(conv, "2#ZZ6", 0)),
                           Info(2, part, LangText("STR_3501") + "Two"),
                           Warning(3, part, LangText("STR_4695")),
                       }));
}

// Index 0 with Len 7 adds 1 byte per channel: (55 + 5) x 10000 / 1048576 = 0.57220459. Index 9
// adds 2 bytes: 65 bytes, giving 0.619888306.
TEST_F(RecordSetTest, RecordFileSizeOfAGroup) {
    // Channels (format index, Len) and the size of 10000 records in megabytes, nine significant digits.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "0.524520874"},
        {R"(<Data DataFormat="0" Len="7"/>)", "0.57220459"},
        {R"(<Data DataFormat="9" Len="7"/>)", "0.619888306"},
        {R"(<Data DataFormat="11" Len="-11"/>)", "0.00999999978"},
        {R"(<Data DataFormat="11" Len="-2147483648"/><Data DataFormat="11" Len="-2147483648"/>)",
         "0.00999999978"},
    };
    // A Len of -11 brings the record to 55 + 5 x (-11) = 0 bytes, and two INT_MIN lengths would go
    // far below that. Both are expected to come out as 0.00999999978, the float nearest 0.01,
    // rather than zero, a negative size or a wrapped one.
    for (const auto& [channels, size] : cases) {
        WriteSource("<DataLogSet><Group>" + channels + "</Group></DataLogSet>");
        ASSERT_EQ(conv.ConverDataRecord(source), 0);
        EXPECT_EQ(Values(Written(), "/project/DataGrpSet/Group", "MaxSize"), std::vector<std::string>{size})
            << channels;
    }
}

TEST_F(RecordSetTest, DataRecordFailures) {
    // A source that does not load: nothing written, and the data records are reported as not converted.
    EXPECT_EQ(conv.ConverDataRecord((temp.Path() / "missing.hmp").string()), -1);
    EXPECT_FALSE(fs::exists(RecordFile()));
    ASSERT_EQ(Items().size(), 1U);
    EXPECT_EQ(Items()[0].kind, kErrorTypeError);

    // A target folder that cannot take the file: the reader's items stay, and the failure follows them.
    WriteSource(R"(<DataLogSet><Group FileName="Log"/></DataLogSet>)");
    // The record file is written into TargetDir, so a folder that does not exist makes the write
    // fail and the call return -2 after the group has been read.
    conv.TargetDir = (temp.Path() / "no such folder").string();
    EXPECT_EQ(conv.ConverDataRecord(source), -2);
    ASSERT_EQ(Items().size(), 4U);
    EXPECT_EQ(Items()[3].kind, kErrorTypeError);
    // Named by its place in the project, whichever folder the project is built in.
    EXPECT_NE(Items()[3].caption.find(" ReportRecord.xml"), std::string::npos) << Items()[3];
    EXPECT_EQ(Items()[3].caption.find("no such folder"), std::string::npos) << Items()[3];
}

} // namespace
