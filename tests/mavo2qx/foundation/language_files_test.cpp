// Checks of the language files that ship in data/Language against each other and against the code:
// every string id the code under src/ uses must have a text in every language, and the texts of one
// id must take the same printf arguments in every language.
#include "foundation/format.h"
#include "foundation/language.h"
#include "foundation/xmlload.h"

#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The language files and sources are read from the source tree named by MAVO_SOURCE_DIR.
const fs::path kSourceDir = MAVO_SOURCE_DIR;
const fs::path kLanguageDir = kSourceDir / "data/Language";

// One shipped language file: its name comes from the File attribute in the index, texts maps each
// id to its template, and duplicates lists the ids met again after their first text.
struct LanguageFile {
    std::string name;
    std::map<std::string, std::string> texts;
    std::vector<std::string> duplicates;
};

// Loads Language.xml, then each file named by a Type entry, in index order. A load failure is
// recorded as a test failure and the loop goes on, so that file shows up with an empty texts map.
std::vector<LanguageFile> LoadShippedFiles() {
    std::vector<LanguageFile> files;
    pugi::xml_document index;
    EXPECT_TRUE(LoadXmlAnyEncoding(index, kLanguageDir / "Language.xml"));
    for (const pugi::xpath_node& type : index.select_nodes("/Language/Type")) {
        LanguageFile file{type.node().attribute("File").value(), {}, {}};
        pugi::xml_document doc;
        const pugi::xml_parse_result r = LoadXmlAnyEncoding(doc, kLanguageDir / file.name);
        EXPECT_TRUE(r) << file.name << ": " << r.description();
        for (const pugi::xpath_node& ids : doc.select_nodes("/Language/Module/Sub/IDS")) {
            // Only the first attribute of an IDS element is read as the id and its text; any other
            // attributes are not looked at.
            const pugi::xml_attribute id = ids.node().first_attribute();
            // emplace keeps the first text of a repeated id, and the repeat is recorded so the
            // test can name it.
            if (!file.texts.emplace(id.name(), id.value()).second) {
                file.duplicates.push_back(id.name());
            }
        }
        files.push_back(std::move(file));
    }
    return files;
}

// Every STR_ id written in the sources under `root`.
std::set<std::string> IdsUsedIn(const fs::path& root) {
    std::set<std::string> ids;
    // The pattern matches STR_ tokens anywhere in the file, comments and strings included, and
    // ends at the first character outside [0-9A-Za-z_]. So "STR_1058)" yields "STR_1058".
    const std::regex idPattern("STR_[0-9A-Za-z_]+");
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".hpp" && ext != ".inc")) {
            continue;
        }
        // Read in binary mode so the file's bytes reach the regex unchanged.
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        const std::string text = content.str();
        for (std::sregex_iterator it(text.begin(), text.end(), idPattern), end; it != end; ++it) {
            ids.insert(it->str());
        }
    }
    return ids;
}

TEST(LanguageFilesTest, ChineseAndEnglishAreListed) {
    const std::vector<LanguageFile> files = LoadShippedFiles();
    // The shipped index must list exactly two Type entries.
    ASSERT_EQ(files.size(), 2u);
    for (const LanguageFile& f : files) {
        EXPECT_FALSE(f.texts.empty()) << f.name;
        EXPECT_TRUE(f.duplicates.empty())
            << f.name << " defines " << ::testing::PrintToString(f.duplicates) << " more than once";
    }
}

TEST(LanguageFilesTest, EveryIdHasTheSameConversionsInEveryLanguage) {
    const std::vector<LanguageFile> files = LoadShippedFiles();
    ASSERT_FALSE(files.empty());
    // The ids of all files are gathered first, so an id that only one language has is reported as
    // missing from the others.
    std::set<std::string> all;
    for (const LanguageFile& f : files) {
        for (const auto& [id, text] : f.texts) {
            all.insert(id);
        }
    }
    for (const std::string& id : all) {
        // The first language that has the id sets the reference list, and each later language must
        // match it entry for entry, in order. So "%d … %s" against "%s … %d" fails, although both
        // take two arguments.
        std::optional<std::vector<std::string>> first;
        for (const LanguageFile& f : files) {
            const auto it = f.texts.find(id);
            if (it == f.texts.end()) {
                ADD_FAILURE() << id << " has no text in " << f.name;
                continue;
            }
            std::vector<std::string> conversions;
            // A template that ListPrintfConversions rejects is reported, and its partial list is
            // still compared with the others.
            EXPECT_TRUE(ListPrintfConversions(it->second, conversions))
                << id << " in " << f.name << " is no valid template: " << it->second;
            if (!first) {
                first = conversions;
            } else {
                EXPECT_EQ(conversions, *first) << id << " in " << f.name << " takes other arguments";
            }
        }
    }
}

TEST(LanguageFilesTest, EveryIdUsedInTheCodeHasATextInEveryLanguage) {
    const std::vector<LanguageFile> files = LoadShippedFiles();
    for (const std::string& id : IdsUsedIn(kSourceDir / "src")) {
        for (const LanguageFile& f : files) {
            EXPECT_TRUE(f.texts.count(id) == 1) << id << " is used under src/ but has no text in " << f.name;
        }
    }
}

TEST(LanguageFilesTest, ProcessTableUsesTheShippedIni) {
    // The shipped SoftLang.INI chooses Chinese; no user copy in an empty state folder.
    const std::vector<LanguageFile> files = LoadShippedFiles();
    ASSERT_FALSE(files.empty());
    // The state folder is pointed at a folder under the build tree before the table is asked for.
    const fs::path state = fs::path(MAVO_BINARY_DIR) / "tests-empty-state";
    ::setenv("XDG_STATE_HOME", state.c_str(), 1);
    const CLanguageTable& table = GetLanguageTable();
    ASSERT_TRUE(table.IsLoaded());
    EXPECT_EQ(table.GetLanguageId(), 0);
    // files[0] is taken as the text of language 0, so the shipped index must list that language
    // first.
    const std::string note = files[0].texts.at("STR_1058");
    // FormatLangText must give the same result as formatting the shipped text of the id directly
    // with the same argument.
    EXPECT_EQ(FormatLangText("STR_1058", 1005), FormatWString(note, 1005));
    EXPECT_NE(FormatLangText("STR_1058", 1005).find("1005"), std::string::npos);
    // An id without a text still shows its arguments.
    EXPECT_EQ(FormatLangText("STR_NO_SUCH_TEXT", 3, "LW100"), "STR_NO_SUCH_TEXT (3, LW100)");
}

} // namespace
