/*
 * Tests FormatWString, which fills a printf-style template from its arguments, and
 * ListPrintfConversions, which lists what each argument of a template must be. Templates that fit
 * their arguments are compared with literal results or with fmt::sprintf. A template that does not
 * fit its arguments gives the template unchanged, then the arguments in parentheses separated by
 * ", ".
 */
#include "foundation/format.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(FormatWStringTest, FormatsLikePrintf) {
    EXPECT_EQ(FormatWString("画面 %d 的文件 %s", 1005, std::string("main.hsc")), "画面 1005 的文件 main.hsc");
    // Worked: 1.0 and 11.0 with "%.0f" give "1" and "11", 100/11 = 9.090909… with "%.4f" gives
    // "9.0909", and "%%" gives one '%'.
    EXPECT_EQ(FormatWString("%s%.0f / %.0f = %.4f%%", "警告率: ", 1.0, 11.0, 100.0 / 11.0),
              "警告率: 1 / 11 = 9.0909%");
    // Zero padding to a width: 3 under "%04d" gives "0003", and 0 under "%02d" gives "00".
    EXPECT_EQ(FormatWString("%04d %02d %02d", 3, 5, 0), "0003 05 00");
    EXPECT_EQ(FormatWString("%s", std::string_view("view")), "view");
    // A template with no conversions and no arguments comes back as it is.
    EXPECT_EQ(FormatWString("no conversions"), "no conversions");
}

TEST(FormatWStringTest, TextsGiveWhatFmtGives) {
    // Templates of "%s" only are joined, others go through fmt: every one gives what fmt gives.
    const std::string arg = std::string("泵 7\0x", 7);
    for (const std::string_view text : {"位开关 %s", "%s", "%s end", "a %s b", "100%% %s", "%%s", "%-6s|",
                                        "%5s", "no conversion", "%s%%"}) {
        // Each template is run with both a std::string and a std::string_view argument, so both
        // argument types must give the same result.
        EXPECT_EQ(FormatWString(text, arg), fmt::sprintf(text, arg)) << text;
        EXPECT_EQ(FormatWString(text, std::string_view(arg)), fmt::sprintf(text, arg)) << text;
    }
    // Those that do not fit one text fall back to the template and the argument.
    for (const std::string_view text : {"%s %s", "ends in %", "%s%"})
        EXPECT_EQ(FormatWString(text, std::string("v")), std::string(text) + " (v)") << text;
    // Two texts, joined or through fmt alike.
    const std::string second = "地址 D100";
    for (const std::string_view text :
         {"%s%s", "寄存器 %s 在 %s 中不存在", "%s 100%% %s", "%-4s %s", "%s %5s"})
        EXPECT_EQ(FormatWString(text, arg, std::string_view(second)), fmt::sprintf(text, arg, second))
            << text;
    // Three conversions but two arguments: the fallback joins the template, " (", the arguments
    // separated by ", ", and ")".
    EXPECT_EQ(FormatWString("%s %s %s", arg, second), "%s %s %s (" + arg + ", " + second + ")");
}

TEST(FormatWStringTest, TemplateThatDoesNotFitFallsBackToTextAndArguments) {
    struct Case {
        std::string result;
        std::string expected;
    };
    const char* nullText = nullptr;
    const Case cases[] = {
        {FormatWString("%d and %d", 5), "%d and %d (5)"},      // a conversion too many
        {FormatWString("count %n", 7), "count %n (7)"},        // %n writes memory: never
        {FormatWString("%d", std::string("abc")), "%d (abc)"}, // a text for a number
        {FormatWString("%s", 42), "%s (42)"},                  // a number for a text
        {FormatWString("100%", 1), "100% (1)"},                // a lone '%'
        {FormatWString("%d items %", 3, nullText), "%d items % (3, (null))"},
        {FormatWString("%s", nullText), "(null)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, c.expected);
    }
}

TEST(ListPrintfConversionsTest, ListsOneEntryPerArgument) {
    struct Case {
        const char* text;
        bool ok;
        std::vector<std::string> conversions;
    };
    const Case cases[] = {
        {"plain 100%% sure", true, {}},
        {"%s%.0f / %.0f = %.4f%%", true, {"s", "f", "f", "f"}},
        {"%-5d|%*d|%.*s|%lld|%#x", true, {"d", "*", "d", "*", "s", "d", "x"}},
        {"%d %n", false, {"d"}},
        {"ends with %", false, {}},
        {"%y", false, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> found;
        EXPECT_EQ(ListPrintfConversions(c.text, found), c.ok) << c.text;
        EXPECT_EQ(found, c.conversions) << c.text;
    }
}

} // namespace
