// The drawing files' XML reader and writer: what it accepts and refuses, and its exact output form.
#include "document/xml.h"
#include "test_files.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/stat.h>

namespace {

struct HandleDeleter {
    void operator()(XmlHandle* h) const { XmlFree(h); }
};
using Handle = std::unique_ptr<XmlHandle, HandleDeleter>;

Handle Parsed(const std::string& text, uint32_t expectResult = 0) {
    Handle h(XmlCreate());
    EXPECT_EQ(XmlParse(h.get(), text.c_str()), expectResult) << text;
    return h;
}

std::string Attr(XmlHandle* h, const char* name) {
    const char* v = XmlGetAttr(h, name);
    return v != nullptr ? v : "<none>";
}

std::string Text(XmlHandle* h) {
    const char* t = XmlGetText(h);
    return t != nullptr ? t : "<none>";
}

const char kTemplateOutput[] = "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\r\n<zek/>\r\n";

TEST(XmlReader, EmptyElementKeepsAttributesInOrder) {
    Handle h = Parsed("<a x='1' y=\"2\"/>");
    EXPECT_STREQ(XmlGetName(h.get()), "a");
    ASSERT_EQ(XmlGetAttrCount(h.get()), 2);
    EXPECT_STREQ(XmlGetAttrName(h.get(), 0), "x");
    EXPECT_STREQ(XmlGetAttrValue(h.get(), 0), "1");
    EXPECT_STREQ(XmlGetAttrName(h.get(), 1), "y");
    EXPECT_STREQ(XmlGetAttrValue(h.get(), 1), "2");
    EXPECT_EQ(XmlGetText(h.get()), nullptr);
    EXPECT_EQ(XmlHasChildren(h.get()), 0u);
    EXPECT_EQ(h->lastError, XML_E_NO_NODE);
}

TEST(XmlReader, UnquotedAndEmptyValuesAreDroppedAndReadingGoesOn) {
    Handle h = Parsed("<a u=1 e=\"\" s=\"   \" z='3'/>");
    EXPECT_EQ(XmlGetAttrCount(h.get()), 1);
    EXPECT_EQ(Attr(h.get(), "z"), "3");
    EXPECT_EQ(Attr(h.get(), "u"), "<none>");
    EXPECT_EQ(h->lastError, XML_E_NO_ATTR);
}

TEST(XmlReader, TextRunsKeepTrailingSpaceAndTheLastRunWins) {
    Handle one = Parsed("<a>  word  </a>");
    EXPECT_EQ(Text(one.get()), "word  ");
    Handle two = Parsed("<a>first<b/>second</a>");
    EXPECT_EQ(Text(two.get()), "second");
    ASSERT_EQ(XmlFirstChild(two.get()), 0u);
    EXPECT_STREQ(XmlGetName(two.get()), "b");
}

TEST(XmlReader, CharacterReferences) {
    const struct {
        const char* in;
        std::string out;
    } cases[] = {
        {"&#x41;", "A"},
        {"&#x4;", std::string(1, '\x04')},
        {"&#X41;", "&#X41;"},
        {"&#65;", "&#65;"},
        {"&#x414;", "&#x414;"},
        {"&#xag;", "&#xag;"},
        {"&#x4A;", "J"},
        {"x&#xAb;", "x"}, // a lead byte without its second byte is dropped
        {"&amp;&lt;&gt;&quot;&apos;", "&<>\"'"},
        {"&nbsp;", "&nbsp;"},
        {"x&#x0;y", "x"}, // a decoded NUL ends the text
    };
    for (const auto& c : cases) {
        Handle h = Parsed(std::string("<a v=\"") + c.in + "\">" + c.in + "</a>");
        EXPECT_EQ(Attr(h.get(), "v"), c.out) << c.in;
        EXPECT_EQ(Text(h.get()), c.out) << c.in;
    }
}

TEST(XmlReader, DeclarationValuesComeFromTheFirstCompleteDeclaration) {
    Handle h = Parsed("<?xml version=\"1.0\" encoding='gb2312' ?><?xml version=\"2.0\"?><zek/>");
    EXPECT_EQ(h->version.value_or("<none>"), "1.0");
    EXPECT_EQ(h->encoding.value_or("<none>"), "gb2312");
    EXPECT_FALSE(h->standalone.has_value());
    EXPECT_TRUE(h->declSeen);

    Handle upper = Parsed("<?XML version=\"1.0\"?><zek/>");
    EXPECT_FALSE(upper->version.has_value());
    EXPECT_STREQ(XmlGetName(upper.get()), "zek");
}

TEST(XmlReader, SecondOutermostElementBecomesAChildOfTheFirst) {
    Handle h = Parsed("<!-- c --><!DOCTYPE zek><a/><b><c/></b>");
    EXPECT_STREQ(XmlGetName(h.get()), "a");
    ASSERT_EQ(XmlFirstChild(h.get()), 0u);
    EXPECT_STREQ(XmlGetName(h.get()), "b");
    ASSERT_EQ(XmlFirstChild(h.get()), 0u);
    EXPECT_STREQ(XmlGetName(h.get()), "c");
}

TEST(XmlReader, SkipsCommentsProcessingInstructionsAndStrayEndTags) {
    Handle h = Parsed("</c><a><!-- <b/> --><?pi x?><d/><![CDATA[x>y]]></a>");
    EXPECT_STREQ(XmlGetName(h.get()), "a");
    // The CDATA section is cut at its first ">": the rest is read as a text run of the element.
    EXPECT_EQ(Text(h.get()), "y]]>");
    ASSERT_EQ(XmlFirstChild(h.get()), 0u);
    EXPECT_STREQ(XmlGetName(h.get()), "d");
    EXPECT_EQ(XmlNextSibling(h.get()), 1u);
}

TEST(XmlReader, EarlyEndsThatCountAsSuccess) {
    for (const char* text : {"<?xml version=\"1.0\"", "<a/><!-- open", "<a/><!x", "<a/>1", "   "}) {
        Handle h = Parsed(text, 0);
        EXPECT_EQ(h->lastError, XML_OK) << text;
    }
}

TEST(XmlReader, ErrorCodes) {
    const struct {
        const char* text;
        uint32_t error;
    } cases[] = {
        {"<a/>ab", XML_E_MARKUP},            // text at the outermost level that could start a name
        {"<a", XML_E_NAME_END},              // ends right after the name
        {"<a ", XML_E_TAG_END},              // ends inside the start tag
        {"<a x=", XML_E_TAG_END},            // ends inside an attribute
        {"<a 1='2'/>", XML_E_MARKUP},        // attribute without a name
        {"<a x '2'/>", XML_E_MARKUP},        // attribute without "="
        {"<a /x>", XML_E_SLASH},             // "/" not followed by ">"
        {"<a></a >", XML_E_END_TAG},         // blank before ">"
        {"<a></A>", XML_E_END_TAG},          // letter case differs
        {"<a>text", XML_E_CONTENT},          // ends before the end tag
        {"<a><b>", XML_E_CONTENT},           // ends inside nested content
        {"<a><b x></b></a>", XML_E_CONTENT}, // a nested element failed: reported as the outer one's
        {"<a><b></c></a>", XML_E_CONTENT},
        {"<?xml version ?>", XML_E_DECL_ATTR},
        {"<?xml version='1' encoding ?>", XML_E_DECL_ATTR},
    };
    for (const auto& c : cases) {
        Handle h = Parsed(c.text, 1);
        EXPECT_EQ(h->lastError, c.error) << c.text;
    }
    Handle h(XmlCreate());
    EXPECT_EQ(XmlParse(h.get(), ""), 1u);
    EXPECT_EQ(h->lastError, XML_E_EMPTY_TEXT);
    h->lastError = 77;
    EXPECT_EQ(XmlParse(h.get(), nullptr), 1u);
    EXPECT_EQ(h->lastError, 77u); // a null text is refused before the error is reset
    EXPECT_EQ(XmlParseText(h.get(), ""), 1u);
    EXPECT_EQ(h->lastError, XML_E_ARGUMENT);
}

TEST(XmlReader, DoubleByteNamesPassThroughAndCutCharactersAreDropped) {
    Handle h = Parsed("<zek id=\"\xd6\xd0\xce\xc4\"><\xb0\xb4\xc5\xa5/></zek>");
    EXPECT_EQ(Attr(h.get(), "id"), "\xd6\xd0\xce\xc4");
    ASSERT_EQ(XmlFirstChild(h.get()), 0u);
    EXPECT_STREQ(XmlGetName(h.get()), "\xb0\xb4\xc5\xa5");
    // A copy of three bytes of a two-character name keeps only the first character.
    ASSERT_EQ(XmlSetNameN(h.get(), "\xb0\xb4\xc5\xa5", 3), 0u);
    EXPECT_STREQ(XmlGetName(h.get()), "\xb0\xb4");
}

TEST(XmlReader, TenThousandLevelsParseWriteAndFree) {
    std::string text;
    for (int i = 0; i < 10000; ++i) {
        text += "<g>";
    }
    for (int i = 0; i < 10000; ++i) {
        text += "</g>";
    }
    Handle h = Parsed(text);
    const std::string out = XmlWriteString(h.get());
    // "<?xml ?>" CR LF, then "<g>" CR LF and "</g>" CR LF per level but the innermost "<g/>" CR LF.
    EXPECT_EQ(out.size(), 10u + 9999u * (5u + 6u) + 6u);
}

TEST(XmlWriter, TemplateIsWrittenBackByteForByte) {
    Handle h = Parsed(kTemplateOutput);
    EXPECT_EQ(XmlWriteString(h.get()), kTemplateOutput);
    const uint32_t len = XmlWrite(h.get(), nullptr, 0);
    EXPECT_EQ(len, sizeof(kTemplateOutput) - 1);
    std::string buf(len + 1, 'x');
    EXPECT_EQ(XmlWrite(h.get(), buf.data(), buf.size()), len);
    EXPECT_EQ(buf, std::string(kTemplateOutput, sizeof(kTemplateOutput)));
    char small[8] = "unused";
    EXPECT_EQ(XmlWrite(h.get(), small, sizeof small), len);
    EXPECT_STREQ(small, "unused");
    EXPECT_EQ(XmlWriteDecl(h.get(), nullptr, 0), 40u);
}

TEST(XmlWriter, OutputForm) {
    Handle h(XmlCreate());
    ASSERT_EQ(XmlSetName(h.get(), "zek"), 0u);
    ASSERT_EQ(XmlSetAttr(h.get(), "a", "x\"y"), 0u); // a double quote after the first byte
    ASSERT_EQ(XmlSetAttr(h.get(), "b", "\"x"), 0u);  // a leading double quote keeps double quotes
    ASSERT_EQ(XmlSetAttr(h.get(), "c", "<&>'"), 0u);
    ASSERT_EQ(XmlSetAttr(h.get(), "d", "&#x4e2d;"), 0u); // a reference the reader keeps: unchanged
    ASSERT_EQ(XmlSetAttr(h.get(), "e", "&#x41;"), 0u);   // one it would decode: escaped
    ASSERT_EQ(XmlAddChild(h.get(), "text", "hi"), 0u);
    ASSERT_EQ(XmlAddChild(h.get(), "g", nullptr), 0u);
    ASSERT_EQ(XmlFindChild(h.get(), "g"), 0u);
    ASSERT_EQ(XmlAddChild(h.get(), "rect", nullptr), 0u);
    ASSERT_EQ(XmlSetText(h.get(), "t"), 0u);
    const std::string expected = "<?xml ?>\r\n"
                                 "<zek a='x&quot;y' b=\"&quot;x\" c=\"&lt;&amp;&gt;&apos;\" d=\"&#x4e2d;\" "
                                 "e=\"&amp;#x41;\">\r\n"
                                 "<text>hi</text>\r\n"
                                 "<g>t<rect/>\r\n"
                                 "</g>\r\n"
                                 "</zek>\r\n";
    const std::string out = XmlWriteString(h.get());
    EXPECT_EQ(out, expected);
    // Read back, the values are the ones that were stored.
    Handle back = Parsed(out);
    EXPECT_EQ(Attr(back.get(), "a"), "x\"y");
    EXPECT_EQ(Attr(back.get(), "b"), "\"x");
    EXPECT_EQ(Attr(back.get(), "c"), "<&>'");
    EXPECT_EQ(Attr(back.get(), "d"), "&#x4e2d;");
    EXPECT_EQ(Attr(back.get(), "e"), "&#x41;");
    EXPECT_EQ(XmlWriteString(back.get()), expected);
}

TEST(XmlWriter, LeadingWhiteSpaceSurvivesBeingReadBack) {
    Handle h = Parsed("<a v=\"&#x20; x\">&#x9;y</a>");
    EXPECT_EQ(Attr(h.get(), "v"), "  x");
    EXPECT_EQ(Text(h.get()), "\ty");
    const std::string out = XmlWriteString(h.get());
    EXPECT_EQ(out, "<?xml ?>\r\n<a v=\"&#x20; x\">&#x09;y</a>\r\n");
    Handle back = Parsed(out);
    EXPECT_EQ(Attr(back.get(), "v"), "  x");
    EXPECT_EQ(Text(back.get()), "\ty");
}

TEST(XmlWriter, DeclarationValuesAreEscaped) {
    Handle h = Parsed("<?xml version='a\"b' encoding=\"&lt;x&gt;\"?><z/>");
    EXPECT_EQ(XmlWriteString(h.get()), "<?xml version=\"a&quot;b\" encoding=\"&lt;x&gt;\" ?>\r\n<z/>\r\n");
}

TEST(XmlWriter, NamelessTopNodeIsWrittenAsNothing) {
    Handle h(XmlCreate());
    EXPECT_EQ(XmlWriteString(h.get()), "<?xml ?>\r\n");
}

TEST(XmlCursor, MovesAndTheirErrors) {
    Handle h = Parsed("<r><a/><b/><a/><c/></r>");
    EXPECT_EQ(XmlIsTop(h.get()), 1u);
    EXPECT_EQ(XmlParent(h.get()), 0u); // on the top node: succeeds and stays
    EXPECT_EQ(XmlIsTop(h.get()), 1u);
    EXPECT_EQ(XmlNextSibling(h.get()), 1u);
    EXPECT_EQ(h->lastError, XML_E_NO_NODE);
    EXPECT_EQ(XmlFindChild(h.get(), "x"), 1u);
    EXPECT_EQ(h->lastError, XML_E_NO_NAMED_NODE);
    EXPECT_EQ(XmlFindChild(h.get(), nullptr), 1u);
    EXPECT_EQ(h->lastError, XML_E_ARGUMENT);
    ASSERT_EQ(XmlFindChild(h.get(), "b"), 0u);
    ASSERT_EQ(XmlFindNextSibling(h.get(), "a"), 0u);
    EXPECT_EQ(XmlNextSibling(h.get()), 0u);
    EXPECT_STREQ(XmlGetName(h.get()), "c");
    EXPECT_EQ(XmlFindNextSibling(h.get(), "a"), 1u);
    EXPECT_EQ(h->lastError, XML_E_NO_NAMED_NODE);
    ASSERT_EQ(XmlFindPrevSibling(h.get(), "b"), 0u);
    ASSERT_EQ(XmlPrevSibling(h.get()), 0u);
    EXPECT_EQ(XmlPrevSibling(h.get()), 1u);
    EXPECT_STREQ(XmlGetName(h.get()), "a");
    EXPECT_EQ(XmlLastSibling(h.get()), 0u);
    EXPECT_STREQ(XmlGetName(h.get()), "c");
    EXPECT_EQ(XmlLastSibling(h.get()), 0u);
    EXPECT_STREQ(XmlGetName(h.get()), "c");
    EXPECT_EQ(XmlFirstChild(h.get()), 1u);
    EXPECT_EQ(h->lastError, XML_E_NO_NODE);
    ASSERT_EQ(XmlParent(h.get()), 0u);
    EXPECT_EQ(XmlIsTop(h.get()), 1u);
    EXPECT_EQ(XmlRewind(nullptr), 1u);
}

TEST(XmlNodes, AttributeOperations) {
    Handle h = Parsed("<a/>");
    EXPECT_EQ(XmlGetAttrCount(h.get()), -1);
    EXPECT_EQ(XmlGetAttr(h.get(), "x"), nullptr);
    EXPECT_EQ(h->lastError, XML_E_ARGUMENT); // no attribute list yet: 1, not 12
    EXPECT_EQ(XmlSetAttr(h.get(), "x", ""), 1u);
    EXPECT_EQ(h->lastError, XML_E_ARGUMENT);
    EXPECT_EQ(XmlGetAttrCount(h.get()), -1);
    ASSERT_EQ(XmlSetAttr(h.get(), "x", "1"), 0u);
    ASSERT_EQ(XmlSetAttr(h.get(), "y", "2"), 0u);
    ASSERT_EQ(XmlSetAttr(h.get(), "x", "3"), 0u); // replaced in place
    EXPECT_EQ(XmlGetAttrCount(h.get()), 2);
    EXPECT_STREQ(XmlGetAttrName(h.get(), 0), "x");
    EXPECT_STREQ(XmlGetAttrValue(h.get(), 0), "3");
    EXPECT_EQ(XmlGetAttrName(h.get(), 2), nullptr);
    EXPECT_EQ(XmlGetAttrValue(h.get(), -1), nullptr);
    EXPECT_EQ(XmlRemoveAttr(h.get(), "z"), 1u);
    EXPECT_EQ(h->lastError, XML_E_NO_ATTR);
    EXPECT_EQ(XmlRemoveAttr(h.get(), "x"), 0u);
    EXPECT_EQ(XmlRemoveAttr(h.get(), "y"), 0u);
    EXPECT_EQ(XmlGetAttrCount(h.get()), 0);
    EXPECT_EQ(XmlGetAttr(h.get(), "x"), nullptr);
    EXPECT_EQ(h->lastError, XML_E_NO_ATTR);
}

// A start tag with more attributes than a node holds is not read with the rest left out: the parse fails,
// nested or not. Up to the limit everything is kept.
TEST(XmlNodes, AttributesPerNodeAreBounded) {
    const auto tag = [](size_t count) {
        std::string text = "<a";
        for (size_t i = 0; i < count; ++i) {
            text += " x" + std::to_string(i) + "='v'";
        }
        return text + "/>";
    };
    Handle full = Parsed(tag(kXmlMaxAttributes));
    EXPECT_EQ(XmlGetAttrCount(full.get()), static_cast<int32_t>(kXmlMaxAttributes));
    EXPECT_EQ(Attr(full.get(), ("x" + std::to_string(kXmlMaxAttributes - 1)).c_str()), "v");
    // A repeated name takes its place, so the limit counts distinct names.
    Handle repeated = Parsed(tag(kXmlMaxAttributes).insert(2, " x0='first'"));
    EXPECT_EQ(XmlGetAttrCount(repeated.get()), static_cast<int32_t>(kXmlMaxAttributes));

    Handle over = Parsed(tag(kXmlMaxAttributes + 1), 1);
    EXPECT_EQ(over->lastError, XML_E_ATTR_LIMIT);
    Handle nested = Parsed("<r><b/>" + tag(kXmlMaxAttributes + 1) + "</r>", 1);
    EXPECT_EQ(nested->lastError, XML_E_CONTENT);

    // Editing a full node: an existing name still takes a new value, a new one is refused.
    EXPECT_EQ(XmlSetAttr(full.get(), "x0", "last"), 0u);
    EXPECT_EQ(Attr(full.get(), "x0"), "last");
    EXPECT_EQ(XmlSetAttr(full.get(), "y", "1"), 1u);
    EXPECT_EQ(full->lastError, XML_E_ATTR_LIMIT);
    EXPECT_EQ(Attr(full.get(), "y"), "<none>");
}

TEST(XmlNodes, AddSetAndDelete) {
    Handle h = Parsed("<a/>");
    EXPECT_EQ(XmlAddChild(h.get(), nullptr, nullptr), 1u);
    EXPECT_EQ(XmlAddChildN(h.get(), "b", 0, nullptr, 0), 1u);
    EXPECT_EQ(h->lastError, XML_E_ARGUMENT);
    ASSERT_EQ(XmlAddChildN(h.get(), "bcd", 1, "xyz", 2), 0u);
    EXPECT_EQ(XmlIsTop(h.get()), 1u); // the cursor does not move
    ASSERT_EQ(XmlFirstChild(h.get()), 0u);
    EXPECT_STREQ(XmlGetName(h.get()), "b");
    EXPECT_EQ(Text(h.get()), "xy");
    EXPECT_EQ(XmlSetName(h.get(), ""), 1u);
    EXPECT_STREQ(XmlGetName(h.get()), "b");
    EXPECT_EQ(XmlSetText(h.get(), ""), 0u);
    EXPECT_EQ(XmlGetText(h.get()), nullptr);
    ASSERT_EQ(XmlAddChild(h.get(), "c", nullptr), 0u);
    ASSERT_EQ(XmlDeleteNode(h.get()), 0u);
    EXPECT_EQ(XmlIsTop(h.get()), 1u); // back on the former parent
    EXPECT_EQ(XmlHasChildren(h.get()), 0u);
    EXPECT_EQ(XmlWriteString(h.get()), "<?xml ?>\r\n<a/>\r\n");
}

TEST(XmlNodes, AppendAfterDeletingTheLastChild) {
    Handle h = Parsed("<r><a/><b/></r>");
    ASSERT_EQ(XmlLastChild(h.get()), 0u);
    EXPECT_STREQ(XmlGetName(h.get()), "b");
    ASSERT_EQ(XmlDeleteNode(h.get()), 0u);
    ASSERT_EQ(XmlAddChild(h.get(), "c", nullptr), 0u);
    ASSERT_EQ(XmlLastChild(h.get()), 0u);
    EXPECT_STREQ(XmlGetName(h.get()), "c");
    ASSERT_EQ(XmlPrevSibling(h.get()), 0u);
    EXPECT_EQ(XmlLastSibling(h.get()), 0u);
    EXPECT_STREQ(XmlGetName(h.get()), "c");
    EXPECT_EQ(XmlWriteString(h.get()), "<?xml ?>\r\n<r>\r\n<a/>\r\n<c/>\r\n</r>\r\n");
}

TEST(XmlFiles, SavedFileEndsWithOneNulAndLoadsTheSame) {
    TempDir dir;
    const std::string path = dir.File("t.zek");
    Handle h = Parsed(kTemplateOutput);
    ASSERT_EQ(XmlSaveFile(h.get(), path.c_str()), 0u);
    EXPECT_EQ(ReadBytes(path), std::string(kTemplateOutput, sizeof(kTemplateOutput)));
    Handle back(XmlCreate());
    ASSERT_EQ(XmlLoadFile(back.get(), path.c_str()), 0u);
    EXPECT_EQ(XmlWriteString(back.get()), kTemplateOutput);
    EXPECT_EQ(dir.Entries(), 1u); // no temporary file left behind
}

TEST(XmlFiles, LoadFailures) {
    TempDir dir;
    Handle h(XmlCreate());
    EXPECT_EQ(XmlLoadFile(h.get(), dir.File("missing.zek").c_str()), 1u);
    EXPECT_EQ(h->lastError, XML_E_OPEN_READ);
    // A folder, a device and a FIFO without a writer (which must not be waited on) are no drawings.
    ASSERT_EQ(mkfifo(dir.File("fifo.zek").c_str(), 0600), 0);
    for (const std::string& special : {dir.Path(), std::string("/dev/null"), dir.File("fifo.zek")}) {
        EXPECT_EQ(XmlLoadFile(h.get(), special.c_str()), 1u) << special;
        EXPECT_EQ(h->lastError, XML_E_OPEN_READ) << special;
    }
    WriteBytes(dir.File("empty.zek"), "");
    EXPECT_EQ(XmlLoadFile(h.get(), dir.File("empty.zek").c_str()), 1u);
    EXPECT_EQ(h->lastError, XML_OK); // an empty file fails without an error code
    WriteBytes(dir.File("cut.zek"), "<?xml version=\"1.0\"?>\r\n<zek><g>");
    EXPECT_EQ(XmlLoadFile(h.get(), dir.File("cut.zek").c_str()), 1u);
    EXPECT_EQ(h->lastError, XML_E_CONTENT);
    h->lastError = 77;
    EXPECT_EQ(XmlLoadFile(h.get(), nullptr), 1u);
    EXPECT_EQ(h->lastError, 77u);
}

TEST(XmlFiles, FailedSaveLeavesTheOldFileAndReportsFailure) {
    TempDir dir;
    Handle h = Parsed(kTemplateOutput);
    EXPECT_EQ(XmlSaveFile(h.get(), dir.File("no/such/folder/t.zek").c_str()), 1u);
    EXPECT_EQ(h->lastError, XML_E_OPEN_WRITE);
    // The target is a folder: the rename fails, the folder stays and no temporary file is left.
    const std::string sub = dir.File("sub");
    MakeDir(sub);
    WriteBytes(sub + "/keep", "old");
    EXPECT_EQ(XmlSaveFile(h.get(), sub.c_str()), 1u);
    EXPECT_EQ(ReadBytes(sub + "/keep"), "old");
    EXPECT_EQ(dir.Entries(), 1u);
}

// Saving keeps what the file was: a link stays a link and its file gets the new text (also through a chain of
// links, relative or absolute, and a link to a file not made yet); the permission bits stay.
TEST(XmlFiles, SaveThroughLinksKeepsTheLinksAndTheMode) {
    namespace fs = std::filesystem;
    TempDir dir;
    const std::string expected(kTemplateOutput, sizeof(kTemplateOutput));
    Handle h = Parsed(kTemplateOutput);
    MakeDir(dir.File("real"));
    WriteBytes(dir.File("real/drawing.zek"), "old");
    fs::permissions(dir.File("real/drawing.zek"), fs::perms(0600));
    fs::create_symlink("real/drawing.zek", dir.File("relative.zek"));
    fs::create_symlink(dir.File("relative.zek"), dir.File("chain.zek"));
    fs::create_symlink(dir.File("real/new.zek"), dir.File("dangling.zek"));
    struct SaveCase {
        const char* saved;
        const char* written;
    };
    for (const SaveCase& c :
         {SaveCase{"relative.zek", "real/drawing.zek"}, SaveCase{"chain.zek", "real/drawing.zek"},
          SaveCase{"dangling.zek", "real/new.zek"}}) {
        WriteBytes(dir.File("real/drawing.zek"), "old");
        ASSERT_EQ(XmlSaveFile(h.get(), dir.File(c.saved).c_str()), 0u) << c.saved;
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir.File(c.saved)))) << c.saved;
        EXPECT_EQ(ReadBytes(dir.File(c.written)), expected) << c.saved;
    }
    EXPECT_EQ(fs::status(dir.File("real/drawing.zek")).permissions() & fs::perms::all, fs::perms(0600));
    // A plain file keeps its mode too, whatever it is.
    for (unsigned mode : {0600u, 0640u, 0664u, 0755u}) {
        WriteBytes(dir.File("plain.zek"), "old");
        fs::permissions(dir.File("plain.zek"), fs::perms(mode));
        ASSERT_EQ(XmlSaveFile(h.get(), dir.File("plain.zek").c_str()), 0u);
        EXPECT_EQ(fs::status(dir.File("plain.zek")).permissions() & fs::perms::all, fs::perms(mode)) << mode;
        EXPECT_EQ(ReadBytes(dir.File("plain.zek")), expected);
    }
    // No temporary file is left beside any of them.
    EXPECT_EQ(dir.Entries(), 5u);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.File("real")), {}), 2);
}

TEST(XmlFiles, ALoopOfLinksIsRefused) {
    namespace fs = std::filesystem;
    TempDir dir;
    fs::create_symlink(dir.File("b.zek"), dir.File("a.zek"));
    fs::create_symlink(dir.File("a.zek"), dir.File("b.zek"));
    Handle h = Parsed(kTemplateOutput);
    EXPECT_EQ(XmlSaveFile(h.get(), dir.File("a.zek").c_str()), 1u);
    EXPECT_EQ(h->lastError, XML_E_OPEN_WRITE);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir.File("a.zek"))));
    EXPECT_EQ(dir.Entries(), 2u);
}

} // namespace
