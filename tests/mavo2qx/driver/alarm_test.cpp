// Word and bit alarms into ReportRecord.xml.
#include "recordset_fixture.h"

namespace {

using namespace recordtest;

// Fixture for alarm conversion into the record file. Each test writes source sections, then reads
// back the written document and the log items.
class AlarmTest : public RecordSetTest {
protected:
    // Data records, word alarms and bit alarms are converted in this order, and each must return
    // 0. An ASSERT in this helper returns only from the helper, so the calling test still runs its
    // own checks after a failed call.
    void Convert(const std::string& sections) {
        WriteSource(sections);
        ASSERT_EQ(conv.ConverDataRecord(source), 0);
        ASSERT_EQ(conv.ConverWordAlarm(source), 0);
        ASSERT_EQ(conv.ConverBitAlarm(source), 0);
    }

    // Returns the log items of one part in their logged order, so each alarm set's messages are
    // checked apart from the others.
    std::vector<Item> ItemsOf(const std::string& part) const {
        std::vector<Item> items;
        for (const Item& item : Items())
            if (item.part == part)
                items.push_back(item);
        return items;
    }
};

TEST_F(AlarmTest, WordAlarms) {
    Convert(R"(<WordAlarmSet>
        <Alarm Name="High&#2;Hoch" WordAddr="1#4XD100" DataFormat="6" DigitCount="3 1" AlType="0" IsVar="0"
               HLimit="800" LLimit="5" EqualAlarmValue="4" HWordAddr="1#4XD1" LWordAddr="1#4XD2" UseBuzzer="1"
               Freq="2" BuzzerTime="3" IsBeepOne="1" StrIndex="7" ScreenNo="1004" PopAlWndOnce="1" DelayTime="4"
               PointPos="2" bIsDestoryWind="1" notice="1" bResetTrigger="1" Trigger1="1#0X7"/>
        <Alarm Name="Range" WordAddr="1#4X5" AlType="2" IsVar="1" IsInRangeAlarm="1" HWordAddr="1#4XD140"
               LWordAddr="2#ZZ5" ScreenNo="1003"/>
        <Alarm Name="Equal" AlType="3" IsVar="1" HWordAddr="1#4XD999" LWordAddr="1#4XD141" ScreenNo="1012"
               bPrint="1" Fast="1" bSaveUnChain="1" UseAlarmUpload="1" NonModal="1" NotSaveBeforeAlarmRemove="1"/>
        <Alarm Name="Again" AlType="0" IsVar="0" HLimit="9" LLimit="1"/>
        <Alarm Name="Other" AlType="7" IsVar="1" HWordAddr="1#4XD1" LWordAddr="1#4XD2" HLimit="1"/>
        <Alarm Name="Outside" AlType="2" IsInRangeAlarm="0" IsVar="0" HLimit="10" LLimit="2"/>
        <Alarm Name="Constant range" AlType="2" IsInRangeAlarm="1" IsVar="0" HLimit="10" LLimit="2"/>
    </WordAlarmSet>)");
    const pugi::xml_document doc = Written();

    const char* alarms = "/project/WordAlarmSet/Alarm";
    const pugi::xml_node first = doc.select_node(alarms).node();
    // The Alarm element carries only these six attributes; the other settings go to its
    // ElementAlarm child, in the order listed next.
    EXPECT_EQ(AttributeNames(first),
              (std::vector<std::string>{"GroupID", "bSave", "Name", "WordAddr", "DataFormat", "DigitCount"}));
    EXPECT_EQ(AttributeNames(first.child("ElementAlarm")),
              (std::vector<std::string>{"AlarmReg1",  "AlarmReg2",     "bSave",          "AlarmType",
                                        "bVar",       "AlarmValue1",   "AlarmValue2",    "Freq",
                                        "BuzzerTime", "IsBeepOne",     "StrIndex",       "PopAlWndOnce",
                                        "DelayTime",  "PointPos",      "bIsDestoryWind", "notice",
                                        "Trigger1",   "bResetTrigger", "UseBuzzer",      "ScreenNo"}));
    EXPECT_EQ(Values(doc, alarms, "Name"), (std::vector<std::string>{"High", "Range", "Equal", "Again",
                                                                     "Other", "Outside", "Constant range"}));
    // Every alarm gets GroupID 0 and bSave 1, and neither is in the source.
    EXPECT_EQ(Values(doc, alarms, "GroupID"), std::vector<std::string>(7, "0"));
    EXPECT_EQ(Values(doc, alarms, "bSave"), std::vector<std::string>(7, "1"));
    // The Name is cut at the character with code 2, so High&#2;Hoch gives High. WordAddr 1#4XD100
    // becomes 1#4X100_D, DataFormat 6 becomes 104, and DigitCount is copied as written.
    EXPECT_STREQ(first.attribute("WordAddr").value(), "1#4X100_D");
    EXPECT_STREQ(first.attribute("DataFormat").value(), "104");
    EXPECT_STREQ(first.attribute("DigitCount").value(), "3 1");
    const std::vector<std::pair<const char*, const char*>> settings = {
        {"bSave", "1"},          {"Freq", "2"},         {"BuzzerTime", "3"},   {"IsBeepOne", "1"},
        {"StrIndex", "7"},       {"PopAlWndOnce", "1"}, {"DelayTime", "4"},    {"PointPos", "2"},
        {"bIsDestoryWind", "1"}, {"notice", "1"},       {"Trigger1", "1#0X7"}, {"bResetTrigger", "1"},
        {"UseBuzzer", "1"},      {"ScreenNo", "-1"}};
    for (const auto& [attr, value] : settings)
        EXPECT_STREQ(first.child("ElementAlarm").attribute(attr).value(), value) << attr;

    // Alarm type and limits of every alarm: AlarmType, bVar, AlarmValue1, AlarmValue2, AlarmReg1, AlarmReg2.
    const char* element = "/project/WordAlarmSet/Alarm/ElementAlarm";
    // AlType 2 becomes 3 when IsInRangeAlarm is 1 and 1 when it is 0. AlType 3 becomes 2, and 0
    // and 7 stay as they are. bVar copies IsVar.
    EXPECT_EQ(Values(doc, element, "AlarmType"),
              (std::vector<std::string>{"0", "3", "2", "0", "7", "1", "3"}));
    EXPECT_EQ(Values(doc, element, "bVar"), (std::vector<std::string>{"0", "1", "1", "0", "1", "0", "0"}));
    // Constant alarms carry their limits as values. Type 0 alarms take HLimit, Outside takes
    // LLimit 2 alone, and Constant range takes HLimit then LLimit. Variable alarms carry no
    // values.
    EXPECT_EQ(Values(doc, element, "AlarmValue1"),
              (std::vector<std::string>{"800", "", "", "9", "", "2", "10"}));
    EXPECT_EQ(Values(doc, element, "AlarmValue2"), (std::vector<std::string>{"", "", "", "", "", "", "2"}));
    // Variable limits come as registers. Range takes HWordAddr into AlarmReg1 and LWordAddr into
    // AlarmReg2, Equal takes only LWordAddr into AlarmReg1, and type 7 takes neither. 2#ZZ5 is
    // copied unconverted.
    EXPECT_EQ(Values(doc, element, "AlarmReg1"),
              (std::vector<std::string>{"", "1#4X140_D", "1#4X141_D", "", "", "", ""}));
    EXPECT_EQ(Values(doc, element, "AlarmReg2"), (std::vector<std::string>{"", "2#ZZ5", "", "", "", "", ""}));
    // ScreenNo 1004 and 1012 become -1, 1003 is kept, and an absent ScreenNo is 0.
    EXPECT_EQ(Values(doc, element, "ScreenNo"),
              (std::vector<std::string>{"-1", "1003", "-1", "0", "0", "0", "0"}));

    const std::string part = "WordAlarmError";
    const std::string top = LangText("STR_3515");
    const auto nth = [](int k) { return FormatLangText("STR_3516", k); };
    // One numbered line per alarm, counting from 1. The Range alarm's unconverted LWordAddr gives
    // an error, the Equal alarm's six flags give six warnings, and the Outside alarm gives
    // STR_9301.
    EXPECT_EQ(ItemsOf(part), (std::vector<Item>{
                                 Info(1, part, top),
                                 Info(2, part, nth(1)),
                                 Info(2, part, nth(2)),
                                 Error(3, part, top + AddrError(conv, "2#ZZ5", 1)),
                                 Info(2, part, nth(3)),
                                 Warning(3, part, LangText("STR_3518")),
                                 Warning(3, part, LangText("STR_3519")),
                                 Warning(3, part, LangText("STR_3520")),
                                 Warning(3, part, LangText("STR_3521")),
                                 Warning(3, part, LangText("STR_3522")),
                                 Warning(3, part, LangText("STR_3523")),
                                 Info(2, part, nth(4)),
                                 Info(2, part, nth(5)),
                                 Info(2, part, nth(6)),
                                 Warning(3, part, LangText("STR_9301")),
                                 Info(2, part, nth(7)),
                             }));
}

// The source's AlarmSet is written as BitAlarmSet. bPrint, Fast, NotSaveBeforeAlarmRemove,
// bSaveUnChain, UseAlarmUpload and NonModal are not among the written attributes.
TEST_F(AlarmTest, BitAlarms) {
    Convert(R"(<AlarmSet>
        <Alarm bitaddr="1#0X7" Trigger="1" UseBuzzer="1" Freq="2" BuzzerTime="3" IsBeepOne="1" StrIndex="5"
               ScreenNo="1004" PopAlWndOnce="1" DelayTime="4" PointPos="6" bIsDestoryWind="1" notice="1"
               bResetTrigger="1" Trigger1="2#ZZ6" bPrint="1" Fast="1" NotSaveBeforeAlarmRemove="1"/>
        <Alarm bitaddr="2#ZZ7" ScreenNo="1003" bSaveUnChain="1" UseAlarmUpload="1" NonModal="1"/>
    </AlarmSet>)");
    const pugi::xml_document doc = Written();
    const char* alarms = "/project/BitAlarmSet/Alarm";
    const pugi::xml_node first = doc.select_node(alarms).node();
    EXPECT_EQ(
        AttributeNames(first),
        (std::vector<std::string>{"GroupID", "bSave", "bitaddr", "Trigger", "UseBuzzer", "Freq", "BuzzerTime",
                                  "IsBeepOne", "StrIndex", "ScreenNo", "PopAlWndOnce", "DelayTime",
                                  "PointPos", "bIsDestoryWind", "notice", "Trigger1", "bResetTrigger"}));
    const std::vector<std::pair<const char*, const char*>> values = {
        {"GroupID", "0"},      {"bSave", "1"},          {"bitaddr", "1#0X7"},  {"Trigger", "1"},
        {"UseBuzzer", "1"},    {"Freq", "2"},           {"BuzzerTime", "3"},   {"IsBeepOne", "1"},
        {"StrIndex", "5"},     {"ScreenNo", "-1"},      {"PopAlWndOnce", "1"}, {"DelayTime", "4"},
        {"PointPos", "6"},     {"bIsDestoryWind", "1"}, {"notice", "1"},       {"Trigger1", "2#ZZ6"},
        {"bResetTrigger", "1"}};
    for (const auto& [attr, value] : values)
        EXPECT_STREQ(first.attribute(attr).value(), value) << attr;
    // Addresses that cannot be converted, 2#ZZ6 and 2#ZZ7, are copied as written and logged as
    // errors.
    EXPECT_EQ(Values(doc, alarms, "bitaddr"), (std::vector<std::string>{"1#0X7", "2#ZZ7"}));
    // ScreenNo follows the same rule as for word alarms: 1004 becomes -1 and 1003 is kept.
    EXPECT_EQ(Values(doc, alarms, "ScreenNo"), (std::vector<std::string>{"-1", "1003"}));

    const std::string part = "BitAlarmError";
    const std::string top = LangText("STR_3524");
    // The first alarm's three flags give two warnings; the second alarm's three flags give three.
    EXPECT_EQ(ItemsOf(part), (std::vector<Item>{
                                 Info(1, part, top),
                                 Info(2, part, FormatLangText("STR_3525", 1)),
                                 Error(3, part, top + AddrError(conv, "2#ZZ6", 0)),
                                 Warning(3, part, LangText("STR_3526")),
                                 Warning(3, part, LangText("STR_3519")),
                                 Info(2, part, FormatLangText("STR_3525", 2)),
                                 Error(3, part, top + AddrError(conv, "2#ZZ7", 0)),
                                 Warning(3, part, LangText("STR_3520")),
                                 Warning(3, part, LangText("STR_3521")),
                                 Warning(3, part, LangText("STR_3522")),
                             }));
}

// Alarm elements without attributes make each conversion return -2 and write no record file.
TEST_F(AlarmTest, AlarmFailures) {
    WriteSource(R"(<WordAlarmSet><Alarm/></WordAlarmSet><AlarmSet><Alarm/></AlarmSet>)");
    EXPECT_EQ(conv.ConverWordAlarm(source), -2);
    EXPECT_EQ(conv.ConverBitAlarm(source), -2);
    EXPECT_FALSE(std::filesystem::exists(RecordFile()));
    // Each set's items, then its error that it was not converted.
    const std::vector<Item> items = Items();
    // Six items, three for each set, so the two errors sit at indices 2 and 5.
    ASSERT_EQ(items.size(), 6U);
    EXPECT_EQ(items[2].kind, kErrorTypeError);
    EXPECT_EQ(items[2].part, "WordAlarmError");
    EXPECT_EQ(items[5].kind, kErrorTypeError);
    EXPECT_EQ(items[5].part, "BitAlarmError");

    // A missing source gives -1, which is distinct from the -2 given for a source whose alarms
    // fail.
    EXPECT_EQ(conv.ConverWordAlarm((temp.Path() / "missing.hmp").string()), -1);
    EXPECT_EQ(conv.ConverBitAlarm((temp.Path() / "missing.hmp").string()), -1);
}

} // namespace
