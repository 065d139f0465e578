// The system settings of the target project and the grade passwords of the part password protection.
#include "sections_fixture.h"

#include <string>
#include <vector>

namespace {

using sectiontest::Line;
using sectiontest::SectionTest;

// The template values show what the conversion leaves alone: StorePattern 9, ProtectScreenTime 60
// and ProtectScreenNo 7 come back unchanged where the source gives nothing usable.
constexpr const char* kTarget = R"(<project><SysSet>
      <SecSet Design="0"/><NETSet NETIPaddr="0.0.0.0" NETMASKaddr="0.0.0.0"/>
      <BaseSet StorePattern="9" Background="0" IsScrIdVar="0" ScrIdWordAddr="" ProtectScreen="0"
               ProtectScreenTime="60" ProtectScreenNo="7"/>
      <Extend GotoBackSetType="0" PushTime="0"/>
    </SysSet></project>)";

// Builds a source with only a BaseSet, so every other system section reads as absent.
std::string WithBase(const std::string& baseAttributes) {
    return "<project><SysSet><BaseSet " + baseAttributes + "/></SysSet></project>";
}

// A source with most settings filled in, checked value by value and then report item by report
// item.
TEST_F(SectionTest, SystemSettingsCarryOverOrAreReported) {
    Load(R"(<project><SysSet>
          <SecSet Design="1" UsePassword="1"/>
          <NETSet NETIPaddr="192.168.1.5" NETMASKaddr="255.255.255.0" NETWayaddr="192.168.1.1"/>
          <BaseSet StorePattern="0" Background="3" FloatHiLowReverse="1" IsScrIdVar="2" BgOnOffBitAddr=""
                   AlarmScrSave="1" JianGe="2" HMINAME="Line 1" OsLanguage="2" SysLen="1" CurScrIdAddr="5"
                   IsScrFast="1" ProtectScreen="1" ProtectScreenTime="5" ProtectScreenNo="12" IsShowNC="1"
                   IsUDKeyboard="1" IsNShowPOPUP="7" bAlCache="1" IsEncrypt="1" IsuseTTS="1" IsUseAuthority="1"
                   IsUseSNMP="1" UseHideOperability="1" IsEnterTime="0" PowerEnterTime="90"/>
        </SysSet></project>)",
         kTarget);
    ASSERT_EQ(converter.ConverSysSet(), 0);

    EXPECT_EQ(Target("/project/SysSet/SecSet/@Design"), "1");
    EXPECT_EQ(Target("/project/SysSet/NETSet/@NETIPaddr"), "192.168.1.5");
    EXPECT_EQ(Target("/project/SysSet/NETSet/@NETWayaddr"), "192.168.1.1"); // appended
    // StorePattern values 0 and 1 swap; other values pass through, as the next test shows.
    EXPECT_EQ(Target("/project/SysSet/BaseSet/@StorePattern"), "1");
    EXPECT_EQ(Target("/project/SysSet/BaseSet/@Background"), "3");
    EXPECT_EQ(Target("/project/SysSet/BaseSet/@FloatHiLowReverse"), "1");
    // IsHighWord, which is in neither document, is still written, with an empty value.
    EXPECT_EQ(Target("/project/SysSet/BaseSet/@IsHighWord"), ""); // appended empty
    // IsScrIdVar 2 comes out as 1, and 0 stays 0 in the cases below.
    EXPECT_EQ(Target("/project/SysSet/BaseSet/@IsScrIdVar"), "1");
    EXPECT_EQ(Target("/project/SysSet/BaseSet/@ProtectScreen"), "1");
    // ProtectScreenTime is held between 10 and 43200, so 5 becomes 10.
    EXPECT_EQ(Target("/project/SysSet/BaseSet/@ProtectScreenTime"), "10");
    EXPECT_EQ(Target("/project/SysSet/BaseSet/@ProtectScreenNo"), "12");
    // IsEnterTime 0 means a return after power-on: the type becomes 1, and a PowerEnterTime of 90
    // is held at 60.
    EXPECT_EQ(Target("/project/SysSet/Extend/@GotoBackSetType"), "1");
    EXPECT_EQ(Target("/project/SysSet/Extend/@PushTime"), "60");

    // A level-2 information item opens the section, and the level-3 items must follow in exactly
    // this order.
    std::vector<std::string> expected{Line(2, 'I', "SysControlError", "STR_4026"),
                                      Line(3, 'E', "----", "STR_4027"), Line(3, 'W', "----", "STR_4028"),
                                      Line(3, 'W', "----", "STR_4690")};
    for (const char* id :
         {"STR_4032", "STR_4033", "STR_4034", "STR_4035", "STR_4037", "STR_4038", "STR_4039", "STR_4041",
          "STR_4042", "STR_4691", "STR_4692", "STR_4693", "STR_4044", "STR_4045", "STR_4046"})
        expected.push_back(Line(3, 'W', "----", id));
    expected.push_back(Line(3, 'E', "----", "STR_4047"));
    expected.push_back(Line(3, 'W', "----", "STR_4048"));
    expected.push_back(Line(3, 'W', "----", "STR_4049"));
    EXPECT_EQ(Items(), expected);
}

TEST_F(SectionTest, SystemSettingsValueRules) {
    struct Case {
        std::string base;
        const char* xpath;
        const char* expected;
    };
    // ProtectScreenTime stays within 10 to 43200 and falls back to the template's 60 when
    // ProtectScreen is 0. A ProtectScreenNo of 1002 keeps the template's 7. EnterTime is held
    // between 5 and 30 and PowerEnterTime between 1 and 60, while an IsEnterTime of 3 passes 90
    // through.
    const std::vector<Case> cases{
        {R"(StorePattern="0")", "/project/SysSet/BaseSet/@StorePattern", "1"},
        {R"(StorePattern="1")", "/project/SysSet/BaseSet/@StorePattern", "0"},
        {R"(StorePattern="2")", "/project/SysSet/BaseSet/@StorePattern", "2"},
        {R"(IsScrIdVar="0")", "/project/SysSet/BaseSet/@IsScrIdVar", "0"},
        {R"(ProtectScreen="1" ProtectScreenTime="50000")", "/project/SysSet/BaseSet/@ProtectScreenTime",
         "43200"},
        {R"(ProtectScreen="1" ProtectScreenTime="600")", "/project/SysSet/BaseSet/@ProtectScreenTime", "600"},
        {R"(ProtectScreen="0" ProtectScreenTime="5")", "/project/SysSet/BaseSet/@ProtectScreenTime", "60"},
        {R"(ProtectScreen="1" ProtectScreenNo="1002")", "/project/SysSet/BaseSet/@ProtectScreenNo", "7"},
        // Return to a screen: after a while without touch (type 2, 5 to 30 s) or after power-on (type 1).
        {R"(IsEnterTime="1" EnterTime="0")", "/project/SysSet/Extend/@PushTime", "5"},
        {R"(IsEnterTime="1" EnterTime="0")", "/project/SysSet/Extend/@GotoBackSetType", "2"},
        {R"(IsEnterTime="1" EnterTime="45")", "/project/SysSet/Extend/@PushTime", "30"},
        {R"(IsEnterTime="1" EnterTime="2")", "/project/SysSet/Extend/@PushTime", "5"},
        {R"(IsEnterTime="0" PowerEnterTime="90")", "/project/SysSet/Extend/@PushTime", "60"},
        {R"(IsEnterTime="0" PowerEnterTime="-3")", "/project/SysSet/Extend/@PushTime", "1"},
        {R"(IsEnterTime="3" PowerEnterTime="90")", "/project/SysSet/Extend/@PushTime", "90"},
        {R"(IsEnterTime="3" PowerEnterTime="90")", "/project/SysSet/Extend/@GotoBackSetType", "1"},
    };
    for (const Case& c : cases) {
        // Load replaces both documents each round, so no case sees another case's output. The
        // report is not checked here.
        Load(WithBase(c.base).c_str(), kTarget);
        ASSERT_EQ(converter.ConverSysSet(), 0);
        EXPECT_EQ(Target(c.xpath), c.expected) << c.base;
    }

    // No base section at all: power-on return after 5 s.
    Load("<project><SysSet/></project>", kTarget);
    ASSERT_EQ(converter.ConverSysSet(), 0);
    EXPECT_EQ(Target("/project/SysSet/Extend/@GotoBackSetType"), "1");
    EXPECT_EQ(Target("/project/SysSet/Extend/@PushTime"), "5");
    // A StorePattern absent from the source keeps the template's 9.
    EXPECT_EQ(Target("/project/SysSet/BaseSet/@StorePattern"), "9");
}

TEST_F(SectionTest, SystemSettingsSelectedReports) {
    struct Case {
        std::string base;
        std::vector<std::string> reported; // the items after the three that every conversion gets
    };
    const std::vector<Case> cases{
        {R"(IsNShowPOPUP="8")", {}},
        {R"(IsNShowPOPUP="5")", {Line(3, 'W', "----", "STR_4691"), Line(3, 'W', "----", "STR_4692")}},
        {R"(OsLanguage="1")", {Line(3, 'W', "----", "STR_4036")}},
        {R"(OsLanguage="2" HMINAME="")", {}},
        {R"(CurScrIdAddr="HSW3")", {}}, // read as a number: 0
        {R"(ProtectScreen="1" ProtectScreenNo="1002")", {Line(3, 'E', "----", "STR_4059")}},
    };
    for (const Case& c : cases) {
        Load(WithBase(c.base).c_str(), kTarget);
        // Only this round's items are compared.
        sink.entries.clear();
        ASSERT_EQ(converter.ConverSysSet(), 0);
        // An absent OsLanguage reads 0, which is reported; the cases that test something else set it to 2.
        std::vector<std::string> items = Items();
        // The first two items come with every conversion here and are dropped before comparing.
        ASSERT_GE(items.size(), 2U);
        items.erase(items.begin(), items.begin() + 2);
        std::vector<std::string> expected = c.reported;
        if (c.base.find("OsLanguage") == std::string::npos)
            expected.insert(expected.begin(), Line(3, 'W', "----", "STR_4036"));
        EXPECT_EQ(items, expected) << c.base;
    }
}

// With the tables of one connection, the screen-number address goes through the address converter.
// A data word becomes HAW9000, LW5 becomes D5_D through the PLC table, and ZZ5, which no table
// knows, stays as it is and is reported.
TEST_F(SectionTest, ScreenNumberAddressIsConvertedAsAWord) {
    UseAddressTables(
        R"(<project><PlcSet><Connection><PLC Type="ZAMOR KORVANET" Driver="korvanet.dll"/></Connection></PlcSet></project>)");
    struct Case {
        const char* source;
        const char* expected;
        bool reported;
    };
    for (const Case& c :
         {Case{"HDW9000", "HAW9000", false}, Case{"LW5", "D5_D", false}, Case{"ZZ5", "ZZ5", true}}) {
        Load(WithBase(std::string(R"(OsLanguage="2" ScrIdWordAddr=")") + c.source + "\"").c_str(), kTarget);
        sink.entries.clear();
        ASSERT_EQ(converter.ConverSysSet(), 0);
        EXPECT_EQ(Target("/project/SysSet/BaseSet/@ScrIdWordAddr"), c.expected) << c.source;
        bool reported = false;
        for (const std::string& item : Items())
            reported |= item.starts_with(Line(3, 'E', "XYLogError", "STR_4026")) &&
                        item.find(c.source) != std::string::npos;
        EXPECT_EQ(reported, c.reported) << c.source;
    }
}

// Without a SysSet, only the section's heading item is written and -1 is returned.
TEST_F(SectionTest, SystemSettingsMissing) {
    Load("<project/>", kTarget);
    EXPECT_EQ(converter.ConverSysSet(), -1);
    EXPECT_EQ(Items(), (std::vector<std::string>{Line(2, 'I', "SysControlError", "STR_4026")}));
}

// grades holds Grade1 to Grade12 in order, and result is ConverPassword's return code.
struct PasswordCase {
    const char* name;
    const char* source; // attributes of the source PartPassword
    int result;
    const char* usePassword;
    const char* maxGrade;
    std::vector<const char*> grades; // the twelve written passwords
};

// The section fixture with a PasswordCase parameter, so each case gets its own converter, sink and
// documents.
class PasswordTest : public SectionTest, public ::testing::WithParamInterface<PasswordCase> {};

TEST_P(PasswordTest, GradePasswordsAreCheckedAndWritten) {
    const PasswordCase& c = GetParam();
    // Every target attribute starts as 9 or x, so any attribute the conversion leaves alone shows
    // up in the checks.
    Load((std::string("<project><SysSet><PartPassword ") + c.source + "/></SysSet></project>").c_str(),
         R"(<project><SysSet><PwdProtect UsePassword="9" MaxGradeNum="9" Default="9" GradeIndependent="9"
              Grade1="x" Grade2="x" Grade3="x" Grade4="x" Grade5="x" Grade6="x" Grade7="x" Grade8="x" Grade9="x"
              Grade10="x" Grade11="x" Grade12="x"/></SysSet></project>)");
    // The return code and the written values are checked separately, because a failing case still
    // writes its values.
    EXPECT_EQ(converter.ConverPassword(), c.result);
    EXPECT_EQ(Target("/project/SysSet/PwdProtect/@UsePassword"), c.usePassword);
    EXPECT_EQ(Target("/project/SysSet/PwdProtect/@MaxGradeNum"), c.maxGrade);
    for (int grade = 1; grade <= 12; ++grade) {
        const std::string xpath = "/project/SysSet/PwdProtect/@Grade" + std::to_string(grade);
        EXPECT_EQ(Target(xpath.c_str()), c.grades[grade - 1]) << grade;
    }
    // Nothing of a password goes into the report.
    EXPECT_TRUE(sink.entries.empty());
}

// In these cases MaxGradeNum is Default + 1 capped at twelve, or the run of usable grades from
// Grade1 when that run is longer, as 4 for a to d; the largest int still gives twelve. An empty or
// unusable grade up to Default + 1 returns -2 and sets UsePassword to 0. An unusable grade after
// that returns -2, is written empty and leaves UsePassword at 1. With UsePassword 0, empty grades
// are accepted.
INSTANTIATE_TEST_SUITE_P(
    SysSet, PasswordTest,
    ::testing::Values(
        PasswordCase{
            "GradesInUseSet",
            R"(Default="2" UsePassword="1" GradeIndependent="1" Grade1="111" Grade2="2b" Grade3="C3")",
            0,
            "1",
            "3",
            {"111", "2b", "C3", "", "", "", "", "", "", "", "", ""}},
        PasswordCase{"GradeInUseEmpty",
                     R"(Default="2" UsePassword="1" Grade1="111" Grade3="333")",
                     -2,
                     "0",
                     "3",
                     {"111", "", "333", "", "", "", "", "", "", "", "", ""}},
        PasswordCase{
            "InvalidLaterGradeWrittenEmpty",
            R"(Default="0" UsePassword="1" Grade1="a" Grade2="b" Grade3="c" Grade4="d" Grade5="e f")",
            -2,
            "1",
            "4",
            {"a", "b", "c", "d", "", "", "", "", "", "", "", ""}},
        PasswordCase{"AllEmptyUnused",
                     R"(Default="1" UsePassword="0")",
                     0,
                     "0",
                     "2",
                     {"", "", "", "", "", "", "", "", "", "", "", ""}},
        PasswordCase{"AllEmptyButUsed",
                     R"(Default="0" UsePassword="1")",
                     -2,
                     "0",
                     "1",
                     {"", "", "", "", "", "", "", "", "", "", "", ""}},
        PasswordCase{"GapEndsTheCountedGrades",
                     R"(Default="0" UsePassword="1" Grade1="a" Grade3="c" Grade12="z")",
                     0,
                     "1",
                     "1",
                     {"a", "", "c", "", "", "", "", "", "", "", "", "z"}},
        PasswordCase{"NonAsciiLetter",
                     R"(Default="0" UsePassword="1" Grade1="pässword")",
                     -2,
                     "0",
                     "1",
                     {"", "", "", "", "", "", "", "", "", "", "", ""}},
        // A default grade beyond the twelve: every grade is in use, and there are twelve of them.
        PasswordCase{"DefaultBeyondTheGradesAllSet",
                     R"(Default="20" UsePassword="1" Grade1="a" Grade2="b" Grade3="c" Grade4="d" Grade5="e"
                        Grade6="f" Grade7="g" Grade8="h" Grade9="i" Grade10="j" Grade11="k" Grade12="l")",
                     0,
                     "1",
                     "12",
                     {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"}},
        PasswordCase{"LargestDefault",
                     R"(Default="2147483647" UsePassword="1" Grade1="a")",
                     -2,
                     "0",
                     "12",
                     {"a", "", "", "", "", "", "", "", "", "", "", ""}},
        PasswordCase{"DefaultOfTheLastGrade",
                     R"(Default="11" UsePassword="0")",
                     0,
                     "0",
                     "12",
                     {"", "", "", "", "", "", "", "", "", "", "", ""}}),
    [](const ::testing::TestParamInfo<PasswordCase>& info) { return std::string(info.param.name); });

// An unusable password is reported with STR_4507, and no item may contain its text. ConverSysSet
// still returns 0 and writes the grade empty.
TEST_F(SectionTest, UnusablePasswordsAreReportedWithoutTheirText) {
    Load(
        R"(<project><SysSet><PartPassword Default="0" UsePassword="1" Grade1="se cret"/></SysSet></project>)",
        R"(<project><SysSet><PwdProtect Grade1="x"/></SysSet></project>)");
    ASSERT_EQ(converter.ConverSysSet(), 0);
    bool reported = false;
    for (const std::string& item : Items()) {
        EXPECT_EQ(item.find("se cret"), std::string::npos) << item;
        reported |= item == Line(3, 'E', "----", "STR_4507");
    }
    EXPECT_TRUE(reported);
    EXPECT_EQ(Target("/project/SysSet/PwdProtect/@Grade1"), "");
    // Only the target password section missing: nothing written, nothing checked.
    Load(R"(<project><SysSet><PartPassword Grade1="a"/></SysSet></project>)", "<project><SysSet/></project>");
    // Returns -1 when the target has no PwdProtect, even though the source has a PartPassword.
    EXPECT_EQ(converter.ConverPassword(), -1);
}

} // namespace
