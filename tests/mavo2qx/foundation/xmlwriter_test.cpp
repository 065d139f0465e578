// The XML text writer against pugixml: the same elements written by the writer and saved by pugixml from a
// document give the same bytes.
#include "foundation/xmlsave.h"
#include "foundation/xmlwriter.h"

#include <gtest/gtest.h>
#include <string>
#include <variant>
#include <vector>

using namespace std::string_literals;

namespace {

// One step of building a document, applied to both the writer and a pugixml document.
struct Start {
    // Name of the element opened; in both builders it becomes the element that the following
    // attributes and text go to.
    std::string name;
};
// On the pugixml side the value is passed through c_str, so it ends at its first NUL byte there;
// the writer must give the same text for "a value cut at NUL".
struct Attr {
    std::string name;
    std::string value;
};
// A signed 64-bit value; the cases include both extremes of long long, so the writer's number
// formatting must match pugixml's across the whole range.
struct IntAttr {
    std::string name;
    long long value;
};
// The writer's BoolAttribute and pugixml's bool assignment must produce the same text for true and
// false.
struct BoolAttr {
    std::string name;
    bool value;
};
struct Text {
    std::string text; // the element's only content; ends it
};
// Closes the current element; on the pugixml side the current node moves to its parent.
struct End {};
using Step = std::variant<Start, Attr, IntAttr, BoolAttr, Text, End>;

// With a chunk size the text is handed over in pieces, which are joined again.
std::string Written(const std::vector<Step>& steps, std::size_t chunk = 0,
                    std::vector<std::string>* pieces = nullptr) {
    // Each call of Written uses a new writer, so no text or open elements carry over between
    // cases.
    CXmlTextWriter writer;
    std::string joined;
    // A flush target is installed only for a nonzero chunk; with chunk 0 the whole text stays in
    // the writer and Take returns it.
    if (chunk != 0)
        writer.FlushTo(
            [&joined, pieces](std::string_view piece) {
                // Each piece is appended to joined and, if asked, also kept on its own, so a test
                // can count the pieces and check where each ends; returning true lets the writer
                // go on handing over.
                joined += piece;
                if (pieces != nullptr)
                    pieces->emplace_back(piece);
                return true;
            },
            chunk);
    // The declaration is written before any step, matching the declaration node that
    // SavedByPugixml appends before building the tree.
    writer.Declaration();
    for (const Step& step : steps) {
        if (const auto* s = std::get_if<Start>(&step))
            writer.StartElement(s->name);
        else if (const auto* a = std::get_if<Attr>(&step))
            writer.Attribute(a->name, a->value);
        else if (const auto* i = std::get_if<IntAttr>(&step))
            writer.Attribute(i->name, i->value);
        else if (const auto* b = std::get_if<BoolAttr>(&step))
            writer.BoolAttribute(b->name, b->value);
        else if (const auto* t = std::get_if<Text>(&step))
            writer.TextAndEnd(t->text);
        else
            writer.EndElement();
    }
    // Each Start in the steps is matched by an End or a Text, so no element may be left open once
    // all steps are applied.
    EXPECT_EQ(writer.Depth(), 0U);
    if (chunk == 0)
        return writer.Take();
    // Flush hands over what is still buffered; afterwards the writer's own buffer must be empty,
    // because all the text went to the callback.
    EXPECT_TRUE(writer.Flush());
    EXPECT_TRUE(writer.View().empty());
    return joined;
}

// Builds the same steps as a pugixml tree: current is the open element and starts at the document
// itself, so the first Start makes the root.
std::string SavedByPugixml(const std::vector<Step>& steps) {
    pugi::xml_document doc;
    pugi::xml_node declaration = doc.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "utf-8";
    pugi::xml_node current = doc;
    for (const Step& step : steps) {
        if (const auto* s = std::get_if<Start>(&step)) {
            current = current.append_child(s->name.c_str());
        } else if (const auto* a = std::get_if<Attr>(&step)) {
            current.append_attribute(a->name.c_str()) = a->value.c_str();
        } else if (const auto* i = std::get_if<IntAttr>(&step)) {
            current.append_attribute(i->name.c_str()) = i->value;
        } else if (const auto* b = std::get_if<BoolAttr>(&step)) {
            current.append_attribute(b->name.c_str()) = b->value;
        } else if (const auto* t = std::get_if<Text>(&step)) {
            // Text sets the element's content and then closes it by stepping to the parent, just
            // as TextAndEnd does in the writer.
            current.text() = t->text.c_str();
            current = current.parent();
        } else {
            current = current.parent();
        }
    }
    // Tab indentation with the default format is the reference the writer must match byte for
    // byte.
    return XmlToString(doc, "\t", pugi::format_default);
}

TEST(XmlTextWriter, WritesWhatPugixmlSaves) {
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"an empty root", {Start{"ScrInfo"}, End{}}},
        {"a root with attributes only",
         {Start{"Report"}, Attr{"filever", "1.0"}, Attr{"caption", "报告"}, End{}}},
        {"nested elements",
         {Start{"ScrInfo"}, Start{"PartInfo"}, Attr{"PartName", "a"}, Start{"General"},
          Attr{"Area", "0 0 8 8"}, End{}, Start{"Label"}, End{}, End{}, Start{"PartInfo"}, Start{"PartInfo"},
          Start{"General"}, End{}, End{}, End{}, End{}}},
        {"numbers and booleans",
         {Start{"pLevel"}, IntAttr{"id", 1100001}, IntAttr{"ScreenID", -1},
          IntAttr{"big", 9223372036854775807LL}, IntAttr{"small", -9223372036854775807LL - 1},
          BoolAttr{"IsModify", false}, BoolAttr{"set", true}, End{}}},
        {"texts",
         {Start{"Script"}, Start{"InitialAction"}, Text{"@W_HSW101 = 1;"}, Start{"TimerAction"},
          Start{"Timer"}, IntAttr{"Interval", 500}, Text{"a < b && c > d"}, Start{"Timer"}, Text{""}, End{},
          End{}}},
        {"empty values", {Start{"a"}, Attr{"empty", ""}, Start{"b"}, Text{""}, End{}}},
        {"a value cut at NUL",
         {Start{"a"}, Attr{"v", "before\0after"s}, Start{"b"}, Text{"one\0two"s}, End{}}},
        {"quotes and apostrophes",
         {Start{"a"}, Attr{"v", "say \"hi\" it's"}, Start{"b"}, Text{"say \"hi\" it's"}, End{}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Written(c.steps), SavedByPugixml(c.steps)) << c.what;
}

// Bytes run from 1 to 255, each placed twice in an attribute value and in element text; byte 0 is
// left out because c_str would end the value there on the pugixml side.
TEST(XmlTextWriter, EveryByteIsEscapedAsPugixmlEscapesIt) {
    for (int c = 1; c < 256; ++c) {
        const std::string value = "x"s + static_cast<char>(c) + "y" + static_cast<char>(c);
        const std::vector<Step> steps = {Start{"a"}, Attr{"v", value}, Start{"b"}, Text{value}, End{}};
        EXPECT_EQ(Written(steps), SavedByPugixml(steps)) << "byte " << c;
    }
}

// Node writes a subtree of another document under the writer's open Report element, indented one
// level as pugixml indents the copied child.
TEST(XmlTextWriter, NodesOfADocumentAreWrittenAtTheirDepth) {
    pugi::xml_document part;
    pugi::xml_node summary = part.append_child("Summary");
    summary.append_attribute("Alarm") = 3;
    summary.append_child("Info").text() = "line & more";
    summary.append_child("Empty");

    CXmlTextWriter writer;
    writer.StartElement("Report");
    writer.StartElement("pLevel");
    writer.EndElement();
    writer.Node(summary);
    writer.EndElement();

    pugi::xml_document whole;
    pugi::xml_node report = whole.append_child("Report");
    report.append_child("pLevel");
    report.append_copy(summary);
    // The writer never called Declaration here, so the reference is saved without one.
    EXPECT_EQ(writer.View(), XmlToString(whole, "\t", pugi::format_default | pugi::format_no_declaration));
}

// The caption holds "&", "<" and ">", so the escaping also has to grow the text as it is written.
TEST(XmlTextWriter, WholeDocumentsAndLongTextsAreWrittenAsPugixmlSavesThem) {
    // A text far beyond the first buffer makes the buffer grow several times on the way.
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Report");
    for (int i = 0; i < 20000; ++i)
        root.append_child("pLevel").append_attribute("caption") =
            ("部件 " + std::to_string(i) + " & <x>").c_str();

    CXmlTextWriter writer;
    writer.Document(doc);
    const std::string expected = XmlToString(doc, "\t", pugi::format_default);
    EXPECT_EQ(writer.View(), expected);
    // Take returns the same text and leaves the writer empty, which View then shows.
    EXPECT_EQ(writer.Take(), expected);
    EXPECT_TRUE(writer.View().empty());
}

TEST(XmlTextWriter, TextHandedOverInPiecesIsTheSame) {
    const std::vector<Step> steps = {Start{"ScrInfo"},
                                     Start{"PartInfo"},
                                     Attr{"PartName", "a"},
                                     Start{"General"},
                                     Attr{"Area", "0 0 8 8"},
                                     End{},
                                     Start{"Label"},
                                     Text{"x < y"},
                                     End{},
                                     Start{"PartInfo"},
                                     End{},
                                     End{}};
    const std::string expected = SavedByPugixml(steps);
    // One piece per element end (the declaration goes with the first), a piece now and then, or one.
    const std::pair<std::size_t, std::size_t> cases[] = {{1, 5}, {100, 2}, {100000, 1}};
    for (const auto& [chunk, count] : cases) {
        std::vector<std::string> pieces;
        EXPECT_EQ(Written(steps, chunk, &pieces), expected) << chunk;
        EXPECT_EQ(pieces.size(), count) << chunk;
        for (const std::string& piece : pieces)
            EXPECT_EQ(piece.back(), '\n') << chunk; // pieces end where elements end
    }
}

TEST(XmlTextWriter, NothingIsHandedOverAfterAFailedPiece) {
    CXmlTextWriter writer;
    int calls = 0;
    // Chunk 1 tries a hand-over at each element end; the callback fails on its second call, so of
    // the five element ends only two reach it and Flush must report failure.
    writer.FlushTo([&calls](std::string_view) { return ++calls != 2; }, 1);
    writer.StartElement("a");
    for (int i = 0; i < 4; ++i) {
        writer.StartElement("b");
        writer.EndElement();
    }
    writer.EndElement();
    EXPECT_FALSE(writer.Flush());
    EXPECT_EQ(calls, 2);
}

} // namespace
