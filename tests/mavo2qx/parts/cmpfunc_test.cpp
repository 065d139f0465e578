// Combined-function parts: the source actions as numbered target steps, and the General settings that go
// with them. The converter has the shipped tables and a project on a MODBUS link, so that "1#4XD100"
// becomes "1#4X100_D", "1#0X7" and "1#4X1" stay as they are, and "2#ZZ5" names no register.
#include "driver/converprj.h"
#include "foundation/language.h"
#include "support/convtest.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The default step of data/InitData.xml.
const AttrMap kDefaultStep{{"FunType", "1"},   {"OpType", "1"},          {"Status", "0"},
                           {"Len", "1"},       {"Times", "0"},           {"Timer", "100"},
                           {"Advanced1", "0"}, {"DataFormat", "105"},    {"DstBitAddr", ""},
                           {"SrcBitAddr", ""}, {"DstAddr", ""},          {"SrcAddr1", ""},
                           {"SrcAddr2", ""},   {"IsLOperandConst", "0"}, {"IsROperandConst", "0"},
                           {"LConst", "0"},    {"RConst", "0"},          {"ScreenNo", "0"}};

// The default step with some attributes changed.
AttrMap Step(std::initializer_list<std::pair<const char*, const char*>> changes) {
    // Starting from the full default lets a comparison catch any attribute the converter drops or
    // adds, not only the changed ones.
    AttrMap step = kDefaultStep;
    // insert_or_assign overwrites a default; a name not in the default adds a new attribute.
    for (const auto& [name, value] : changes)
        step.insert_or_assign(name, value);
    return step;
}

// Uses the data folder under MAVO_SOURCE_DIR, not the fixture data, so the tables tested are the
// shipped ones.
class CmpFuncTest : public ::testing::Test {
protected:
    // Holds the project file written in SetUp.
    convtest::TempFolder temp;
    CConverPrj conv{fs::path(MAVO_SOURCE_DIR) / "data"};
    convtest::RecordingSink sink;
    ConvertStatistics statistics;
    // optional so that the scope is opened last in SetUp and lasts until the fixture is destroyed.
    std::optional<ReportScope> scope;

    void SetUp() override {
        ASSERT_EQ(conv.LoadPartsMappingTable(), 0);
        // Step and kDefaultStep rely on the loaded CmpFuncLabels being exactly this default.
        ASSERT_EQ(conv.CmpFuncLabels, kDefaultStep);
        const fs::path project = temp.Path() / "project.hmp";
        // A minimal project with one MODBUS RTU connection. InitAddrLibTag reads it so that
        // addresses are converted for that PLC.
        std::ofstream(project) << "<project><PlcSet><Connection><PLC Type=\"MODBUS RTU\" "
                                  "Driver=\"modbus_rtu.dll\"/></Connection></PlcSet></project>";
        ASSERT_EQ(conv.InitAddrLibTag(project), 0);
        // Screen, part name and caption format end up in every report and are checked by Errors.
        conv.CurScreenNo = 4;
        conv.CurPartName = "Steps";
        conv.PartCaptionFormat = "Combined function %s";
        scope.emplace(&sink, statistics);
    }

    // The captions of what was reported since the last call; every item is an error on the part.
    std::vector<std::string> Errors() {
        // Each entry is checked with EXPECT, so one wrong entry does not hide the captions of the
        // rest.
        std::vector<std::string> captions;
        for (const convtest::RecordingSink::Entry& entry : sink.entries) {
            EXPECT_EQ(entry.item.parentTypeID, kReportLevel2);
            EXPECT_EQ(entry.item.id, kReportLevel3);
            EXPECT_EQ(entry.item.ErrorType, kErrorTypeError);
            EXPECT_EQ(entry.item.ScreenID, 4);
            EXPECT_EQ(entry.item.PartName, "Steps");
            captions.push_back(entry.item.caption);
        }
        // Clearing the sink makes each call return only what was reported since the previous one,
        // so loop rows never see earlier findings.
        sink.entries.clear();
        return captions;
    }
};

TEST_F(CmpFuncTest, ActionsBecomeNumberedSteps) {
    // General in the source is not an action. Label1, Label2 and Label3 are, and FunType 7 yields
    // no step, so three actions become two steps.
    const MavoNodeMap source{
        {"General", {{"FunType", "3"}}},
        {"Label1", {{"FunType", "0"}, {"DstBitAddr", "1#0X7"}}},
        {"Label2", {{"FunType", "7"}}},
        {"Label3",
         {{"FunType", "3"}, {"CopyBitLen", "5000"}, {"SrcBitAddr", "1#0X1"}, {"DstBitAddr", "2#ZZ5"}}}};
    // The target starts with settings to be rewritten and a Label000 whose Stale key must
    // disappear.
    NodeMap nodes{{"General",
                   {{"TotalStep", "9"},
                    {"Timer", "0"},
                    {"IsLoop", "1"},
                    {"TriggAddr", ""},
                    {"Trigger", "1"},
                    {"Advanced", "1"}}},
                  {"Label000", {{"Stale", "1"}}}};
    // The return value is the number of steps written, which also becomes TotalStep.
    EXPECT_EQ(conv.ConverCmpFuncFunc(source, nodes), 2);

    // The step replaces the node of its name whole; the address the PLC lacks stays as written.
    const NodeMap expected{{"General",
                            {{"TotalStep", "2"},
                             {"Timer", "1"},
                             {"IsLoop", "0"},
                             {"TriggAddr", ""},
                             {"Trigger", "0"},
                             {"Advanced", "0"}}},
                           {"Label000", Step({{"DstBitAddr", "1#0X7"}})},
                           {"Label001", Step({{"OpType", "0"},
                                              {"Len", "1024"},
                                              {"SrcBitAddr", "1#0X1"},
                                              {"DstBitAddr", "2#ZZ5"},
                                              {"Status", "1"}})}};
    EXPECT_EQ(nodes, expected);

    // The address is converted directly here to get its nonzero code and the text the converter
    // puts into its error. The expected caption is built from that same call.
    int code = 0;
    std::string text;
    conv.AddrConver.ConverAddr(code, text, -1, "DstBitAddr", "2#ZZ5");
    ASSERT_NE(code, 0);
    // Exactly these two errors, in this order.
    EXPECT_EQ(Errors(), (std::vector<std::string>{LangText("STR_4717"), "Combined function " + text}));
}

TEST_F(CmpFuncTest, StepOfEachFunction) {
    struct Case {
        MavoAttrMap action;
        AttrMap step;                  // empty: no step
        const char* finding = nullptr; // the id of the one error, if any
    };
    // Traced rows: FunType 5 with DataFormat 6 becomes format 104, and LConst 40000 is cut to
    // 32767 for nNuCount 0 but kept for 1. DataFormat 2 caps 70000 at 65535 for count 0 and raises
    // -5 to 0. FunType 6 caps Len 2000 at 1024. FunType 9 with format 5 becomes 206 and clamps
    // -9000000 to -8388608. FunType 12 limits Timer 4000000 to 3000000, then multiplies by 100 to
    // get 300000000. FunType 11 with Timer 0 gives 100.
    const std::vector<Case> cases = {
        {{}, Step({})},
        {{{"FunType", "1"}}, Step({{"OpType", "3"}})},
        {{{"FunType", "2"}, {"DstBitAddr", "1#0X2"}}, Step({{"OpType", "4"}, {"DstBitAddr", "1#0X2"}})},
        {{{"FunType", "3"}, {"CopyBitLen", "0"}}, Step({{"OpType", "0"}, {"Len", "1"}})},
        {{{"FunType", "4"}, {"SubType", "2"}, {"ScreenNo", "1002"}},
         Step({{"FunType", "4"}, {"OpType", "2"}, {"ScreenNo", "0"}}),
         "STR_4522"},
        {{{"FunType", "4"}, {"SubType", "1"}, {"ScreenNo", "7"}},
         Step({{"FunType", "4"}, {"OpType", "1"}, {"ScreenNo", "7"}})},
        // Word constants: the range of the data format, two-word ranges only for a word count of 1.
        {{{"FunType", "5"},
          {"DataFormat", "6"},
          {"nNuCount", "0"},
          {"LConst", "40000"},
          {"AimAddr", "1#4XD100"}},
         Step({{"FunType", "2"},
               {"DataFormat", "104"},
               {"IsLOperandConst", "1"},
               {"DstAddr", "1#4X100_D"},
               {"LConst", "32767"}})},
        {{{"FunType", "5"},
          {"DataFormat", "6"},
          {"nNuCount", "1"},
          {"LConst", "40000"},
          {"CopyWordLen", "9"}},
         Step({{"FunType", "2"},
               {"DataFormat", "104"},
               {"IsLOperandConst", "1"},
               {"Len", "9"},
               {"LConst", "40000"}})},
        {{{"FunType", "5"}, {"DataFormat", "2"}, {"nNuCount", "1"}, {"LConst", "70000"}},
         Step({{"FunType", "2"}, {"IsLOperandConst", "1"}, {"LConst", "70000"}})},
        {{{"FunType", "5"}, {"DataFormat", "2"}, {"nNuCount", "0"}, {"LConst", "70000"}},
         Step({{"FunType", "2"}, {"IsLOperandConst", "1"}, {"LConst", "65535"}})},
        {{{"FunType", "5"}, {"DataFormat", "2"}, {"LConst", "-5"}},
         Step({{"FunType", "2"}, {"IsLOperandConst", "1"}, {"LConst", "0"}})},
        {{{"FunType", "5"}, {"DataFormat", "3"}, {"nNuCount", "1"}, {"LConst", "70000"}},
         Step({{"FunType", "2"}, {"DataFormat", "3"}, {"IsLOperandConst", "1"}, {"LConst", "65535"}})},
        {{{"FunType", "6"}, {"Len", "2000"}, {"DstAddr", "1#4X1"}, {"SrcAddr", "1#4XD100"}},
         Step({{"FunType", "2"},
               {"OpType", "0"},
               {"Len", "1024"},
               {"DstAddr", "1#4X1"},
               {"SrcAddr1", "1#4X100_D"}})},
        // Arithmetic: constants in the one-word range of the format, or operand addresses.
        {{{"FunType", "9"},
          {"OpType", "3"},
          {"AimAddr", "1#4XD100"},
          {"DataFormat", "5"},
          {"IsLOperandConst", "1"},
          {"LConst", "-9000000"},
          {"IsROperandConst", "0"},
          {"RPerandAddr", "1#4X6"}},
         Step({{"FunType", "3"},
               {"OpType", "3"},
               {"DstAddr", "1#4X100_D"},
               {"DataFormat", "206"},
               {"IsLOperandConst", "1"},
               {"LConst", "-8388608"},
               {"SrcAddr2", "1#4X6"}})},
        {{{"FunType", "9"},
          {"IsLOperandConst", "0"},
          {"LPerandAddr", "1#4X7"},
          {"IsROperandConst", "1"},
          {"RConst", "70000"},
          {"DataFormat", "6"}},
         Step({{"FunType", "3"},
               {"OpType", "0"},
               {"DataFormat", "104"},
               {"SrcAddr1", "1#4X7"},
               {"IsROperandConst", "1"},
               {"RConst", "32767"}})},
        // Timed actions: the interval a hundred times the source's, which is limited to 1 .. 3000000.
        {{{"FunType", "10"}, {"Timer", "5"}, {"DstBitAddr", "1#0X2"}},
         Step({{"Advanced1", "1"}, {"Timer", "500"}, {"DstBitAddr", "1#0X2"}})},
        {{{"FunType", "11"}, {"Timer", "0"}}, Step({{"OpType", "3"}, {"Advanced1", "1"}, {"Timer", "100"}})},
        {{{"FunType", "12"}, {"Timer", "4000000"}, {"LConst", "70000"}, {"AimAddr", "1#4X9"}},
         Step({{"FunType", "2"},
               {"Advanced1", "1"},
               {"Timer", "300000000"},
               {"DstAddr", "1#4X9"},
               {"LConst", "65535"}})},
        {{{"FunType", "8"}}, {}, "STR_4718"},
        {{{"FunType", "13"}}, {}},
        {{{"FunType", "-1"}}, {}},
    };
    for (const Case& c : cases) {
        // The action sits under Label001, yet the step is expected as Label000, so steps are
        // numbered from zero in output order, as in the first test.
        const MavoNodeMap source{{"Label001", c.action}};
        // A fresh target for every row, with a TotalStep that the call must rewrite.
        NodeMap nodes{{"General", {{"TotalStep", "0"}, {"Timer", "5"}}}};
        // An empty expected step means the action yields nothing, so the expected count is 0 or 1.
        const int steps = c.step.empty() ? 0 : 1;
        // Rows have no names, so the printed action labels every failure.
        const std::string what = ::testing::PrintToString(c.action);
        EXPECT_EQ(conv.ConverCmpFuncFunc(source, nodes), steps) << what;
        // TotalStep is written as text even when no step is made.
        EXPECT_EQ(nodes.at("General").at("TotalStep"), std::to_string(steps)) << what;
        if (steps == 1)
            EXPECT_EQ(nodes.at("Label000"), c.step) << what;
        else
            EXPECT_FALSE(nodes.contains("Label000")) << what;
        // Rows without a finding must post nothing; Errors also clears the sink for the next row.
        EXPECT_EQ(Errors(),
                  c.finding ? std::vector<std::string>{LangText(c.finding)} : std::vector<std::string>{})
            << what;
    }
}

TEST_F(CmpFuncTest, GeneralSettings) {
    // A single FunType 0 action, which yields one default step.
    const MavoNodeMap one{{"Label001", {{"FunType", "0"}}}};

    // Without a step count nothing changes; without a timer the steps and their count are written.
    NodeMap noCount{{"General", {{"Timer", "0"}}}};
    // Without TotalStep the result is -1 and the map stays exactly as given, with no Label000.
    EXPECT_EQ(conv.ConverCmpFuncFunc(one, noCount), -1);
    EXPECT_EQ(noCount, (NodeMap{{"General", {{"Timer", "0"}}}}));
    NodeMap noTimer{{"General", {{"TotalStep", "0"}}}};
    // Without Timer the result is also -1, but the step and a TotalStep of 1 are still written.
    EXPECT_EQ(conv.ConverCmpFuncFunc(one, noTimer), -1);
    EXPECT_EQ(noTimer, (NodeMap{{"General", {{"TotalStep", "1"}}}, {"Label000", Step({})}}));
    // Without a General node the steps are written and no General node appears.
    NodeMap noGeneral;
    // Without General the result is the count 1, and only the step is written.
    EXPECT_EQ(conv.ConverCmpFuncFunc(one, noGeneral), 1);
    EXPECT_EQ(noGeneral, (NodeMap{{"Label000", Step({})}}));
    // No actions, no steps.
    NodeMap empty{{"General", {{"TotalStep", "3"}, {"Timer", "5"}}}};
    // A source holding only General has no actions: the result is 0, TotalStep goes from 3 to 0,
    // and Timer is kept.
    EXPECT_EQ(conv.ConverCmpFuncFunc(MavoNodeMap{{"General", {}}}, empty), 0);
    EXPECT_EQ(empty, (NodeMap{{"General", {{"TotalStep", "0"}, {"Timer", "5"}}}}));

    struct Case {
        AttrMap general;
        AttrMap expected;
    };
    // Traced: Timer 0 becomes 1 while 300000000 stays, and both count as no timer, clearing IsLoop
    // and, without a trigger, Advanced. Timer 5 turns IsLoop 0 into 1 and keeps Advanced. With
    // Timer 0, a TriggAddr and Trigger 1 keep Advanced 1, while Trigger 2 clears it. In the first
    // test, an empty TriggAddr also turned Trigger 1 into 0.
    const std::vector<Case> cases = {
        // The longest interval means no timer, as 0 does: no loop, no advanced mode without a trigger.
        {{{"TotalStep", "0"}, {"Timer", "300000000"}, {"IsLoop", "1"}, {"Advanced", "1"}},
         {{"TotalStep", "1"}, {"Timer", "300000000"}, {"IsLoop", "0"}, {"Advanced", "0"}}},
        {{{"TotalStep", "0"}, {"Timer", "5"}, {"IsLoop", "0"}, {"Advanced", "1"}},
         {{"TotalStep", "1"}, {"Timer", "5"}, {"IsLoop", "1"}, {"Advanced", "1"}}},
        // A trigger counts when it has an address and is exactly "1".
        {{{"TotalStep", "0"}, {"Timer", "0"}, {"TriggAddr", "1#0X1"}, {"Trigger", "1"}, {"Advanced", "1"}},
         {{"TotalStep", "1"}, {"Timer", "1"}, {"TriggAddr", "1#0X1"}, {"Trigger", "1"}, {"Advanced", "1"}}},
        {{{"TotalStep", "0"}, {"Timer", "0"}, {"TriggAddr", "1#0X1"}, {"Trigger", "2"}, {"Advanced", "1"}},
         {{"TotalStep", "1"}, {"Timer", "1"}, {"TriggAddr", "1#0X1"}, {"Trigger", "2"}, {"Advanced", "0"}}},
    };
    for (const Case& c : cases) {
        NodeMap nodes{{"General", c.general}};
        EXPECT_EQ(conv.ConverCmpFuncFunc(one, nodes), 1);
        EXPECT_EQ(nodes.at("General"), c.expected) << ::testing::PrintToString(c.general);
    }
    // None of the general-setting calls posts a report.
    EXPECT_TRUE(Errors().empty());
}

} // namespace
