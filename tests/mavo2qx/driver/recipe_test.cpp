// The recipe file: table size, addresses, data format and the column addresses of the target's copy.
#include "sections_fixture.h"

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using sectiontest::Line;
using sectiontest::SectionTest;

// A recipe with StartAddr LW100, write trigger LB3, and read trigger ZZ1, which the simulator
// tables have no row for. Record 0 is the header. Record 1 holds two name columns, then LW10, ZZ7,
// RPW3 and an empty column.
constexpr const char* kRecipe = R"(<Recipe>
  <General Name="r"/>
  <DataStyle logRowCount="300" logColCount="150" StartAddr="LW100" WrTigAddr="LB3" RdTrigAddr="ZZ1" nuCount="1"
             DataFormat="0" DispFormat="0" UseSeq="0"/>
  <Record RowNo="0"><Col ColText="No"/><Col ColText="Name"/><Col ColText="LW5"/></Record>
  <Record RowNo="1"><Col ColText="LW1"/><Col ColText="LW2"/><Col ColText="LW10"/><Col ColText="ZZ7"/>
    <Col ColText="RPW3"/><Col ColText=""/></Record>
</Recipe>)";

// Gives every recipe case the simulator address tables, a source under src/Recipe and a fresh dst
// folder set as TargetDir2.
class RecipeTest : public SectionTest {
protected:
    fs::path source;
    fs::path target;

    void SetUp() override {
        UseAddressTables(R"(<project><PlcSet><Connection><PLC Type="ZAMOR KORVANET" Driver="korvanet.dll"/>
                            </Connection></PlcSet></project>)");
        source = temp.Path() / "src" / "Recipe" / "Rep0000.rcp";
        target = temp.Path() / "dst";
        fs::create_directories(target);
        converter.TargetDir2 = target.string();
    }

    // The path ConverRecipe writes to: the source's file name under a Recipe folder in TargetDir2.
    fs::path Written() const { return target / "Recipe" / "Rep0000.rcp"; }

    std::string Attr(const pugi::xml_document& doc, const char* xpath) const {
        // A path that matches nothing gives "", because pugixml's empty attribute returns an empty
        // value.
        return doc.select_node(xpath).attribute().value();
    }
};

// With a converted start address both counts grow by one (300 to 301, 150 to 151). LW100 becomes
// D100_D and LB3 becomes M3. ZZ1 cannot be converted, so it stays and is reported. Format 0 with
// nuCount 1 becomes 204 for both DataFormat and DispFormat.
TEST_F(RecipeTest, AddressesFormatAndSizeAreConverted) {
    sectiontest::WriteText(source, kRecipe);
    ASSERT_EQ(converter.ConverRecipe(source.string()), 0);

    const std::string text = convtest::ReadText(Written());
    // The prefix check fixes the output layout: declaration, newline, root element, then
    // tab-indented children.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Recipe>\n\t<General", 0), 0U);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(text.c_str()));
    EXPECT_EQ(Attr(doc, "/Recipe/DataStyle/@logRowCount"), "301");
    EXPECT_EQ(Attr(doc, "/Recipe/DataStyle/@logColCount"), "151");
    EXPECT_EQ(Attr(doc, "/Recipe/DataStyle/@StartAddr"), "D100_D");
    EXPECT_EQ(Attr(doc, "/Recipe/DataStyle/@WrTigAddr"), "M3");
    EXPECT_EQ(Attr(doc, "/Recipe/DataStyle/@RdTrigAddr"), "ZZ1");
    EXPECT_EQ(Attr(doc, "/Recipe/DataStyle/@DataFormat"), "204");
    EXPECT_EQ(Attr(doc, "/Recipe/DataStyle/@DispFormat"), "204");
    std::vector<std::string> columns;
    for (const pugi::xpath_node& col : doc.select_nodes("/Recipe/Record/Col/@ColText"))
        columns.emplace_back(col.attribute().value());
    // The header record and the first two columns hold no addresses; recipe registers stay.
    EXPECT_EQ(columns,
              (std::vector<std::string>{"No", "Name", "LW5", "LW1", "LW2", "D10_D", "ZZ7", "RPW3", ""}));

    // The STR_4713 heading, then one error per address that could not be converted. Each error
    // names the address, and itemCount counts only those two errors.
    const std::vector<std::string> items = Items();
    ASSERT_EQ(items.size(), 3U);
    EXPECT_EQ(items[0], Line(1, 'I', "FormulaError", "STR_4713"));
    EXPECT_TRUE(items[1].starts_with(Line(2, 'E', "FormulaError", "Recipe read trigger")) &&
                items[1].find("ZZ1") != std::string::npos)
        << items[1];
    EXPECT_TRUE(items[2].starts_with(Line(2, 'E', "FormulaError", FormatLangText("STR_4714", 2))) &&
                items[2].find("ZZ7") != std::string::npos)
        << items[2];
    EXPECT_EQ(statistics.itemCount, 2.0F);
}

// With a recipe register (RPW0) as the start address, the address is kept and neither count is
// raised (300 and 149 stay).
TEST_F(RecipeTest, RecipeRegistersStayOnlyAsTheStartAddress) {
    std::string recipe = kRecipe;
    // The replace lengths match the replaced text: 5 for LW100, 3 for LB3, and 17 for
    // logColCount="150" with its quotes.
    recipe.replace(recipe.find("LW100"), 5, "RPW0");
    recipe.replace(recipe.find("LB3"), 3, "RPW1");
    recipe.replace(recipe.find("logColCount=\"150\""), 17, "logColCount=\"149\"");
    sectiontest::WriteText(source, recipe);
    ASSERT_EQ(converter.ConverRecipe(source.string()), 0);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(Written().c_str()));
    EXPECT_EQ(Attr(doc, "/Recipe/DataStyle/@StartAddr"), "RPW0");
    EXPECT_EQ(Attr(doc, "/Recipe/DataStyle/@logRowCount"), "300");
    EXPECT_EQ(Attr(doc, "/Recipe/DataStyle/@logColCount"), "149");
    // A trigger naming a recipe register goes through the address conversion, which reports it.
    bool triggerReported = false;
    for (const std::string& item : Items())
        triggerReported |= item.starts_with(Line(2, 'E', "FormulaError", "Recipe write trigger")) &&
                           item.find("RPW1") != std::string::npos;
    EXPECT_TRUE(triggerReported);
}

// Return codes: -2 when the file is not XML, -3 when General or DataStyle is missing, -4 when
// there is no second record or it is not RowNo 1, and -5 when UseSeq="0" and row 1 has only two
// columns. Each case writes the STR_4713 heading and one error naming the source path.
TEST_F(RecipeTest, UnusableRecipesLeaveNoTargetFile) {
    struct Case {
        const char* name;
        const char* text;
        int result;
    };
    const std::vector<Case> cases{
        {"not XML", "<Recipe><General>", -2},
        {"no General", R"(<Recipe><DataStyle UseSeq="1"/><Record RowNo="0"/><Record RowNo="1"/></Recipe>)",
         -3},
        {"no DataStyle", R"(<Recipe><General/><Record RowNo="0"/><Record RowNo="1"/></Recipe>)", -3},
        {"second record not row 1",
         R"(<Recipe><General/><DataStyle UseSeq="1"/><Record RowNo="1"/><Record RowNo="2"/></Recipe>)", -4},
        {"one record", R"(<Recipe><General/><DataStyle UseSeq="1"/><Record RowNo="1"/></Recipe>)", -4},
        {"two columns",
         R"(<Recipe><General/><DataStyle UseSeq="0"/><Record RowNo="0"/>
              <Record RowNo="1"><Col ColText="a"/><Col ColText="b"/></Record></Recipe>)",
         -5},
    };
    for (const Case& c : cases) {
        sectiontest::WriteText(source, c.text);
        // Cleared per case, so the two-item check counts only this conversion's lines.
        sink.entries.clear();
        EXPECT_EQ(converter.ConverRecipe(source.string()), c.result) << c.name;
        EXPECT_FALSE(fs::exists(Written())) << c.name;
        // The recipe's item, then an error below it that names the file: the project has no recipe.
        const std::vector<std::string> items = Items();
        ASSERT_EQ(items.size(), 2U) << c.name;
        EXPECT_EQ(items[0], Line(1, 'I', "FormulaError", "STR_4713")) << c.name;
        EXPECT_TRUE(items[1].starts_with(Line(2, 'E', "FormulaError", "")) &&
                    items[1].find(source.string()) != std::string::npos)
            << c.name << ": " << items[1];
    }

    // Without the sequence columns the column count does not matter and the columns stay as they are. The
    // Recipe folder that the cases above left does not keep the recipe from being written.
    sectiontest::WriteText(source, R"(<Recipe><General/><DataStyle UseSeq="1"/><Record RowNo="0"/>
        <Record RowNo="1"><Col ColText="a"/><Col ColText="b"/><Col ColText="LW10"/></Record></Recipe>)");
    ASSERT_EQ(converter.ConverRecipe(source.string()), 0);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(Written().c_str()));
    // With UseSeq="1" the third column is not treated as an address, so LW10 is not converted to
    // D10_D as it is in kRecipe.
    EXPECT_EQ(Attr(doc, "/Recipe/Record[2]/Col[3]/@ColText"), "LW10");
}

// A source path that does not exist, or an empty one, counts as a project without a recipe. It
// returns 0, reports nothing and does not create the Recipe folder.
TEST_F(RecipeTest, ProjectWithoutRecipe) {
    EXPECT_EQ(converter.ConverRecipe((temp.Path() / "none" / "Rep0000.rcp").string()), 0);
    EXPECT_EQ(converter.ConverRecipe(""), 0);
    EXPECT_TRUE(sink.entries.empty());
    EXPECT_FALSE(fs::exists(target / "Recipe"));
}

// A file standing where the Recipe folder goes makes ConverRecipe return -1. A folder where the
// recipe file goes makes it return -6. In both cases the last error names the blocked path and
// gives the strerror text.
TEST_F(RecipeTest, TargetThatCannotBeWrittenIsReported) {
    sectiontest::WriteText(source, kRecipe);
    struct Case {
        const char* name;
        fs::path obstacle; // what stands where the recipe goes
        bool folder;       // a folder, else a file
        int result;
        fs::path named;     // the path the error names
        const char* reason; // the system's words (strerror) for what went wrong
    };
    const std::vector<Case> cases{
        {"a file where the Recipe folder goes", target / "Recipe", false, -1, target / "Recipe",
         "Not a directory"},
        {"a folder where the recipe file goes", Written() / "x", true, -6, Written(), "Is a directory"},
    };
    for (const Case& c : cases) {
        // The Recipe path is removed before each case so that only that case's obstacle is in
        // place.
        fs::remove_all(target / "Recipe");
        if (c.folder)
            fs::create_directories(c.obstacle);
        else
            sectiontest::WriteText(c.obstacle, "not a folder");
        sink.entries.clear();
        EXPECT_EQ(converter.ConverRecipe(source.string()), c.result) << c.name;
        // is_regular_file is used because in the second case a folder stands at the written path.
        EXPECT_FALSE(fs::is_regular_file(Written())) << c.name;
        const std::vector<std::string> items = Items();
        ASSERT_FALSE(items.empty()) << c.name;
        const std::string& error = items.back();
        EXPECT_TRUE(error.starts_with(Line(2, 'E', "FormulaError", "")) &&
                    error.find(c.named.string()) != std::string::npos &&
                    error.find(c.reason) != std::string::npos)
            << c.name << ": " << error;
    }
}

// Values the cases fix. Format 0 gives 204 when count is 1 and 104 when count is 2 or 3. Format 7
// gives 107 and format 5 gives 105 with count 1. With count 0, format 1 gives 103 and format 2
// gives 105. A non-numeric format counts as 0 ("abc" gives 104), and leading digits are read ("5x"
// gives 105). Raised values are capped at INT_MAX (2147483600 + 100 gives 2147483647).
TEST(RecipeDataFormat, CodeFromFormatAndCount) {
    CConverPrj converter{convtest::FixtureData()};
    struct Case {
        int count;
        const char* format;
        const char* expected;
    };
    for (const Case& c : {Case{3, "0", "104"}, Case{1, "0", "204"}, Case{1, "7", "107"}, Case{0, "1", "103"},
                          Case{0, "2", "105"}, Case{2, "abc", "104"}, Case{1, "5x", "105"},
                          // A format at the end of the int range, raised by 100, stays in it.
                          Case{1, "2147483600", "2147483647"}, Case{0, "2147483647", "2147483647"}}) {
        std::string format = c.format;
        // The format is rewritten in place through the string reference, so each case starts from
        // a fresh copy of c.format.
        converter.ConverRecipeDataFormat(c.count, format);
        EXPECT_EQ(format, c.expected) << c.count << " " << c.format;
    }
}

} // namespace
