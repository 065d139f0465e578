/*
 * Runs single addresses through ConverSysRegAddr with the register table from the fixture data,
 * checking its return code, the address it leaves and the names it records as unmapped, and checks
 * how LoadRegisterTable reads that table. Each converter is built from a data folder and loads the
 * table before it converts anything.
 */
#include "driver/converprj.h"
#include "support/convtest.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

// A failed conversion leaves the address as it was; only an HSW or HSX register absent from the
// table is recorded, without its connection prefix.
struct SysRegCase {
    const char* address;
    int code;
    const char* converted; // the address afterwards
    const char* unmapped;  // what enters the unmapped registers, or null
};

// The test table maps HSX100 to HSX7000 and HSW12 to HSW6012.
const SysRegCase kCases[] = {
    {"1#HDW8000", 0, "1#HAW8000", nullptr},
    {"HDW30000", 0, "HAW30000", nullptr},
    {"HDW7999", -2, "HDW7999", nullptr},
    {"HDW30001", -2, "HDW30001", nullptr},
    {"HDW99999999999", -2, "HDW99999999999", nullptr},
    {"12:HDW8000", -2, "12:HDW8000", nullptr},
    {"HDW800", -2, "HDW800", nullptr},
    {"HDX8000.5", 0, "HAX8000.5", nullptr},
    {"HDX8000", -2, "HDX8000", nullptr},
    {"1#HSX100.5", 0, "1#HSX7000.5", nullptr},
    {"HSX101.5", -5, "HSX101.5", "HSX101.5"},
    {"HSW12", 0, "HSW6012", nullptr},
    {"2#HSW13", -5, "2#HSW13", "HSW13"},
    {"HPW0", 0, "HSW1612", nullptr},
    {"HPW000", 0, "HSW1612", nullptr},
    {"2#HPX0.3", 0, "2#HSX1612.3", nullptr},
    {"HPW1", -5, "HPW1", nullptr},
    {"hsw12", -2, "hsw12", nullptr},
    {"X0.1", -2, "X0.1", nullptr},
    {"1#HSW", -3, "1#HSW", nullptr},
    {"HSX100", -4, "HSX100", nullptr},
    {"HSX.1", -5, "HSX.1", nullptr},
    {"HSXa.1", -5, "HSXa.1", nullptr},
    {"HSX100.", -6, "HSX100.", nullptr},
    {"HSX100.x", -7, "HSX100.x", nullptr},
    {"HSW1a", -7, "HSW1a", nullptr},
};

class SysRegTest : public ::testing::TestWithParam<SysRegCase> {};

TEST_P(SysRegTest, ConvertsBySystemRegisterRules) {
    CConverPrj converter(convtest::FixtureData());
    ASSERT_EQ(converter.LoadRegisterTable(), 0);
    const SysRegCase& c = GetParam();
    std::string address = c.address;
    EXPECT_EQ(converter.ConverSysRegAddr(address), c.code);
    EXPECT_EQ(address, c.converted);
    // The unmapped registers are compared as a whole set, so any extra name fails the case.
    if (c.unmapped != nullptr)
        EXPECT_EQ(converter.UnmappedRegisters, std::set<std::string>{c.unmapped});
    else
        EXPECT_TRUE(converter.UnmappedRegisters.empty());
}

INSTANTIATE_TEST_SUITE_P(Addresses, SysRegTest, ::testing::ValuesIn(kCases));

// The fixture table lists HSW12 twice; the later row gives HSW6012, and the duplicate counts once
// among the two entries.
TEST(RegisterTableTest, LaterRowOfARegisterWins) {
    CConverPrj converter(convtest::FixtureData());
    ASSERT_EQ(converter.LoadRegisterTable(), 0);
    EXPECT_EQ(converter.RegisterTable.at("HSW12"), "HSW6012");
    EXPECT_EQ(converter.RegisterTable.size(), 2U);
}

TEST(RegisterTableTest, MissingOrEmptyTableFails) {
    convtest::TempFolder folder;
    CConverPrj missing(folder.Path());
    EXPECT_EQ(missing.LoadRegisterTable(), -1);

    // A table file whose only row has another element name yields no entries.
    std::ofstream(folder.Path() / "Register.xml") << "<Register><Other HSW1=\"HSW2\"/></Register>";
    CConverPrj empty(folder.Path());
    EXPECT_EQ(empty.LoadRegisterTable(), -2);
    EXPECT_TRUE(empty.RegisterTable.empty());
}

} // namespace
