#include "foundation/language.h"
#include "foundation/xmlload.h"
#include "foundation/xmlsave.h"
#include "test_folder.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

using namespace std::string_literals;

namespace {

const std::filesystem::path kFixtures =
    std::filesystem::path(MAVO_SOURCE_DIR) / "tests/mavo2qx/foundation/fixtures";

class XmlLoadTest : public TestFolder {
protected:
    std::filesystem::path Write(const std::string& name, const std::string& bytes) {
        return Put(name, bytes);
    }
};

TEST_F(XmlLoadTest, Cp936ProjectWithoutDeclarationKeepsItsChineseText) {
    pugi::xml_document utf8, gbk;
    ASSERT_TRUE(LoadXmlAnyEncoding(utf8, kFixtures / "project_utf8.hmp"));
    const pugi::xml_parse_result r = LoadXmlAnyEncoding(gbk, kFixtures / "project_gbk_nodecl.hmp");
    ASSERT_TRUE(r) << r.description();
    EXPECT_STREQ(gbk.select_node("/project/ScreenSet/ScreenInfo[@ScrnNo='1']/@ScrnName").attribute().value(),
                 "报警记录");
    EXPECT_STREQ(gbk.child("project").child_value("Comment"), "温度控制系统（测试工程）");
    // The same tree as the UTF-8 file.
    EXPECT_EQ(XmlToString(gbk), XmlToString(utf8));
}

TEST_F(XmlLoadTest, DecidesTheEncodingFromTheBytes) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* text; // the text of <a> after loading
    };
    const Case cases[] = {
        {"UTF-8 with byte-order mark", "\xEF\xBB\xBF<a>\xE4\xB8\xAD</a>", "中"},
        {"plain ASCII", "<a>x</a>", "x"},
        {"overlong C0 AF is not UTF-8 but a CP936 pair", "<a>\xC0\xAF</a>", "蜡"},
        {"cut-off sequence at the end is not UTF-8", "<a>\xD6\xD0</a>\xE4", "中"},
        {"gb2312 declaration of a ZEK drawing", "<?xml version=\"1.0\" encoding=\"gb2312\"?><a>\xCE\xC4</a>",
         "文"},
        {"UTF-16LE with byte-order mark", "\xFF\xFE<\0a\0>\0\x2D\x4E<\0/\0a\0>\0"s, "中"},
        {"UTF-16BE with byte-order mark", "\xFE\xFF\0<\0a\0>\x4E\x2D\0<\0/\0a\0>"s, "中"},
        // 文 is U+6587: its byte 0x87 makes the files no UTF-8, and they are no CP936 either.
        {"UTF-16LE without byte-order mark, as Windows programs write it", "<\0a\0>\0\x87\x65<\0/\0a\0>\0"s,
         "文"},
        {"UTF-16BE without byte-order mark", "\0<\0a\0>\x65\x87\0<\0/\0a\0>"s, "文"},
        {"neither UTF-8 nor CP936", "<a>\xFF\x80</a>", "\uFFFD€"},
    };
    for (const Case& c : cases) {
        pugi::xml_document doc;
        const pugi::xml_parse_result r = LoadXmlAnyEncoding(doc, Write("case.xml", c.bytes));
        ASSERT_TRUE(r) << c.what << ": " << r.description();
        EXPECT_STREQ(doc.child_value("a"), c.text) << c.what;
    }
}

TEST_F(XmlLoadTest, InPlaceParsingKeepsTheTextsInTheCallersBuffer) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* value; // of the attribute v of <a>
        bool inBuffer;     // the value lies in the caller's bytes
    };
    const Case cases[] = {
        {"UTF-8 with an escape", "<a v=\"x&amp;\xE4\xB8\xAD\"/>", "x&中", true},
        {"CP936 without declaration, decoded into the bytes", "<a v=\"\xD6\xD0\"/>", "中", true},
        {"UTF-16LE, converted by pugixml", "\xFF\xFE<\0a\0 \0v\0=\0\"\0\x2D\x4E\"\0/\0>\0"s, "中", false},
    };
    for (const Case& c : cases) {
        std::string bytes = c.bytes;
        pugi::xml_document doc;
        const pugi::xml_parse_result r = LoadXmlInPlaceAnyEncoding(doc, bytes);
        ASSERT_TRUE(r) << c.what << ": " << r.description();
        const char* value = doc.child("a").attribute("v").value();
        EXPECT_STREQ(value, c.value) << c.what;
        const bool inBuffer = std::less_equal<const char*>()(bytes.data(), value) &&
                              std::less<const char*>()(value, bytes.data() + bytes.size());
        EXPECT_EQ(inBuffer, c.inBuffer) << c.what;
    }
    std::string cut = "<project><ScreenSet><Scree";
    pugi::xml_document doc;
    EXPECT_EQ(LoadXmlInPlaceAnyEncoding(doc, cut).status, pugi::status_bad_start_element);
}

TEST_F(XmlLoadTest, FailuresAreParseResults) {
    pugi::xml_document doc;
    EXPECT_EQ(LoadXmlAnyEncoding(doc, Root() / "missing.xml").status, pugi::status_file_not_found);
    EXPECT_EQ(LoadXmlAnyEncoding(doc, Root()).status, pugi::status_io_error);
    EXPECT_EQ(LoadXmlAnyEncoding(doc, Write("empty.xml", "")).status, pugi::status_no_document_element);
    EXPECT_EQ(LoadXmlAnyEncoding(doc, Write("cut.xml", "<project><ScreenSet><Scree")).status,
              pugi::status_bad_start_element);
    // Truncated inside CP936 text: decoded, then refused by the parser like any truncated file.
    EXPECT_FALSE(LoadXmlAnyEncoding(doc, Write("cutgbk.xml", "<a>\xD6\xD0\xCE")));
    // A failed load leaves an empty document, not the previous one.
    ASSERT_TRUE(LoadXmlAnyEncoding(doc, Write("ok.xml", "<a/>")));
    EXPECT_FALSE(LoadXmlAnyEncoding(doc, Root() / "missing.xml"));
    EXPECT_FALSE(doc.first_child());
}

// What a caller tells the user about a load that failed: the read's own error (a special file, a file beyond
// the limit, a missing one), or the parser's description with the place, in the words of the language
// table, as the report around it.
TEST_F(XmlLoadTest, FailuresSayWhy) {
    const std::filesystem::path fifo = Root() / "fifo.xml";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    struct Case {
        std::filesystem::path file;
        std::size_t limit;
        pugi::xml_parse_status status;
        std::string text;
    };
    const Case cases[] = {
        {fifo, kMaxXmlFileBytes, pugi::status_io_error, "not a regular file"},
        {Write("big.xml", "<a>" + std::string(100, 'x') + "</a>"), 64, pugi::status_io_error,
         "File too large"},
        {Root() / "missing.xml", kMaxXmlFileBytes, pugi::status_file_not_found, "No such file or directory"},
        {Write("cut.xml", "<a><b"), kMaxXmlFileBytes, pugi::status_bad_start_element,
         FormatLangText("STR_9766", LangText("STR_9760"), 4)},
    };
    for (const Case& c : cases) {
        pugi::xml_document doc;
        std::error_code readError;
        const pugi::xml_parse_result r = LoadXmlAnyEncoding(doc, c.file, c.limit, &readError);
        EXPECT_EQ(r.status, c.status) << c.file;
        EXPECT_NE(XmlLoadFailure(r, readError).find(c.text), std::string::npos)
            << c.file << ": " << XmlLoadFailure(r, readError);
        // The loader that gives the reason directly says the same (a project's file: at most 64 MiB).
        if (c.limit == kMaxXmlFileBytes) {
            const std::string reason = LoadXmlOrReason(doc, c.file);
            EXPECT_NE(reason.find(c.text), std::string::npos) << c.file << ": " << reason;
        }
    }
    pugi::xml_document doc;
    EXPECT_EQ(LoadXmlOrReason(doc, Write("fine.xml", "<a>\xD6\xD0</a>")), "");
    EXPECT_STREQ(doc.child_value("a"), "中");
}

// Files the program wrote or ships: a special file or a folder in their place, or one beyond the limit, is a
// read failure that says why, and a document loaded before is not kept.
TEST_F(XmlLoadTest, OwnFilesAreReadOnlyAsRegularFiles) {
    const std::filesystem::path fifo = Root() / "Report.xml";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const std::filesystem::path folder = Root() / "ConHmiType.xml";
    std::filesystem::create_directory(folder);
    const std::filesystem::path zero = Root() / "Language.xml";
    std::filesystem::create_symlink("/dev/zero", zero);
    struct Case {
        std::filesystem::path file;
        std::size_t limit;
        pugi::xml_parse_status status;
        const char* text;
    };
    const Case cases[] = {
        {fifo, kMaxXmlFileBytes, pugi::status_io_error, "not a regular file"},
        {folder, kMaxXmlFileBytes, pugi::status_io_error, "Is a directory"},
        {zero, kMaxXmlFileBytes, pugi::status_io_error, "not a regular file"},
        {Write("big.xml", "<a>" + std::string(100, 'x') + "</a>"), 64, pugi::status_io_error,
         "File too large"},
        {Root() / "missing.xml", kMaxXmlFileBytes, pugi::status_file_not_found, "No such file or directory"},
    };
    for (const Case& c : cases) {
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string("<old/>"));
        std::error_code readError;
        const pugi::xml_parse_result r = LoadXmlFile(doc, c.file, pugi::parse_default, c.limit, &readError);
        EXPECT_EQ(r.status, c.status) << c.file;
        EXPECT_NE(XmlLoadFailure(r, readError).find(c.text), std::string::npos)
            << c.file << ": " << XmlLoadFailure(r, readError);
        EXPECT_FALSE(doc.first_child()) << c.file;
    }
}

// A report or history of an older version holds a file name in CP936 bytes amid UTF-8 text: the name is
// decoded, the UTF-8 text is kept as it is, and the parse options are the caller's.
TEST_F(XmlLoadTest, OwnFilesWithACp936NameAmidUtf8) {
    const std::string bytes =
        "<?xml version=\"1.0\"?><Report><pLevel caption=\"画面 D:\\\xD6\xD0\\a.hmp\"/></Report>";
    pugi::xml_document doc;
    ASSERT_TRUE(LoadXmlFile(doc, Write("Report.xml", bytes), pugi::parse_default | pugi::parse_declaration));
    EXPECT_EQ(doc.first_child().type(), pugi::node_declaration);
    EXPECT_STREQ(doc.child("Report").child("pLevel").attribute("caption").value(), "画面 D:\\中\\a.hmp");
}

TEST_F(XmlLoadTest, SaveWritesUtf8WithDeclarationAndIndent) {
    pugi::xml_document doc;
    auto decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "utf-8";
    doc.append_child("Root").append_child("Item").append_attribute("Name") = "中文";
    const auto path = Root() / "out.xml";
    ASSERT_FALSE(SaveXmlFile(doc, path));
    EXPECT_EQ(Read(path),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Root>\n\t<Item Name=\"中文\" />\n</Root>\n");
}

} // namespace
