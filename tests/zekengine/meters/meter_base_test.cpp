// The meter base: the fixed order of the parts, the shown value under reversal, the remembered last value,
// value texts and label font sizes.
#include "meters/meter.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A meter whose parts write down that they were called, with the value they received.
class Probe : public CMeter {
public:
    // One entry per part call, in the order the base made them; value parts add the value printed
    // with %g, so an int 4 and a float 4.0 both read "4".
    std::vector<std::string> calls;

    // Turns every part on or off with one number, and the value text mode gets the same number as
    // its mode.
    void On(DWORD on) {
        SetFillOn(on), SetPointerOn(on), SetRangesOn(on), SetAxisOn(on), SetFrameOn(on), SetScaleOn(on);
        SetMarksOn(on), SetValueTextMode(static_cast<int32_t>(on));
    }
    int DrawScale(HDC) override { return Note("scale"); }
    int DrawAxis(HDC) override { return Note("axis"); }
    int DrawMarks(HDC) override { return Note("marks"); }
    int DrawPointer(HDC, float v, DWORD) override { return Note("pointer", v); }
    int DrawPointer(HDC, int32_t v, DWORD) override { return Note("pointer", v); }
    int ErasePointer(HDC, float v, DWORD) override { return Note("erase", v); }
    int ErasePointer(HDC, int32_t v, DWORD) override { return Note("erase", v); }
    int DrawFill(HDC, float v, DWORD) override { return Note("fill", v); }
    int DrawFill(HDC, int32_t v, DWORD) override { return Note("fill", v); }
    int DrawRanges(HDC) override { return Note("ranges"); }
    int DrawFrame(HDC) override { return Note("frame"); }
    int DrawValueText(HDC, float v) override { return Note("text", v); }
    int DrawValueText(HDC, int32_t v) override { return Note("text", v); }

private:
    // Every part returns 0, yet the tests expect Draw to give 1, so Draw's result does not depend
    // on what the parts return.
    int Note(const char* part) {
        calls.push_back(part);
        return 0;
    }
    // Int and float values both pass through double, so %g writes 7 for an int and 7.5 for a
    // float, with no trailing zeros.
    int Note(const char* part, double v) {
        char buf[48];
        std::snprintf(buf, sizeof buf, "%s %g", part, v);
        calls.push_back(buf);
        return 0;
    }
};

using Calls = std::vector<std::string>;

// The probe's parts never use the device context, so nullptr is enough to record the order: fill,
// erase, ranges, axis, frame, text, scale, marks, and the pointer last.
TEST(MeterBase, PartsComeInTheFixedOrder) {
    Probe m;
    m.On(1);
    EXPECT_EQ(m.Draw(nullptr, int32_t{4}, 0), 1);
    EXPECT_EQ(m.calls, (Calls{"fill 4", "erase 4", "ranges", "axis", "frame", "text 4", "scale", "marks",
                              "pointer 4"}));
}

// Reversed parts get min + max - value; here min plus max is 10, so 3 becomes 7 and 2.5 becomes
// 7.5.
TEST(MeterBase, ReversedPartsReceiveTheMirroredValueAndTheDrawnValueIsKept) {
    Probe m;
    m.On(1);
    m.SetReversed(1);
    m.Draw(nullptr, int32_t{3}, 0);
    EXPECT_EQ(m.calls, (Calls{"fill 7", "erase 7", "ranges", "axis", "frame", "text 7", "scale", "marks",
                              "pointer 7"}));
    // GetLastValue follows the current reversal: 7 while reversed, and the drawn 3 again once
    // reversal is off.
    EXPECT_EQ(m.GetLastValue(), 7);
    m.SetReversed(0);
    EXPECT_EQ(m.GetLastValue(), 3);

    Probe f;
    f.On(1);
    f.SetReversed(1);
    f.Draw(nullptr, 2.5f, 0);
    EXPECT_EQ(f.calls.front(), "fill 7.5");
}

// Draw still returns 1 and records the value when no part is switched on.
TEST(MeterBase, WithEveryPartOffNothingIsDrawnButTheValueIsKept) {
    Probe m;
    EXPECT_EQ(m.Draw(nullptr, int32_t{6}, 0), 1);
    EXPECT_TRUE(m.calls.empty());
    EXPECT_EQ(m.GetLastValue(), 6);
}

TEST(MeterBase, PointerIsErasedSecondAndDrawnLast) {
    Probe m;
    m.SetPointerOn(1);
    m.SetScaleOn(1);
    m.Draw(nullptr, int32_t{1}, 0);
    EXPECT_EQ(m.calls, (Calls{"erase 1", "scale", "pointer 1"}));
}

// The float overload keeps its value converted toward zero: 2.7 gives 2 and -2.7 gives -2.
TEST(MeterBase, FloatDrawKeepsTheValueTruncatedTowardZero) {
    Probe m;
    m.Draw(nullptr, 2.7f, 0);
    EXPECT_EQ(m.GetLastValue(), 2);
    m.Draw(nullptr, -2.7f, 0);
    EXPECT_EQ(m.GetLastValue(), -2);
    // Values beyond 32 bits saturate instead of being undefined.
    m.Draw(nullptr, 1e20f, 0);
    EXPECT_EQ(m.GetLastValue(), INT32_MAX);
}

// Only the fill part is on, so exactly one call is recorded.
TEST(MeterBase, ReversalWrapsIn32Bits) {
    Probe m;
    m.SetMin(INT32_MIN);
    m.SetMax(INT32_MAX);
    m.SetReversed(1);
    m.SetFillOn(1);
    m.Draw(nullptr, int32_t{-5}, 0);
    // -2147483648 + 2147483647 + 5 = 4.
    EXPECT_EQ(m.calls, (Calls{"fill 4"}));
}

// decimals is the meter's setting, value is the raw number in its smallest unit, and text is the
// expected output.
struct FormatCase {
    uint32_t decimals;
    float value;
    const char* text;
};

class FormatMeterValue : public testing::TestWithParam<FormatCase> {};

// The value is scaled down by ten to the power of the decimals: 1234 with 2 decimals gives 12.34,
// and -55 with 1 gives -5.5.
TEST_P(FormatMeterValue, WritesTheValueInItsSmallestUnit) {
    Probe m;
    m.SetDecimals(GetParam().decimals);
    // Thirty characters hold every case, so no expected text here is cut.
    char text[30];
    EXPECT_EQ(m.FormatMeterValue(text, sizeof text, GetParam().value), 1);
    EXPECT_STREQ(text, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Cases, FormatMeterValue,
                         testing::Values(FormatCase{0, 3.0f, "3"}, FormatCase{0, 3.6f, "3.6"},
                                         FormatCase{0, -3.6f, "-4"}, FormatCase{0, 3.04f, "3"},
                                         FormatCase{2, 1234.0f, "12.34"}, FormatCase{2, 1234.5f, "12.345"},
                                         FormatCase{1, -55.0f, "-5.5"}, FormatCase{9, 1.0f, "0.000000001"},
                                         // Past nine decimals the power of ten is the real one.
                                         FormatCase{12, 1234.0f, "0.000000001234"}));

// A buffer of 6 keeps five characters and the terminator, so 1234567 comes out as 12345.
TEST(MeterBase, ValueTextsAreCutToTheirBuffer) {
    Probe m;
    char text[6];
    // Filling the buffer with 'x' first makes a missing terminator show up as a failed string
    // compare.
    std::memset(text, 'x', sizeof text);
    m.FormatMeterValue(text, sizeof text, 1234567.0f);
    EXPECT_STREQ(text, "12345");
    // An absurd number of decimals is written without end and cut.
    m.SetDecimals(0xFFFFFFFFu);
    // With 0xFFFFFFFF decimals, the text only has to start as a zero fraction and end inside the
    // buffer.
    char big[256];
    m.FormatMeterValue(big, sizeof big, 1.0f);
    EXPECT_EQ(std::string(big).substr(0, 4), "0.00");
    EXPECT_LT(std::strlen(big), sizeof big);
}

// Index 0 follows the reference size in steps: below 8 gives 6 x 12, 8 to 11 gives 8 x 16, 12 to
// 15 gives 12 x 24, and 16 or more gives 16 x 32. Indexes 1 to 10 give fixed sizes whatever the
// reference, and 11 and -1 fall back to 6 x 12.
TEST(MeterBase, LabelFontSizes) {
    struct Case {
        int32_t index;
        uint32_t reference;
        int32_t w, h;
    };
    for (const Case& c : {Case{0, 7, 6, 12}, Case{0, 8, 8, 16}, Case{0, 11, 8, 16}, Case{0, 12, 12, 24},
                          Case{0, 15, 12, 24}, Case{0, 16, 16, 32}, Case{0, 0xFFFFFFFFu, 16, 32},
                          Case{1, 16, 6, 12}, Case{2, 0, 8, 16}, Case{3, 0, 12, 12}, Case{4, 0, 16, 16},
                          Case{5, 0, 12, 24}, Case{6, 0, 16, 32}, Case{7, 0, 24, 16}, Case{8, 0, 24, 24},
                          Case{9, 0, 24, 32}, Case{10, 0, 32, 32}, Case{11, 0, 6, 12}, Case{-1, 20, 6, 12}}) {
        // A fresh meter for each case, so no font setting carries over from the previous case.
        Probe m;
        m.SetMarkFontSize(c.index);
        int32_t w = 0, h = 0;
        m.GetMarkFontSize(c.reference, &w, &h);
        EXPECT_EQ(w, c.w) << c.index << " " << c.reference;
        EXPECT_EQ(h, c.h) << c.index << " " << c.reference;
    }
}

} // namespace
