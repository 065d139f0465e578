/*
 * Tests CLanguageTable against a small language folder written by the fixture. The INI picks a
 * language id, the index Language.xml maps ids to files, LoadLanguage reads the chosen file, and
 * LoadStringIds collects its IDS entries for GetString. GetDlgText and SetDlgAllStr read the Dlg
 * entries. The failure cases check that a bad index, a missing file or a file outside the folder,
 * or a FIFO or folder in place of a file, leaves a table that is not loaded, gives empty texts and
 * sets nothing in a dialog.
 */
#include "foundation/language.h"
#include "test_folder.h"

#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

class LanguageTableTest : public TestFolder {
protected:
    void SetUp() override {
        TestFolder::SetUp();
        Put("Language/Language.xml",
            R"(<Language><Type ID="0" File="ch.xml"/><Type ID="1" File="en.xml"/></Language>)");
        // STR_1058 appears in two Subs, and the later text is expected. The IDS with two
        // attributes gives only STR_1043, and Dlg 102 appears twice, but only the first one is
        // searched.
        Put("Language/ch.xml", R"(<Language><Module name="ProjectConversion"><Sub name="A">
              <IDS STR_1043="转换" Other="ignored"/>
              <IDS STR_1058="画面 %d"/>
              <Dlg DlgId="102"><IDS ID="102" String="主窗口"/><IDS ID="1005" String="开始"/></Dlg>
            </Sub><Sub name="B"><IDS STR_1058="画面 %d 跳过"/>
              <Dlg DlgId="102"><IDS ID="1001" String="second Dlg 102 is never searched"/></Dlg>
            </Sub></Module></Language>)");
        Put("Language/en.xml",
            R"(<Language><Module><Sub><IDS STR_1043="Conversion"/></Sub></Module></Language>)");
    }
    // LoadStringIds runs only after LoadLanguage succeeds, so a failed load leaves the string
    // table empty.
    CLanguageTable Load(const std::string& ini) {
        CLanguageTable table(Root() / "Language", Put("SoftLang.INI", ini));
        if (table.LoadLanguage()) {
            table.LoadStringIds();
        }
        return table;
    }
};

TEST_F(LanguageTableTest, IniSelectsTheLanguageFile) {
    struct Case {
        const char* ini;
        int id;
        const char* text;
    };
    // Worked: language id 5 has no Type in the index, and "garbage" has no LANGUAGEID key, yet
    // both end at id 0 with the Chinese text.
    const Case cases[] = {
        {"[MAVO2QX]\nLANGUAGEID=1\n", 1, "Conversion"},
        {"[MAVO2QX]\nLANGUAGEID=0\n", 0, "转换"},
        {"[MAVO2QX]\nLANGUAGEID=5\n", 0, "转换"},
        {"garbage", 0, "转换"},
    };
    for (const Case& c : cases) {
        const CLanguageTable table = Load(c.ini);
        EXPECT_TRUE(table.IsLoaded()) << c.ini;
        EXPECT_EQ(table.GetLanguageId(), c.id) << c.ini;
        EXPECT_EQ(table.GetString("STR_1043"), c.text) << c.ini;
    }
    // A missing INI also chooses language 0.
    CLanguageTable noIni(Root() / "Language", Root() / "missing.INI");
    ASSERT_TRUE(noIni.LoadLanguage());
    EXPECT_EQ(noIni.GetLanguageId(), 0);
    // A second LoadLanguage on a loaded table returns false.
    EXPECT_FALSE(noIni.LoadLanguage()); // loads once
}

TEST_F(LanguageTableTest, StringEntriesLaterIdsReplaceEarlierOnes) {
    CLanguageTable table(Root() / "Language", Root() / "missing.INI");
    ASSERT_TRUE(table.LoadLanguage());
    // The 3 equals the number of IDS elements directly under a Sub in ch.xml, counting the
    // repeated STR_1058.
    EXPECT_EQ(table.LoadStringIds(), 3);
    EXPECT_EQ(table.GetString("STR_1058"), "画面 %d 跳过");
    // "Other" is a second attribute, so it never became an id.
    EXPECT_EQ(table.GetString("Other"), "");
    EXPECT_EQ(table.GetString("STR_9999"), "");
}

TEST_F(LanguageTableTest, DialogTextsComeFromTheFirstMatchingDialog) {
    const CLanguageTable table = Load("");
    EXPECT_EQ(table.GetDlgText("ProjectConversion", 102, 102), "主窗口");
    // The module name does not limit the lookup: "AnyModule" still finds dialog 102.
    EXPECT_EQ(table.GetDlgText("AnyModule", 102, 1005), "开始");
    // 1001 is only in the second Dlg 102, which is never searched.
    EXPECT_EQ(table.GetDlgText("ProjectConversion", 102, 1001), "");
    EXPECT_EQ(table.GetDlgText("ProjectConversion", 999, 102), "");

    // Starts with resource texts so that a control SetDlgAllStr leaves alone can be seen
    // unchanged.
    struct FakeDialog : CDlgTextTarget {
        std::string caption = "resource caption";
        std::map<int, std::string> controls{{1001, "resource 1001"}, {1005, "resource 1005"}};
        void SetCaption(const std::string& text) override { caption = text; }
        std::vector<int> ChildControlIds() const override { return {1001, 1005}; }
        void SetControlText(int id, const std::string& text) override { controls[id] = text; }
    } dlg;
    // The caption comes from the entry whose ID equals the DlgId (102). Control 1001 has no entry
    // in the first Dlg 102, so it keeps its resource text.
    ASSERT_TRUE(table.SetDlgAllStr(dlg, 102, "ProjectConversion"));
    EXPECT_EQ(dlg.caption, "主窗口");
    EXPECT_EQ(dlg.controls[1005], "开始");
    EXPECT_EQ(dlg.controls[1001], "resource 1001");
}

TEST_F(LanguageTableTest, FailuresLeaveAnEmptyTable) {
    struct Case {
        const char* what;
        std::string index;
    };
    const Case cases[] = {
        {"two Types with ID 0: only the first is tried",
         R"(<Language><Type ID="0" File="missing.xml"/><Type ID="0" File="ch.xml"/></Language>)"},
        {"no Type for the language", R"(<Language><Type ID="1" File="en.xml"/></Language>)"},
        {"a file outside the folder", R"(<Language><Type ID="0" File="../Language/ch.xml"/></Language>)"},
        {"a truncated index", R"(<Language><Type ID="0" File="ch.xml")"},
        {"an empty index", ""},
    };
    for (const Case& c : cases) {
        Put("Language/Language.xml", c.index);
        const CLanguageTable table = Load("");
        EXPECT_FALSE(table.IsLoaded()) << c.what;
        EXPECT_EQ(table.GetString("STR_1043"), "") << c.what;
        // Fails the test on any write, because an unloaded table must set no text in a dialog.
        struct NoDialog : CDlgTextTarget {
            void SetCaption(const std::string&) override { ADD_FAILURE(); }
            std::vector<int> ChildControlIds() const override { return {}; }
            void SetControlText(int, const std::string&) override { ADD_FAILURE(); }
        } dlg;
        EXPECT_FALSE(table.SetDlgAllStr(dlg, 102, "ProjectConversion")) << c.what;
    }
}

// A FIFO or a folder in place of the index or of the language file is a table that did not load, at once.
TEST_F(LanguageTableTest, SpecialFilesInPlaceOfTheFilesAreNotLoaded) {
    struct Case {
        const char* what;
        const char* file;
        bool fifo; // else a folder
    };
    const Case cases[] = {
        {"a FIFO as the index", "Language/Language.xml", true},
        {"a folder as the index", "Language/Language.xml", false},
        {"a FIFO as the language file", "Language/ch.xml", true},
        {"a folder as the language file", "Language/ch.xml", false},
    };
    for (const Case& c : cases) {
        // SetUp runs again for each case so that each case starts from the fixture's files, not
        // from the previous case's FIFO or folder.
        SetUp();
        const fs::path file = Root() / c.file;
        fs::remove(file);
        // Opening a FIFO for reading blocks until a writer appears, so the table must refuse it
        // without opening it for reading, or the test would hang.
        if (c.fifo)
            ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0) << c.what;
        else
            fs::create_directory(file);
        const CLanguageTable table = Load("");
        EXPECT_FALSE(table.IsLoaded()) << c.what;
        EXPECT_EQ(table.GetString("STR_1043"), "") << c.what;
    }
}

} // namespace
