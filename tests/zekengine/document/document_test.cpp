// The document: loading, saving, the element tree and its editing operations.
#include "document/docroot.h"
#include "document/document.h"
#include "document/records.h"
#include "document/xml.h"
#include "test_files.h"

#include <gtest/gtest.h>
#include <string>
#include <system_error>

namespace {

// Every saved text starts with this declaration; lines end in CRLF, and each expected text below
// is built as this plus the elements.
const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\r\n";

// A failed save is only recorded as a non-fatal expectation, so the test goes on and compares
// whatever text came back.
std::string Saved(CZEKDocument& doc) {
    std::string text;
    EXPECT_TRUE(doc.SaveText(text));
    return text;
}

// Gives null when the document has no root, after recording the failed expectation; callers use
// the pointer directly.
CZEKDocElm* Root(CZEKDocument& doc) {
    CZEKDocElm* root = nullptr;
    EXPECT_TRUE(doc.GetRootElem(&root));
    return root;
}

// The names of an element's children, in order, joined by blanks ("-" for a child without name).
std::string ChildNames(CZEKDocElm* parent) {
    std::string names;
    for (CZEKDocElm* c = parent->GetFirstChild(); c != nullptr; c = c->GetNext()) {
        // The blank goes only between names, never in front of the first.
        names += names.empty() ? "" : " ";
        names += *c->GetName() != '\0' ? c->GetName() : "-";
    }
    return names;
}

// Every sibling chain below `elm` runs from the first to the last child with matching back links and
// parents.
void ExpectLinksConsistent(CZEKDocElm* elm) {
    // prev follows the walk, so each child's back link must name the child visited just before it,
    // and the first child's must be null.
    CZEKDocElm* prev = nullptr;
    for (CZEKDocElm* c = elm->GetFirstChild(); c != nullptr; c = c->GetNext()) {
        EXPECT_EQ(c->GetParent(), elm);
        EXPECT_EQ(c->GetPrev(), prev);
        ExpectLinksConsistent(c);
        prev = c;
    }
    // After the walk prev is the last child visited, or null for a childless element, so
    // GetLastChild must agree in both cases.
    EXPECT_EQ(elm->GetLastChild(), prev);
}

TEST(Document, DefaultDrawing) {
    CZEKDocument doc;
    // LoadDefault gives a root of type ELEM_ZEK with no children and a reference size of 50 by 50.
    ASSERT_TRUE(doc.LoadDefault());
    CZEKDocElm* root = Root(doc);
    int32_t type = -1;
    ASSERT_TRUE(doc.GetElemType(root, &type));
    EXPECT_EQ(type, ELEM_ZEK);
    EXPECT_FALSE(doc.HasChildren(root));
    LONG cx = 0, cy = 0;
    ASSERT_TRUE(doc.GetRefSize(&cx, &cy));
    EXPECT_EQ(cx, 50);
    EXPECT_EQ(cy, 50);
    // The root record, byte for byte: 24, 0x10000, type 0, 50, 50, lst_rotate 0.
    const unsigned char expected[24] = {24, 0, 0, 0, 0,  0, 1, 0, 0, 0, 0, 0,
                                        50, 0, 0, 0, 50, 0, 0, 0, 0, 0, 0, 0};
    // GetElemAttr writes the root's whole 24-byte record here. Comparing the bytes as strings
    // makes a mismatch print both sides.
    unsigned char record[24];
    ASSERT_TRUE(doc.GetElemAttr(root, record));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(record), 24),
              std::string(reinterpret_cast<const char*>(expected), 24));
    // A root without children saves in its short, self-closing form.
    EXPECT_EQ(Saved(doc), kDeclaration + "<zek/>\r\n");
}

std::string Fixture(const std::string& name) {
    return std::string(MAVO_SOURCE_DIR) + "/tests/zekengine/document/fixtures/" + name;
}

TEST(Document, FilesSaveBackInTheEditorsForm) {
    for (const char* name : {"every_kind", "defaults"}) {
        TempDir dir;
        CZEKDocument doc;
        // Each fixture, saved again, must match its ".saved.zek" twin byte for byte. Saving what
        // that form loads back must give the same text, so the editors' form is a fixed point.
        ASSERT_TRUE(doc.LoadFile(Fixture(std::string(name) + ".zek").c_str())) << name;
        ASSERT_TRUE(doc.SaveFile(dir.File("out.zek").c_str())) << name;
        EXPECT_EQ(ReadBytes(dir.File("out.zek")), ReadBytes(Fixture(std::string(name) + ".saved.zek")))
            << name;
        // The saved form loads back into the same drawing.
        CZEKDocument again;
        ASSERT_TRUE(again.LoadFile(dir.File("out.zek").c_str())) << name;
        EXPECT_EQ(Saved(again), Saved(doc)) << name;
    }
}

TEST(Document, LoadFailuresLeaveNoRoot) {
    const char* texts[] = {
        "<?xml version=\"1.0\"?><g/>",     // the top element is not "zek"
        "<?xml version=\"1.0\"?><zek><g>", // truncated
        "<?xml version=\"1.0\"?>",         // no element at all
        "   ",
        "<zek></Zek>",
    };
    for (const char* text : texts) {
        CZEKDocument doc;
        // Starting from a loaded default drawing shows that a failing load clears the root already
        // there, not just that none was made.
        ASSERT_TRUE(doc.LoadDefault());
        EXPECT_FALSE(doc.LoadText(text)) << text;
        CZEKDocElm* root = nullptr;
        EXPECT_FALSE(doc.GetRootElem(&root)) << text;
        LONG cx, cy;
        // With no root there is no reference size to report and no text to save either.
        EXPECT_FALSE(doc.GetRefSize(&cx, &cy));
        std::string out;
        EXPECT_FALSE(doc.SaveText(out));
    }
    TempDir dir;
    // A file that exists but holds nothing fails like a missing one.
    WriteBytes(dir.File("empty.zek"), "");
    CZEKDocument doc;
    EXPECT_FALSE(doc.LoadFile(dir.File("empty.zek").c_str()));
    EXPECT_FALSE(doc.LoadFile(dir.File("missing.zek").c_str()));
    // A rect with more attributes than the reader keeps is not loaded without some of them.
    EXPECT_FALSE(doc.LoadFile(Fixture("too_many_attributes.zek").c_str()));
    CZEKDocElm* root = nullptr;
    EXPECT_FALSE(doc.GetRootElem(&root));
}

// A failed load keeps why, for the tools that say it: the kind of failure and what each kind names.
TEST(Document, AFailedLoadKeepsItsReason) {
    using Kind = ZEKLoadFailure::Kind;
    struct Case {
        std::string text;
        Kind kind;
        uint32_t xmlError;
        size_t offset;
        std::string element;
    };
    // xmlError and offset are checked only for the Malformed and Empty kinds; element is checked
    // for every case, so it must stay empty for the other kinds.
    const Case cases[] = {
        {"<zek width=\"9\"/>", Kind::None, 0, 0, ""},
        {"", Kind::Empty, XML_E_EMPTY_TEXT, 0, ""},
        {"<svg width=\"3\"/>", Kind::NotDrawing, 0, 0, "svg"},
        {"<?xml version=\"1.0\"?>\r\n", Kind::NotDrawing, 0, 0, ""},
        // The error inside the outer element is the reader's own, not the enclosing element's.
        {"<zek><rect crd=\"1", Kind::Malformed, XML_E_TAG_END, 17, ""},
        {"<zek><g></rect></zek>", Kind::Malformed, XML_E_END_TAG, 10, ""},
        {"<zek>\r\n<g>", Kind::Malformed, XML_E_CONTENT, 10, ""},
    };
    // One document serves every case, so each load must overwrite the failure kept by the one
    // before; the first case, a success, sets the kind to None.
    CZEKDocument doc;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        EXPECT_EQ(doc.LoadText(c.text), c.kind == Kind::None ? TRUE : FALSE);
        const ZEKLoadFailure& f = doc.LastLoadFailure();
        EXPECT_EQ(f.kind, c.kind);
        if (c.kind == Kind::Malformed || c.kind == Kind::Empty) {
            EXPECT_EQ(f.xmlError, c.xmlError);
            EXPECT_EQ(f.offset, c.offset);
        }
        EXPECT_EQ(f.element, c.element);
    }

    TempDir dir;
    // The file is kXmlMaxFileSize blanks plus the two tags, so it is just past the limit and must
    // fail as TooLarge rather than as a malformed text.
    WriteBytes(dir.File("big.zek"), "<zek>" + std::string(kXmlMaxFileSize, ' ') + "</zek>");
    struct FileCase {
        std::string name;
        DrawingReadFault::Kind read;
        std::errc error;
    };
    // std::errc{} is zero: only the failed open carries a system error, and the other read kinds
    // must report value 0.
    const FileCase files[] = {
        {"missing.zek", DrawingReadFault::Kind::Open, std::errc::no_such_file_or_directory},
        {".", DrawingReadFault::Kind::NotRegular, std::errc{}},
        {"big.zek", DrawingReadFault::Kind::TooLarge, std::errc{}},
    };
    for (const FileCase& c : files) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(doc.LoadFile(dir.File(c.name).c_str()));
        EXPECT_EQ(doc.LastLoadFailure().kind, Kind::File);
        EXPECT_EQ(doc.LastLoadFailure().read.kind, c.read);
        EXPECT_EQ(doc.LastLoadFailure().read.error.value(), static_cast<int>(c.error));
    }
}

TEST(Document, ElementsWithoutAClassAreSkippedWithTheirSubtree) {
    CZEKDocument doc;
    // path, defs, use, a nested zek and banana have no class: each is dropped with everything
    // under it, so "lost" and "lost2" never appear, while "a" and "b" keep their order.
    ASSERT_TRUE(doc.LoadText("<zek><g id=\"a\"/><path id=\"p\"><g id=\"lost\"/></path><defs/><use/>"
                             "<zek id=\"inner\"><g id=\"lost2\"/></zek><banana/><g id=\"b\"/></zek>"));
    EXPECT_EQ(ChildNames(Root(doc)), "a b");
    EXPECT_EQ(Saved(doc), kDeclaration + "<zek>\r\n<g id=\"a\"/>\r\n<g id=\"b\"/>\r\n</zek>\r\n");
}

TEST(Document, NestingDepthIsBounded) {
    // nested(n) is the root plus n - 1 nested g elements, a chain n elements deep.
    auto nested = [](int levels) {
        std::string text = "<zek>";
        for (int i = 1; i < levels; ++i) {
            text += "<g>";
        }
        for (int i = 1; i < levels; ++i) {
            text += "</g>";
        }
        return text + "</zek>";
    };
    CZEKDocument doc;
    EXPECT_FALSE(doc.LoadText(nested(10000)));
    EXPECT_FALSE(doc.LoadText(nested(kMaxElemDepth + 1)));
    EXPECT_EQ(doc.LastLoadFailure().kind, ZEKLoadFailure::Kind::TooDeep);
    // Exactly kMaxElemDepth levels load. Since the deepest element then reports that depth, the
    // root counts as depth 1.
    ASSERT_TRUE(doc.LoadText(nested(kMaxElemDepth)));
    EXPECT_EQ(doc.LastLoadFailure().kind, ZEKLoadFailure::Kind::None);
    CZEKDocElm* deepest = Root(doc);
    while (deepest->GetFirstChild() != nullptr) {
        deepest = deepest->GetFirstChild();
    }
    EXPECT_EQ(deepest->Depth(), kMaxElemDepth);
    CZEKDocElm* elm = nullptr;
    // A child of the deepest element would stand one level past the limit.
    EXPECT_FALSE(doc.CreateElem(deepest, nullptr, ELEM_RECT, &elm));
    // elm stands at depth kMaxElemDepth - 1 under the grandparent, so its child reaches the limit
    // exactly.
    ASSERT_TRUE(doc.CreateElem(deepest->GetParent()->GetParent(), nullptr, ELEM_G, &elm));
    CZEKDocElm* child = nullptr;
    ASSERT_TRUE(doc.CreateElem(elm, nullptr, ELEM_RECT, &child));
    // elm now holds two levels; under the deepest element's parent it would reach one level too far.
    EXPECT_FALSE(doc.MoveElem(elm, deepest->GetParent(), nullptr));
    // child alone lands at kMaxElemDepth under the deepest element's parent, which is allowed.
    EXPECT_TRUE(doc.MoveElem(child, deepest->GetParent(), nullptr));
}

TEST(Document, LongSiblingChainsLoadAndSaveInLinearTime) {
    // Appending to a sibling chain must not walk it: this drawing would take hours otherwise.
    const int count = 100000;
    std::string text = "<zek>";
    for (int i = 0; i < count; ++i) {
        text += "<g/>";
    }
    text += "</zek>";
    CZEKDocument doc;
    ASSERT_TRUE(doc.LoadText(text));
    std::string saved;
    ASSERT_TRUE(doc.SaveText(saved));
    // Worked size: the declaration, then "<zek>\r\n" (7 bytes), 6 bytes of "<g/>\r\n" for each of
    // the 100000 children, then "</zek>\r\n" (8 bytes).
    EXPECT_EQ(saved.size(), kDeclaration.size() + 7 + count * 6u + 8);
    CZEKDocElm* last = nullptr;
    // The last child's links must hold at both ends: no next, and its previous element points back
    // to it.
    ASSERT_TRUE(doc.GetLastChild(Root(doc), &last));
    EXPECT_EQ(last->GetNext(), nullptr);
    EXPECT_EQ(last->GetPrev()->GetNext(), last);
}

TEST(Document, SaveKeepsOrderAndIds) {
    CZEKDocument doc;
    ASSERT_TRUE(doc.LoadText("<zek id=\"d\"><g id=\"z\"/><rect id=\"y\"/><g/><g id=\"x\"/></zek>"));
    EXPECT_EQ(ChildNames(Root(doc)), "z y - x");
    const char* id = nullptr;
    // The third child has no id; GetElemId then gives an empty string, not null, and ChildNames
    // shows it as "-".
    ASSERT_TRUE(doc.GetElemId(Root(doc)->GetFirstChild()->GetNext()->GetNext(), &id));
    EXPECT_STREQ(id, "");
    // The rect is saved with crd="0 0 10 10" although the source gave none, while the root's id
    // and every child id keep their order.
    EXPECT_EQ(Saved(doc),
              kDeclaration +
                  "<zek id=\"d\">\r\n<g id=\"z\"/>\r\n<rect id=\"y\" crd=\"0 0 10 10\"/>\r\n<g/>\r\n"
                  "<g id=\"x\"/>\r\n</zek>\r\n");
}

TEST(Document, DuplicateStandsDirectlyAfterTheOriginal) {
    CZEKDocument doc;
    ASSERT_TRUE(doc.LoadText("<zek><g id=\"a\"><rect id=\"b\"/></g><g id=\"c\"/></zek>"));
    CZEKDocElm* a = Root(doc)->GetFirstChild();
    CZEKDocElm* copy = nullptr;
    // A copy takes the original's name plus "_1" and is placed straight after the original: c's
    // copy goes last, a's goes between a and c.
    ASSERT_TRUE(doc.DuplicateElem(Root(doc)->GetLastChild(), &copy));
    EXPECT_EQ(ChildNames(Root(doc)), "a c c_1");
    ASSERT_TRUE(doc.DuplicateElem(a, &copy));
    EXPECT_EQ(ChildNames(Root(doc)), "a a_1 c c_1");
    ExpectLinksConsistent(Root(doc));
    EXPECT_EQ(copy, a->GetNext());
    // The copied subtree is renamed too (b becomes b_1), while the original's children stay as
    // they were.
    EXPECT_EQ(ChildNames(copy), "b_1");
    EXPECT_EQ(ChildNames(a), "b");
}

TEST(Document, CreateAppendsWhileMovePutsFirst) {
    CZEKDocument doc;
    ASSERT_TRUE(
        doc.LoadText("<zek><g id=\"a\"/><g id=\"b\"/><g id=\"p\"><g id=\"c\"/><g id=\"d\"/></g></zek>"));
    CZEKDocElm* root = Root(doc);
    CZEKDocElm* a = root->GetFirstChild();
    CZEKDocElm* b = a->GetNext();
    CZEKDocElm* p = b->GetNext();
    CZEKDocElm* e = nullptr;
    // A null sibling makes CreateElem append; a given sibling puts the new element right after it,
    // as f after c shows.
    ASSERT_TRUE(doc.CreateElem(p, nullptr, ELEM_RECT, &e));
    doc.SetElemId(e, "e");
    EXPECT_EQ(ChildNames(p), "c d e");
    CZEKDocElm* f = nullptr;
    ASSERT_TRUE(doc.CreateElem(p, p->GetFirstChild(), ELEM_G, &f));
    doc.SetElemId(f, "f");
    EXPECT_EQ(ChildNames(p), "c f d e");
    // A null sibling makes MoveElem put the element first, the opposite of CreateElem; a given
    // sibling puts it after that one.
    ASSERT_TRUE(doc.MoveElem(a, p, nullptr));
    EXPECT_EQ(ChildNames(p), "a c f d e");
    ASSERT_TRUE(doc.MoveElem(b, p, p->GetLastChild()));
    EXPECT_EQ(ChildNames(p), "a c f d e b");
    EXPECT_EQ(ChildNames(root), "p");
    ExpectLinksConsistent(root);
    // The sibling may belong to a different parent than the element's old one: c leaves p and
    // stands after p under the root.
    ASSERT_TRUE(doc.MoveElem(p->GetFirstChild()->GetNext(), root, p)); // c after p
    ASSERT_TRUE(doc.DeleteElem(p->GetLastChild()));
    EXPECT_EQ(ChildNames(p), "a f d e");
    EXPECT_EQ(ChildNames(root), "p c");
    ExpectLinksConsistent(root);
}

TEST(Document, EditsThatWouldBreakTheTreeAreRefused) {
    CZEKDocument doc;
    ASSERT_TRUE(doc.LoadText("<zek><g id=\"a\"><g id=\"b\"><g id=\"c\"/></g></g><g id=\"d\"/></zek>"));
    CZEKDocElm* root = Root(doc);
    CZEKDocElm* a = root->GetFirstChild();
    CZEKDocElm* b = a->GetFirstChild();
    CZEKDocElm* c = b->GetFirstChild();
    CZEKDocElm* d = a->GetNext();
    EXPECT_FALSE(doc.MoveElem(a, c, nullptr)); // into its own subtree
    EXPECT_FALSE(doc.MoveElem(a, a, nullptr));
    EXPECT_FALSE(doc.MoveElem(d, root, d)); // after itself
    EXPECT_FALSE(doc.MoveElem(d, a, c));    // a sibling that is not a child of the new parent
    EXPECT_FALSE(doc.MoveElem(root, d, nullptr));
    EXPECT_FALSE(doc.MoveElem(d, nullptr, nullptr));
    CZEKDocElm* elm = nullptr;
    EXPECT_FALSE(doc.CreateElem(a, c, ELEM_RECT, &elm));
    EXPECT_FALSE(doc.CreateElem(a, nullptr, ELEM_ZEK, &elm)); // a second root
    EXPECT_FALSE(doc.CreateElem(a, nullptr, ELEM_PATH, &elm));
    EXPECT_FALSE(doc.CreateElem(a, nullptr, ELEM_NONE, &elm));
    // The saved text equals the loaded one, so none of the refused edits changed the tree in part.
    EXPECT_EQ(Saved(doc), kDeclaration +
                              "<zek>\r\n<g id=\"a\">\r\n<g id=\"b\">\r\n<g id=\"c\"/>\r\n</g>\r\n</g>\r\n"
                              "<g id=\"d\"/>\r\n</zek>\r\n");
    CZEKDocElm* copy = nullptr;
    // Duplicate is asked to place a's copy under c, which lies inside a's own subtree.
    EXPECT_FALSE(a->Duplicate(c, &copy)); // a copy into its own subtree
}

TEST(Document, DeleteAndReplaceTheRoot) {
    CZEKDocument doc;
    ASSERT_TRUE(doc.LoadText("<zek><g id=\"a\"><g id=\"b\"/></g><g id=\"c\"/></zek>"));
    CZEKDocElm* a = Root(doc)->GetFirstChild();
    ASSERT_TRUE(doc.DeleteElem(a));
    EXPECT_EQ(ChildNames(Root(doc)), "c");
    CZEKDocElm* zek = nullptr;
    // A copy of the root has no parent; the document holds it without putting it anywhere in the
    // tree.
    ASSERT_TRUE(doc.DuplicateElem(Root(doc), &zek)); // a detached copy of the root
    EXPECT_EQ(zek->GetParent(), nullptr);
    // SetRootElem takes only an element of the "zek" kind; a g child is refused.
    EXPECT_FALSE(doc.SetRootElem(Root(doc)->GetFirstChild())); // only a "zek" element can be the root
    ASSERT_TRUE(doc.SetRootElem(zek));
    EXPECT_EQ(Root(doc), zek);
    // Deleting the root element leaves the document with no root at all.
    ASSERT_TRUE(doc.DeleteElem(zek));
    CZEKDocElm* root = nullptr;
    EXPECT_FALSE(doc.GetRootElem(&root));
}

TEST(Document, GroupRectangleFollowsItsChildren) {
    CZEKDocument doc;
    ASSERT_TRUE(doc.LoadText("<zek><g id=\"empty\"/><g><rect crd=\"0 0 10 10\"/><rect crd=\"20 5 30 40\"/>"
                             "<text crd=\"-50 -50 0 0\"/></g></zek>"));
    CZEKDocElm* empty = Root(doc)->GetFirstChild();
    CZEKDocElm* group = empty->GetNext();
    RECT rc = {1, 2, 3, 4};
    // A group without children reports an all-zero rectangle, and setting one on it fails because
    // there is nothing to map.
    ASSERT_TRUE(doc.GetElemRect(empty, &rc));
    EXPECT_TRUE(rc.left == 0 && rc.top == 0 && rc.right == 0 && rc.bottom == 0);
    RECT to = {0, 0, 20, 20};
    EXPECT_FALSE(doc.SetElemRect(empty, &to));
    // The text child has no rectangle for its container.
    ASSERT_TRUE(doc.GetElemRect(group, &rc));
    // Worked union: (0, 0, 10, 10) and (20, 5, 30, 40) give (0, 0, 30, 40), the text child left
    // out.
    EXPECT_TRUE(rc.left == 0 && rc.top == 0 && rc.right == 30 && rc.bottom == 40);
    // Every child is mapped from the group's rectangle (0, 0, 30, 40) onto (10, 0, 40, 40): it moves by 10.
    to = RECT{10, 0, 40, 40};
    ASSERT_TRUE(doc.SetElemRect(group, &to));
    ASSERT_TRUE(doc.GetElemRect(group->GetFirstChild(), &rc));
    EXPECT_TRUE(rc.left == 10 && rc.top == 0 && rc.right == 20 && rc.bottom == 10);
}

TEST(Document, NamesAreCutToTheirBuffer) {
    const std::string longName(300, 'n');
    CZEKDocument doc;
    ASSERT_TRUE(doc.LoadText("<zek><g id=\"" + longName + "\"/></zek>"));
    CZEKDocElm* g = Root(doc)->GetFirstChild();
    // Names are cut to 255 characters on load, so 300 become 255.
    EXPECT_EQ(std::string(g->GetName()), std::string(255, 'n'));
    CZEKDocElm* copy = nullptr;
    ASSERT_TRUE(doc.DuplicateElem(g, &copy));
    // The copy's "_1" fits inside the same limit by cutting the name first: 253 n plus "_1" is 255
    // again.
    EXPECT_EQ(std::string(copy->GetName()), std::string(253, 'n') + "_1");
    // A two-byte character cut by the limit is dropped whole.
    const std::string wide = std::string(254, 'w') + "\xd6\xd0";
    ASSERT_TRUE(doc.SetElemId(g, wide.c_str()));
    EXPECT_EQ(std::string(g->GetName()), std::string(254, 'w'));
}

TEST(Document, FailedSaveLeavesTheOldFile) {
    TempDir dir;
    const std::string path = dir.File("keep.zek");
    WriteBytes(path, "old drawing");
    CZEKDocument doc;
    // Without a root nothing is written, and the file already there stays as it was.
    EXPECT_FALSE(doc.SaveFile(path.c_str())); // no root: nothing to save
    EXPECT_EQ(ReadBytes(path), "old drawing");
    ASSERT_TRUE(doc.LoadDefault());
    // A folder that does not exist and a null path both fail.
    EXPECT_FALSE(doc.SaveFile(dir.File("no/such/folder/x.zek").c_str()));
    EXPECT_FALSE(doc.SaveFile(nullptr));
    ASSERT_TRUE(doc.SaveFile(path.c_str()));
    // The written file ends in one zero byte after the text, which SaveText does not add.
    EXPECT_EQ(ReadBytes(path), kDeclaration + "<zek/>\r\n" + std::string(1, '\0'));
    // Only the target file is left in the folder, so a successful save leaves no other file
    // behind.
    EXPECT_EQ(dir.Entries(), 1u);
}

} // namespace
