// Display formats of numeric parts: the input limits as the target's range text and the format addresses of
// a fixed format. Limits are given as the bit patterns of single-precision values: 0.0 is 0, 1.0 is
// 1065353216, 12.345 is 1095075103, 100.0 is 1120403456, 400.0 is 1137180672, -400.0 is 3284664320,
// 1000.0 is 1148846080, 5e7 is 1279179808, 3e9 is 1328730206 and -3e9 is 3476213854.
#include "partrules_fixture.h"

namespace {

using NumericFormat = PartRulesTest;

NodeMap NumericRecord(const char* digits, const char* type, const char* limits) {
    return {{"General", {{"IsInput", "1"}}},
            {"DispFormat", {{"DigitCount", digits}, {"DispType", type}, {"DataLimit", limits}}}};
}

TEST_F(NumericFormat, LimitsBecomeTheRangeTextOfTheDisplayType) {
    const struct {
        const char* digits;
        const char* type;
        const char* limits;
        const char* expected;
    } cases[] = {
        // Scaled integers within what the type can store.
        {"5 2", "205", "0 1120403456", "0205 05 02 0 10000"},
        {"3 2", "104", "3284664320 1137180672", "0104 03 02 -32768 32767"},
        {"3 2", "105", "0 1148846080", "0105 03 02 0 65535"},
        {"3 0", "105", "0 1148846080", "0105 03 00 0 1000"},
        {"10 0", "204", "3476213854 1328730206", "0204 10 00 -2147483648 2147483647"},
        {"8 2", "205", "0 1279179808", "0205 08 02 0 4294967295"},
        // Beyond six decimals half a unit of the next digit is taken off before scaling.
        {"3 7", "204", "1065353216 1065353216", "0204 03 07 9999999 9999999"},
        // Decimal digits without the point.
        {"4 1", "103", "0 1120403456", "0103 04 01 0 1000"},
        {"4 2", "203", "0 1095075103", "0203 04 02 0 1235"},
        // Floating point with decimals.
        {"4 2", "206", "0 1120403456", "0206 04 02 0.00 100.00"},
        // Integers in lowercase hexadecimal.
        {"5 0", "100", "0 65535", "0100 05 00 0 ffff"},
        {"10 0", "202", "16 4294967295", "0202 10 00 10 ffffffff"},
        // A type without limits.
        {"5 0", "0", "0 100", ""},
    };
    for (const auto& c : cases) {
        NodeMap nodes = NumericRecord(c.digits, c.type, c.limits);
        converter.ConverNumericDataLimit(nodes);
        EXPECT_EQ(nodes.at("DispFormat").at("DataLimit"), c.expected) << c.type << " " << c.limits;
    }
    EXPECT_TRUE(Posted().empty());
}

TEST_F(NumericFormat, FloatingPointWithMoreThanSevenDigitsIsReported) {
    NodeMap nodes = NumericRecord("6 2", "206", "0 1120403456");
    converter.ConverNumericDataLimit(nodes);
    EXPECT_EQ(nodes.at("DispFormat").at("DataLimit"), "0206 06 02 0.00 100.00");
    EXPECT_EQ(Posted(), Findings({"E STR_4537"}));
}

TEST_F(NumericFormat, UnreadableOrNotANumberLimitsAreReportedAndTakenAsZero) {
    NodeMap missing = NumericRecord("5 2", "205", "1120403456");
    converter.ConverNumericDataLimit(missing);
    EXPECT_EQ(missing.at("DispFormat").at("DataLimit"), "0205 05 02 10000 0");
    NodeMap nan = NumericRecord("5 0", "205", "2143289344 1120403456");
    converter.ConverNumericDataLimit(nan);
    EXPECT_EQ(nan.at("DispFormat").at("DataLimit"), "0205 05 00 0 100");
    EXPECT_EQ(Posted(), Findings({"E STR_9128", "E STR_9128"}));
}

TEST_F(NumericFormat, RecordWithoutItsFormatIsLeftAlone) {
    NodeMap noGeneral = NumericRecord("5 2", "205", "0 1120403456");
    noGeneral.erase(std::string("General"));
    converter.ConverNumericDataLimit(noGeneral);
    EXPECT_EQ(noGeneral.at("DispFormat").at("DataLimit"), "0 1120403456");
    NodeMap noType{{"General", {}}, {"DispFormat", {{"DigitCount", "5 2"}, {"DataLimit", "0 1120403456"}}}};
    converter.ConverNumericDataLimit(noType);
    EXPECT_EQ(noType.at("DispFormat").at("DataLimit"), "0 1120403456");
}

TEST_F(NumericFormat, FixedFormatDropsItsFormatAddresses) {
    const struct {
        const char* isVar;
        const char* high;
    } cases[] = {{"0", ""}, {"00", "LW10"}, {"1", "LW10"}};
    for (const auto& c : cases) {
        MavoNodeMap nodes{
            {"General", {{"IsInput", "1"}}},
            {"DispFormat", {{"IsVar", c.isVar}, {"HWordAddr1", "LW10"}, {"LWordAddr1", "LW10"}}}};
        EXPECT_EQ(converter.ConverNumericFormat(nodes), 1);
        EXPECT_EQ(ValueOf(nodes, "DispFormat", "HWordAddr1"), c.high) << c.isVar;
        EXPECT_EQ(ValueOf(nodes, "DispFormat", "LWordAddr1"), c.high) << c.isVar;
    }
    MavoNodeMap noInput{{"General", {}}, {"DispFormat", {{"IsVar", "0"}}}};
    EXPECT_EQ(converter.ConverNumericFormat(noInput), 0);
    EXPECT_EQ(ValueOf(noInput, "DispFormat", "HWordAddr1"), "<missing>");
    MavoNodeMap noGeneral;
    EXPECT_EQ(converter.ConverNumericFormat(noGeneral), 0);
}

} // namespace
