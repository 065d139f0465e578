// Register references in script texts, and the functions, project, background and screen scripts.
#include "driver/sectioncopy.h"
#include "foundation/convhelpers.h"
#include "foundation/format.h"
#include "sections_fixture.h"

#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using sectiontest::AttributeNames;
using sectiontest::Line;
using sectiontest::SectionTest;

// A converter set up for script texts: connection 2 counts as a simulator for the data-word step,
// and the register table is small.
class ScriptTextTest : public SectionTest {
protected:
    void SetUp() override {
        converter.SimulatorConnections = {2};
        // HSW9 maps to HPW0, which the parameter-word step later turns into HSW1612, so one case
        // can check the order of the steps.
        converter.RegisterTable = {
            {"HSW5", "HSW10005"}, {"HSW123", "HSW7"}, {"HSX100", "HSX7000"}, {"HSW9", "HPW0"}};
    }
};

TEST_F(ScriptTextTest, RegistersAreRenamedByTheFourSteps) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // Each case probes one edge of a step: the bounds 8000 and 30000 of the data-word range,
    // leading zeros read as part of the number, a bit that needs its dot, connection prefixes, HPW
    // only when its digits are all zeros, and HPX only for zeros followed by a dot.
    const std::vector<Case> cases{
        {"", ""},
        // Extended data words 8000 to 30000: HDW to HAW, HDX to HAX (a bit needs its dot).
        {"@W_HDW8000", "@W_HAW8000"},
        {"a=@W_HDW30000+1;", "a=@W_HAW30000+1;"},
        {"@W_HDW800", "@W_HDW800"},
        {"@W_HDW30001", "@W_HDW30001"},
        {"@W_HDW99999999999999999999", "@W_HDW99999999999999999999"},
        {"@W_HDW08000", "@W_HAW08000"},
        {"@W_2#HDW9000", "@W_2#HAW9000"},
        {"@W_3#HDW9000", "@W_3#HDW9000"}, // connection 3 is no simulator
        {"@B_HDX8000.1", "@B_HAX8000.1"},
        {"x=@B_HDX8000", "x=@B_HDX8000"},
        {"@B_2#HDX8000.15", "@B_2#HAX8000.15"},
        {"@W_HDW9000 @W_HDW9001", "@W_HAW9000 @W_HAW9001"},
        // Parameter word and bit 0 of the panel.
        {"@W_HPW0", "@W_HSW1612"},
        {"@W_HPW000;", "@W_HSW1612;"},
        {"@W_HPW10", "@W_HPW10"},
        {"@W_HPW01", "@W_HPW01"},
        {"@W_HPW", "@W_HPW"},
        {"@W_HPW0+@W_HPW0", "@W_HSW1612+@W_HSW1612"},
        {"@W_2#HPW0", "@W_2#HSW1612"},
        {"@W_HPX0.3", "@W_HSX1612.3"},
        {"@W_HPX00.12", "@W_HSX1612.12"},
        {"@W_HPX0", "@W_HPX0"},
        {"@W_HPX1.3", "@W_HPX1.3"},
        {"@W_HPX0..3", "@W_HSX1612..3"}, // the scan ends at the second dot
        // System registers through the register table, each at its own place whatever the lengths.
        {"@W_HSW5+@W_HSW123", "@W_HSW10005+@W_HSW7"},
        {"@W_HSW123+@W_HSW5", "@W_HSW7+@W_HSW10005"},
        {"@B_HSX100.2=1", "@B_HSX7000.2=1"},
        {"@W_hsw5", "@W_HSW10005"},
        {"@W_HSW77", "@W_HSW77"},
        // The steps run in order: a table value that names a parameter word is renamed by the last one.
        {"@W_HSW9", "@W_HSW1612"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(converter.ConverScriptText(c.text), c.expected) << c.text;
    // Only HSW77 is absent from the table; the lower-case hsw5 was found, so the lookup ignores
    // case.
    EXPECT_EQ(converter.UnmappedRegisters, (std::set<std::string>{"HSW77"}));
    // Converting script texts adds no report item.
    EXPECT_TRUE(sink.entries.empty());
}

// The system register, parameter bit and parameter word steps as they were first built, replacing in place
// (each replacement moves the rest of the text): the slow, obvious reference for the steps that put the text
// together anew.
namespace reference {

// The prefix that a reference starts with: Pattern("HPX", 0) is "@W_HPX" and Pattern("HPX", 2) is
// "@W_2#HPX", so these steps only match references that start with @W_.
std::string Pattern(std::string_view name, int connection) {
    return "@W_" + (connection != 0 ? FormatWString("%d#", connection) : std::string()) + std::string(name);
}

// Returns the index just past the run of decimal digits that starts at from, or from itself when
// there is none.
std::size_t DigitsEnd(const std::string& text, std::size_t from) {
    while (from < text.size() && text[from] >= '0' && text[from] <= '9')
        ++from;
    return from;
}

// FindSysRegRefs scans an upper-cased copy so that lower-case names match; ASCII upper-casing
// keeps every position, so the found positions fit the original text. Replacing from the last
// reference back keeps the positions of the earlier ones valid.
void SysReg(std::string& text, const RegisterMap& table, std::set<std::string>& unmapped) {
    for (const char* name : {"HSW", "HSX"}) {
        std::vector<_RegRef> refs;
        FindSysRegRefs(AsciiUpper(text), refs, name, unmapped, table);
        for (auto ref = refs.rbegin(); ref != refs.rend(); ++ref) {
            const auto mapped = table.find(ref->Text);
            if (mapped != table.end())
                text.replace(static_cast<std::size_t>(ref->Position), ref->Text.size(), mapped->second);
        }
    }
}

// Counts the zeros after the prefix up to the first dot; only zeros followed by a dot make
// parameter bit 0. For "@W_HPX00.12" there are two zeros and a dot, the scan stops at the 1, and
// "HPX00" becomes "HSX1612".
void Hpx(std::string& text, int connection) {
    const std::string pattern = Pattern("HPX", connection);
    std::size_t pos = text.find(pattern);
    while (pos != std::string::npos) {
        std::size_t scan = pos + pattern.size();
        std::size_t zeros = 0;
        bool dot = false;
        while (scan < text.size()) {
            if (text[scan] == '0' && !dot)
                ++zeros;
            else if (text[scan] == '.' && !dot)
                dot = true;
            else
                break;
            ++scan;
        }
        if (dot && zeros > 0) {
            // pos + pattern.size() - 3 is where HPX starts, past the @W_ and any connection
            // prefix.
            text.replace(pos + pattern.size() - 3, 3 + zeros, "HSX1612");
            // The replacement is 7 characters against 3 + zeros, so the scan position moves by 4 -
            // zeros: two places on for two zeros.
            scan = scan - (3 + zeros) + 7;
        }
        // Searching on from the end of what was just read or written means no reference is read
        // twice.
        pos = text.find(pattern, scan);
    }
}

// Works like Hpx, but the whole digit run must be zeros and need not end in a dot: HPW0 and HPW000
// change, while HPW01 and a bare HPW do not.
void Hpw(std::string& text, int connection) {
    const std::string pattern = Pattern("HPW", connection);
    std::size_t pos = text.find(pattern);
    while (pos != std::string::npos) {
        const std::size_t digits = pos + pattern.size();
        const std::size_t end = DigitsEnd(text, digits);
        const std::string_view number = std::string_view(text).substr(digits, end - digits);
        std::size_t next = end;
        if (!number.empty() && number.find_first_not_of('0') == std::string_view::npos) {
            text.replace(digits - 3, 3 + number.size(), "HSW1612");
            // Keeps next on the same character after the replacement changes the text's length.
            next = end - (3 + number.size()) + 7;
        }
        pos = text.find(pattern, next);
    }
}

} // namespace reference

// Scripts of references of every kind, in any case, with connection numbers, dots and zeros in any number,
// between operators, line ends and CP936 text.
std::string GeneratedScript(std::mt19937& random) {
    // Fragments that join into whole, partial and broken references, so the generated texts reach
    // edge cases that the fixed table above does not list.
    static const std::vector<std::string> kPieces{
        "@W_", "@B_", "@W_2#", "@W_3#", "HSW", "hsw", "HSX", "HPW", "HPX", "HDW", "0", "00",
        "5",   "9",   "123",   "100",   ".",   "..",  ".2",  "#",   " = ", ";\n", "+", "\xB5\xD8\xD6\xB7",
        "@",   "W_",  "x"};
    std::string text;
    // Between 0 and 79 pieces, so empty scripts are generated too.
    const unsigned pieces = random() % 80;
    for (unsigned i = 0; i < pieces; ++i)
        text += kPieces[random() % kPieces.size()];
    return text;
}

// Compares each production step with the in-place reference on random scripts. The fixed seed
// makes every run see the same 2000 scripts, and a failure prints the script that caused it.
TEST_F(ScriptTextTest, TheStepsWriteWhatReplacingInPlaceWrote) {
    std::mt19937 random(20240523);
    for (int round = 0; round < 2000; ++round) {
        const std::string script = GeneratedScript(random);
        std::string expected = script;
        std::set<std::string> expectedUnmapped;
        // Both sides start from the same script and go through the steps in the same order, system
        // registers first.
        reference::SysReg(expected, converter.RegisterTable, expectedUnmapped);
        std::string converted = script;
        // UnmappedRegisters adds up over calls, so it is emptied each round and only this script's
        // names are compared.
        converter.UnmappedRegisters.clear();
        converter.ConverScriptSysReg(converted);
        ASSERT_EQ(converted, expected) << script;
        EXPECT_EQ(converter.UnmappedRegisters, expectedUnmapped) << script;
        // Connection 0 and then connection 2, with the bit step before the word step each time.
        // Each step works on the result of the one before, so the order must be the same on both
        // sides.
        for (int connection : {0, 2}) {
            reference::Hpx(expected, connection);
            converter.ConverScriptHpx(converted, connection);
            ASSERT_EQ(converted, expected) << script;
            reference::Hpw(expected, connection);
            converter.ConverScriptHpw(converted, connection);
            ASSERT_EQ(converted, expected) << script;
        }
    }
}

// A project with two functions, project scripts and background timers, against a template whose
// Script has an old InitialAction and a CloseAction.
TEST_F(ScriptTextTest, ProjectScriptsAreConverted) {
    Load(
        R"(<project>
          <FunctionSet>
            <Function FuncName="f" RetType="int" ParamName0="a" ParamType0="int">return @W_HDW8000;</Function>
            <Function FuncName="g"/>
          </FunctionSet>
          <Script>
            <InitialAction>@W_HPW0=1;</InitialAction>
            <TimerAction><Timer Interval="2">t1</Timer><Timer Interval="0">t2</Timer><Timer Interval="-4">t3</Timer>
            </TimerAction>
            <TrigAction><Trigger Action="1" BitAddr="hsx100.2">@B_HSX100.2=0;</Trigger></TrigAction>
          </Script>
          <BackGroundScript><TimerAction>
            <Timer Interval="25">b1</Timer><Timer Interval="10">b2</Timer><Timer Interval="0">b3</Timer>
          </TimerAction></BackGroundScript>
        </project>)",
        R"(<project><Script><InitialAction>old</InitialAction><CloseAction>kept</CloseAction></Script></project>)");
    ASSERT_EQ(converter.ConverFunctionSet(), 0);

    const pugi::xpath_node_set functions = converter.DstPrjDoc.select_nodes("/project/FunctionSet/Function");
    ASSERT_EQ(functions.size(), 2U);
    // Every function comes out with four name and type pairs, whatever number the source gives.
    EXPECT_EQ(
        AttributeNames(functions[0].node()),
        (std::vector<std::string>{"FuncName", "RetType", "ParamName0", "ParamType0", "ParamName1",
                                  "ParamType1", "ParamName2", "ParamType2", "ParamName3", "ParamType3"}));
    EXPECT_STREQ(functions[0].node().text().get(), "return @W_HAW8000;");
    EXPECT_STREQ(functions[1].node().attribute("FuncName").value(), "g");

    const pugi::xml_node script = converter.DstPrjDoc.child("project").child("Script");
    // The template's InitialAction text is replaced, while its CloseAction, which the source
    // lacks, stays.
    EXPECT_STREQ(script.child("InitialAction").text().get(), "@W_HSW1612=1;");
    EXPECT_STREQ(script.child("CloseAction").text().get(), "kept");
    std::vector<std::string> timers;
    for (const pugi::xml_node& timer : script.child("TimerAction").children("Timer"))
        timers.push_back(std::string(timer.attribute("Interval").value()) + ":" + timer.text().get());
    // Project timers of 2, 0 and -4 become 100, 50 and 50. Background timers of 25, 10 and 0
    // become 3, 1 and 1 and follow the project timers in the same TimerAction.
    EXPECT_EQ(timers, (std::vector<std::string>{"100:t1", "50:t2", "50:t3", "3:b1", "1:b2", "1:b3"}));
    const pugi::xml_node trigger = script.child("TrigAction").child("Trigger");
    EXPECT_EQ(AttributeNames(trigger), (std::vector<std::string>{"Action", "BitAddr"}));
    // The trigger's bit address is kept as written, lower case included; only the script text is
    // converted.
    EXPECT_STREQ(trigger.attribute("BitAddr").value(), "hsx100.2");
    EXPECT_STREQ(trigger.text().get(), "@B_HSX7000.2=0;");

    // One level-2 information item for each section.
    EXPECT_EQ(Items(), (std::vector<std::string>{Line(2, 'I', "FunctionScript", "STR_4050"),
                                                 Line(2, 'I', "Script", "STR_4051"),
                                                 Line(2, 'I', "BackGroundScript", "STR_4052")}));
    EXPECT_EQ(statistics.itemCount, 2.0F);
}

// With a source that has no functions or scripts, the target saved again must equal the template
// saved the same way.
TEST_F(ScriptTextTest, ProjectWithoutScriptsChangesNothing) {
    constexpr const char* kTarget = R"(<project><Script><InitialAction>t</InitialAction></Script></project>)";
    Load("<project><ScreenSet/></project>", kTarget);
    ASSERT_EQ(converter.ConverFunctionSet(), 0);
    pugi::xml_document expected;
    ASSERT_TRUE(expected.load_string(kTarget));
    std::ostringstream written;
    std::ostringstream template_;
    converter.DstPrjDoc.save(written);
    expected.save(template_);
    EXPECT_EQ(written.str(), template_.str());
    EXPECT_TRUE(sink.entries.empty());
    EXPECT_EQ(statistics.itemCount, 2.0F);
}

TEST_F(ScriptTextTest, ScreenScriptsAreConvertedInPlace) {
    ScriptsByScreen scripts;
    // 1.hsc is converted, while 2.hsc has a leading value of 0 and is expected to come out
    // untouched.
    scripts["1.hsc"] = {1, "@W_HDW9000", "", {{0, "a"}, {3, "@W_HPW0"}}, {{1, "HSX100.2", "@W_HSW5"}}};
    scripts["2.hsc"] = {0, "@W_HDW9000", "", {{2, "x"}}, {}};
    converter.ConverScreenScript(scripts);

    const _ScriptInfo& first = scripts.at("1.hsc");
    EXPECT_EQ(first.InitialAction, "@W_HAW9000");
    EXPECT_EQ(first.CloseAction, "");
    ASSERT_EQ(first.Timers.size(), 2U);
    // A timer interval of 0 stays 0 here, while 3 becomes 150.
    EXPECT_EQ(first.Timers[0].Interval, 0);
    EXPECT_EQ(first.Timers[1].Interval, 150);
    EXPECT_EQ(first.Timers[1].Text, "@W_HSW1612");
    // The trigger keeps its bit address and action; only its text is converted.
    EXPECT_EQ(first.Triggers[0].BitAddr, "HSX100.2");
    EXPECT_EQ(first.Triggers[0].Action, 1);
    EXPECT_EQ(first.Triggers[0].Text, "@W_HSW10005");

    const _ScriptInfo& second = scripts.at("2.hsc");
    EXPECT_EQ(second.InitialAction, "@W_HDW9000");
    EXPECT_EQ(second.Timers[0].Interval, 2);
}

} // namespace
