// Nested trees: loaders refuse a tree deeper than the bound; saves write a tree indented no deeper than
// the indentation bound as pugixml indents it, byte for byte, and a deeper one as pugixml writes it without
// indentation, so that what is written stays within a small factor of what was read.
#include "foundation/language.h"
#include "foundation/readlimits.h"
#include "foundation/xmldepth.h"
#include "foundation/xmlload.h"
#include "foundation/xmlsave.h"
#include "foundation/xmlwriter.h"
#include "test_folder.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace {

// `levels` elements <e> nested in one another, with `inner` in the deepest: seven bytes a level, the least
// a level of XML can take but for an empty element.
std::string Chain(std::size_t levels, const std::string& inner = "") {
    std::string text;
    for (std::size_t i = 0; i < levels; ++i)
        text += "<e>";
    text += inner;
    for (std::size_t i = 0; i < levels; ++i)
        text += "</e>";
    return text;
}

// A thousand empty elements.
std::string Leaves() {
    std::string leaves;
    for (int i = 0; i < 1000; ++i)
        leaves += "<f/>";
    return leaves;
}

std::string Saved(const pugi::xml_document& doc, unsigned flags) {
    std::ostringstream out;
    doc.save(out, "\t", flags, pugi::encoding_utf8);
    return out.str();
}

std::string Printed(const pugi::xml_node& node, unsigned flags, unsigned depth) {
    std::ostringstream out;
    node.print(out, "\t", flags, pugi::encoding_utf8, depth);
    return out.str();
}

// `levels` elements nested in one another, each with an attribute, with a declaration, a comment and a
// processing instruction before them and text, CDATA and a comment in the deepest one: every kind of node
// pugixml indents or keeps on its line.
std::string Nested(std::size_t levels) {
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?><!--top--><?pi x?>";
    for (std::size_t i = 0; i < levels; ++i)
        text += "<e n=\"" + std::to_string(i) + " &amp; &lt;\">";
    text += "t &amp; u<![CDATA[c]]><!--inner-->";
    for (std::size_t i = 0; i < levels; ++i)
        text += "</e>";
    return text;
}

pugi::xml_document Loaded(const std::string& text) {
    pugi::xml_document doc;
    EXPECT_TRUE(LoadXmlBufferAnyEncoding(doc, text));
    return doc;
}

TEST(XmlDepthSave, IndentedAsPugixmlUpToTheBoundWithoutIndentationBeyond) {
    struct Case {
        const char* what;
        std::size_t levels;
        bool indented;
    };
    const Case cases[] = {
        {"as deep as real files", 6, true},
        {"the deepest element indented by the bound", kMaxIndent + 1, true},
        {"one level more", kMaxIndent + 2, false},
        {"as deep as a loader takes", kMaxXmlDepth, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const pugi::xml_document doc = Loaded(Nested(c.levels));
        const unsigned flags = pugi::format_default | (c.indented ? 0U : unsigned{pugi::format_raw});
        const std::string expected = Saved(doc, flags);
        EXPECT_EQ(XmlToString(doc), expected);
        CXmlTextWriter writer;
        writer.Document(doc);
        EXPECT_EQ(writer.View(), expected);
        // Another format asked for is kept, and bounded alike.
        EXPECT_EQ(XmlToString(doc, "\t", pugi::format_indent | pugi::format_no_declaration),
                  Saved(doc, flags | pugi::format_no_declaration));
    }
}

// A node written by the text writer below its own open elements counts them: it is indented as pugixml
// prints it at that depth while its deepest element stays within the bound, else written on one line of its
// own without indentation.
TEST(XmlDepthSave, NodesCountTheWritersOpenElements) {
    struct Case {
        std::size_t levels;
        bool indented;
    };
    for (const Case& c : {Case{kMaxIndent, true}, Case{kMaxIndent + 1, false}}) {
        SCOPED_TRACE(c.levels);
        const pugi::xml_document doc = Loaded(Nested(c.levels));
        const pugi::xml_node part = doc.document_element();
        CXmlTextWriter writer;
        writer.StartElement("Screen");
        writer.Node(part);
        EXPECT_EQ(writer.View(),
                  "<Screen>\n" + (c.indented ? Printed(part, pugi::format_default, 1)
                                             : "\t" + Printed(part, pugi::format_raw, 0) + "\n"));
    }
}

// The text of a document whose every level is as short as a level can be, re-saved: indented up to the
// bound, each level costs a line of indentation; deeper, nothing but its own text.
TEST(XmlDepthSave, WhatIsWrittenStaysLinearInWhatWasRead) {
    struct Case {
        const char* what;
        std::string text;
        double factor; // what is written, at most, for each byte read
    };
    const Case cases[] = {
        {"a chain as deep as is indented", Chain(kMaxIndent + 1), 6},
        {"short elements at the deepest indented level", Chain(kMaxIndent, Leaves()), 6},
        {"a chain one level deeper", Chain(kMaxIndent + 2), 1.5},
        {"a chain as deep as a loader takes", Chain(kMaxXmlDepth), 1.1},
    };
    for (const Case& c : cases) {
        const std::string written = XmlToString(Loaded(c.text));
        EXPECT_LE(static_cast<double>(written.size()), c.factor * static_cast<double>(c.text.size()))
            << c.what << ": " << written.size() << " bytes for " << c.text.size();
    }
}

class XmlDepthLoad : public TestFolder {};

// A document nested deeper than the bound is refused by every loader as a failed parse that names the byte
// where the first element too deep begins, and leaves the document empty; the bound itself, and text,
// comments and other nodes inside its deepest element, load.
TEST_F(XmlDepthLoad, DocumentsNestedTooDeeplyAreRefused) {
    const std::size_t n = kMaxXmlDepth;
    const auto at = [](std::size_t byte) { return static_cast<std::ptrdiff_t>(byte); };
    const std::string shallowThenDeep = "<r><a><b/></a><s>" + Chain(n - 2, "<g/>") + "</s></r>";
    struct Case {
        const char* what;
        std::string bytes;
        std::ptrdiff_t tooDeep; // where the name of the first element too deep begins; -1: it loads
    };
    const Case cases[] = {
        {"as deep as the bound", Chain(n), -1},
        {"the bound with text, a comment, a processing instruction and CDATA in the deepest element",
         Chain(n, "x<!--c--><?p q?><![CDATA[y]]>"), -1},
        {"many siblings at the bound", Chain(n - 1, Leaves()), -1},
        {"one level more", Chain(n + 1), at(3 * n + 1)},
        {"an empty element one level too deep", Chain(n, "<f/>"), at(3 * n + 1)},
        {"a shallow branch, then one too deep", shallowThenDeep, at(shallowThenDeep.find("<g") + 1)},
        {"CP936 text in an element too deep", Chain(n + 1, "\xD6\xD0"), at(3 * n + 1)},
        {"a hundred thousand levels", Chain(100000), at(3 * n + 1)},
    };
    const std::string tooDeepText = FormatLangText("STR_9769", static_cast<int>(n));
    ASSERT_FALSE(tooDeepText.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path file = Put("deep.xml", c.bytes);
        std::string inPlace = c.bytes;
        pugi::xml_document docs[4];
        std::error_code readError;
        const pugi::xml_parse_result results[] = {
            LoadXmlAnyEncoding(docs[0], file, kMaxXmlFileBytes, &readError),
            LoadXmlFile(docs[1], file),
            LoadXmlBufferAnyEncoding(docs[2], c.bytes),
            LoadXmlInPlaceAnyEncoding(docs[3], inPlace),
        };
        for (std::size_t i = 0; i < std::size(results); ++i) {
            SCOPED_TRACE(i);
            if (c.tooDeep < 0) {
                EXPECT_TRUE(results[i]) << results[i].description();
                EXPECT_TRUE(docs[i].document_element());
                continue;
            }
            EXPECT_EQ(results[i].status, kXmlTooDeep);
            EXPECT_EQ(results[i].offset, c.tooDeep);
            EXPECT_FALSE(docs[i].first_child());
        }
        if (c.tooDeep < 0)
            continue;
        const std::string expected = FormatLangText("STR_9766", tooDeepText, c.tooDeep);
        EXPECT_EQ(XmlLoadFailure(results[0], readError), expected);
        pugi::xml_document doc;
        EXPECT_EQ(LoadXmlOrReason(doc, file), expected);
        EXPECT_EQ(LoadXmlOrReason(doc, file, XmlFile::Own), expected);
        // Without the language table (its own files are read before there is one).
        EXPECT_EQ(XmlLoadFailure(results[0], readError, false),
                  "Elements nested more than " + std::to_string(n) + " levels deep, byte " +
                      std::to_string(c.tooDeep));
    }
}

} // namespace
