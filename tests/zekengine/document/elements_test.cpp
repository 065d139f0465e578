// Element attributes as the files hold them, the records they exchange, and how their geometry follows a
// new rectangle.
#include "document/docshapes.h"
#include "document/document.h"
#include "document/records.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A drawing holding one element; the first child of its root.
struct OneElement {
    // Wraps the element in a <zek> root so it loads as the root's first child. The checks use
    // EXPECT, so a failed load is reported with the element text and the test keeps running.
    explicit OneElement(const std::string& elementText) {
        EXPECT_TRUE(doc.LoadText("<zek>" + elementText + "</zek>")) << elementText;
        CZEKDocElm* root = nullptr;
        EXPECT_TRUE(doc.GetRootElem(&root));
        // elm points into doc's tree, so it is usable only while this object, which owns doc, is
        // alive.
        elm = root->GetFirstChild();
    }
    // The element's line as the document saves it.
    std::string Saved() {
        // The search expects the saved text to put the root's opening tag on its own line, with
        // CRLF before and after it, and the element on the next line. The 9 skips the matched
        // "\r\n<zek>\r\n" itself, so for "...\r\n<zek>\r\n<rect crd=\"0 0 10 10\"/>\r\n</zek>" the
        // result is the rect tag alone.
        std::string text;
        EXPECT_TRUE(doc.SaveText(text));
        const size_t start = text.find("\r\n<zek>\r\n") + 9;
        return text.substr(start, text.find("\r\n", start) - start);
    }
    template <typename Record>
    Record Get() {
        Record r;
        // Filling the record with 0xAB first makes any byte the document leaves unwritten show up
        // in byte-image comparisons, instead of passing as zero.
        std::memset(&r, 0xAB, sizeof r);
        EXPECT_TRUE(doc.GetElemAttr(elm, &r));
        return r;
    }
    RECT Rect() {
        // The -1 fill remains wherever GetElemRect writes nothing; its return value is ignored, so
        // callers see only the rectangle.
        RECT rc = {-1, -1, -1, -1};
        doc.GetElemRect(elm, &rc);
        return rc;
    }

    CZEKDocument doc;
    CZEKDocElm* elm = nullptr;
};

// Copies n raw bytes into a string so gtest can compare and print records byte for byte.
std::string Bytes(const void* p, size_t n) {
    return std::string(static_cast<const char*>(p), n);
}

std::string Words(std::initializer_list<uint32_t> words) {
    // Packs each word low byte first: Words({28, 0x100}) gives 1C 00 00 00 00 01 00 00, the layout
    // the byte-image tests expect of records.
    std::string bytes;
    for (uint32_t w : words) {
        for (int i = 0; i < 4; ++i) {
            bytes.push_back(static_cast<char>((w >> (8 * i)) & 0xFF));
        }
    }
    return bytes;
}

bool SameRect(const RECT& a, const RECT& b) {
    // RECT has no equality operator, so the four fields are compared one by one.
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Resaving an element: what each attribute text loads as, shown by what is written back.
TEST(ElementFiles, AttributesReadAndWritten) {
    // Each case pairs an element as loaded with the single line the document writes back. The
    // output follows the writer's attribute order and defaults, such as crd "0 0 10 10" for a
    // shape without one, not the input's order.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        // Root and status.
        {"<status stx=\"-4\"/>", "<status/>"},
        {"<status stx=\"7x\"/>", "<status stx=\"7\"/>"},
        // Draw region: hexadecimal only with "0x", crd only with four numbers.
        {"<drawrgn crd=\"1 2 3\"/>", "<drawrgn crd=\"0 0 10 10\"/>"},
        {"<drawrgn style=\"0X5\" flag=\"5\"/>", "<drawrgn crd=\"0 0 10 10\"/>"},
        {"<drawrgn style=\"0x1F\" crd=\"-1 -2 3 4 5\" flag=\"0xAb\"/>",
         "<drawrgn style=\"0x1f\" crd=\"-1 -2 3 4\" flag=\"0xab\"/>"},
        // Shape attributes and colour texts.
        {"<rect/>", "<rect crd=\"0 0 10 10\"/>"},
        {"<rect fg=\"0xff glt\"/>", "<rect fg=\"0xff glt\" crd=\"0 0 10 10\"/>"},
        {"<rect fg=\"0xffglt\"/>", "<rect fg=\"0xff glt\" crd=\"0 0 10 10\"/>"},
        {"<rect clr=\"0x80ff0000\"/>", "<rect clr=\"0xff0000 glt\" crd=\"0 0 10 10\"/>"},
        {"<rect fg=\"255\"/>", "<rect crd=\"0 0 10 10\"/>"},
        {"<rect fg=\"0xff GLT\"/>", "<rect fg=\"0xff\" crd=\"0 0 10 10\"/>"},
        {"<rect fg=\"0x80ffffff\" bg=\"0x0 glt\"/>",
         "<rect fg=\"0xffffff glt\" bg=\"0x0 glt\" crd=\"0 0 10 10\"/>"},
        {"<rect fg=\"0xff gltx\"/>", "<rect fg=\"0xff\" crd=\"0 0 10 10\"/>"},
        {"<rect style=\"1\"/>", "<rect crd=\"0 0 10 10\"/>"},
        {"<rect style=\"0x3\"/>", "<rect style=\"0x3\" crd=\"0 0 10 10\"/>"},
        {"<rect dr=\"45\"/>", "<rect dr=\"45\" crd=\"0 0 10 10\"/>"},
        {"<rect dr=\"x\" lnwid=\"x\"/>", "<rect lnwid=\"0\" crd=\"0 0 10 10\"/>"},
        {"<rect lnwid=\" +7z\" lnstyle=\"99999999999\"/>",
         "<rect lnstyle=\"2147483647\" lnwid=\"7\" crd=\"0 0 10 10\"/>"},
        // Geometry by kind.
        {"<line crd=\"1 2 3\"/>", "<line crd=\"0 0 10 10\"/>"},
        {"<line crd=\"10-20 30\t40 trailing\"/>", "<line crd=\"10 -20 30 40\"/>"},
        {"<circle crd=\"4 4 -1\"/>", "<circle crd=\"4 4 4294967295\"/>"},
        {"<rndrect/>", "<rndrect crd=\"0 0 10 10 3 3\"/>"},
        {"<chord/>", "<chord crd=\"0 0 10 10 0 5 5 0\"/>"},
        {"<ellipse crd=\"1 2 3 4 5 6 7 8\"/>", "<ellipse crd=\"1 2 3 4\"/>"},
        {"<polygon crd=\"0 0 10 0 10 10 0 10\"/>", "<polygon crd=\"0 0 10 0 10 10 0 10\"/>"},
        {"<polygon crd=\"5 5\"/>", "<polygon crd=\"0 0 10 10\"/>"},
        {"<polygon crd=\"1 2 3\"/>", "<polygon crd=\"0 0 10 10\"/>"},
        {"<polygon crd=\"0\t0\t10\t10\"/>", "<polygon crd=\"0 0 10 10\"/>"},
        {"<polygon crd=\"1 1\t20 20\"/>", "<polygon crd=\"0 0 10 10\"/>"}, // one point read: refused
        {"<polyline crd=\"1\t2\t3\t4 5 6\"/>", "<polyline crd=\"0 0 10 10\"/>"},
        {"<polyline crd=\"10-20 30 40 50\"/>", "<polyline crd=\"10 -20 40 50\"/>"},
        {"<polyline crd=\"0 0 5-6\"/>", "<polyline crd=\"0 0 5 -6\"/>"},
        // Scale.
        {"<scale sctype=\"round\"/>", "<scale sctype=\"round\" crd=\"5 5 5 3 2\"/>"},
        {"<scale sctype=\"Arc\" crd=\"1 2 3\"/>", "<scale sctype=\"Arc\" crd=\"5 5 5 3 2 0 90\"/>"},
        {"<scale sctype=\"arc\"/>", "<scale sctype=\"vrtleft\" crd=\"0 0 10 10\"/>"},
        {"<scale sctype=\"vrtright\" style=\"0x1\"/>", "<scale crd=\"0 0 10 10\"/>"},
        {"<scale style=\"0x3\" max=\"0\" min=\"-2\" scid=\"-1\"/>",
         "<scale scid=\"4294967295\" style=\"0x3\" max=\"0\" min=\"-2\" crd=\"0 0 10 10\"/>"},
        {"<scale max=\"x\" hidesc=\" 2\"/>", "<scale hidesc=\"2\" crd=\"0 0 10 10\"/>"},
        // Meter.
        {"<meter usc=\"5\"/>", "<meter mtype=\"vert\" imin=\"1\" imax=\"100\" crd=\"0 0 10 10\"/>"},
        {"<meter usc=\"0\"/>", "<meter usc=\"0\" mtype=\"vert\" imin=\"1\" imax=\"100\" crd=\"0 0 10 10\"/>"},
        {"<meter mtype=\"Arc\" crd=\"1 2 3 4 5 6 7\"/>",
         "<meter mtype=\"Arc\" imin=\"1\" imax=\"100\" crd=\"1 2 3 4 5 6 7 0 360\"/>"},
        {"<meter mtype=\"pie\" crd=\"1 2 3 4 5 6 7 8\"/>",
         "<meter mtype=\"pie\" imin=\"1\" imax=\"100\" crd=\"1 2 3 4 5 6 7 8 360\"/>"},
        {"<meter mtype=\"round\" crd=\"1 2 3 4 5 6\"/>",
         "<meter mtype=\"round\" imin=\"1\" imax=\"100\" crd=\"0 0 10 10 0 0 0\"/>"},
        {"<meter mtype=\"clock\" crd=\"1 2 -3 4 5 6 7 8 9\"/>",
         "<meter mtype=\"clock\" imin=\"1\" imax=\"100\" crd=\"1 2 4294967293 4 5 6 7\"/>"},
        {"<meter mtype=\"arc\"/>", "<meter mtype=\"vert\" imin=\"1\" imax=\"100\" crd=\"0 0 10 10\"/>"},
        {"<meter mtype=\"gauge\" flag=\"16777216\"/>",
         "<meter mtype=\"vert\" imin=\"1\" imax=\"100\" crd=\"0 0 10 10\"/>"},
        {"<meter flag=\"0x1000000\" mtid=\"9\" upin=\"-1\"/>",
         "<meter mtid=\"9\" upin=\"-1\" mtype=\"vert\" imin=\"1\" imax=\"100\" crd=\"0 0 10 10\" "
         "flag=\"0x1000000\"/>"},
        // Out-of-range bounds are kept as they are, so that the saved drawing reads back as itself.
        {"<meter imin=\"0\" imax=\"-5\"/>",
         "<meter mtype=\"vert\" imin=\"0\" imax=\"-5\" crd=\"0 0 10 10\"/>"},
    };
    for (const auto& c : cases) {
        // A fresh document per case keeps each case's state out of the next.
        OneElement e(c.in);
        EXPECT_EQ(e.Saved(), c.out) << c.in;
    }
}

TEST(ElementFiles, SeventeenPointsLoadAsTheFirstSixteen) {
    std::string crd;
    std::string expected;
    // Builds the points (i, -i) for i = 0..16; for i = 2 it appends " 2 -2". Only the first
    // sixteen points go into the expected text.
    for (int i = 0; i < 17; ++i) {
        crd += (i ? " " : "") + std::to_string(i) + " " + std::to_string(-i);
        if (i < 16) {
            expected += (i ? " " : "") + std::to_string(i) + " " + std::to_string(-i);
        }
    }
    OneElement e("<polygon crd=\"" + crd + "\"/>");
    EXPECT_EQ(e.Saved(), "<polygon crd=\"" + expected + "\"/>");
    // The first geometry word of a polygon record holds its point count, here capped at 16.
    EXPECT_EQ(e.Get<ShapeAttr>().geometry[0], 16);
}

TEST(ElementFiles, TextIsTheNodeTextCutTo255Bytes) {
    OneElement e("<text>" + std::string(300, 't') + "</text>");
    const ShapeAttr r = e.Get<ShapeAttr>();
    // The record's text field holds 255 bytes and a NUL, at offsets 164 to 419 as the byte image
    // below places it.
    EXPECT_EQ(std::string(r.text), std::string(255, 't'));
    EXPECT_EQ(e.Saved(), "<text crd=\"0 0 10 10\">" + std::string(255, 't') + "</text>");
}

TEST(ElementRecords, ByteImages) {
    // The first word of every record is its byte size: 28 is seven words, followed here by style,
    // the four crd numbers and flag.
    OneElement rgn("<drawrgn style=\"0x5\" crd=\"1 2 3 4\" flag=\"0x100\"/>");
    const DrawRgnAttr d = rgn.Get<DrawRgnAttr>();
    EXPECT_EQ(Bytes(&d, sizeof d), Words({28, 5, 1, 2, 3, 4, 0x100}));

    OneElement scale(
        "<scale scid=\"7\" hidesc=\"1\" sctype=\"Arc\" style=\"0x2\" max=\"9\" min=\"3\" pin=\"1\" "
        "crd=\"1 2 3 4 5 6 7\"/>");
    const ScaleAttr s = scale.Get<ScaleAttr>();
    // Sixty bytes are fifteen words: size, scid, hidesc, the sctype "Arc" stored as 5, style, max,
    // min, pin and the seven crd numbers.
    EXPECT_EQ(Bytes(&s, sizeof s), Words({60, 7, 1, 5, 2, 9, 3, 1, 1, 2, 3, 4, 5, 6, 7}));

    OneElement meter("<meter mtid=\"4\" usc=\"0\" upin=\"1\" mtype=\"pie\" imin=\"2\" imax=\"8\" "
                     "crd=\"1 2 3 4 5 6 7 8 9\" flag=\"0x10\"/>");
    const MeterAttr m = meter.Get<MeterAttr>();
    // Sixty-eight bytes are seventeen words: size, mtid, usc and upin, "pie" stored as 6, the
    // bounds as 8 then 2, the nine crd numbers, and flag last.
    EXPECT_EQ(Bytes(&m, sizeof m), Words({68, 4, 0, 1, 6, 8, 2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0x10}));

    OneElement status("<status stx=\"3\"/>");
    const StatusAttr st = status.Get<StatusAttr>();
    // Only the first word of these records is compared.
    EXPECT_EQ(Bytes(&st, 4), Words({3}));

    OneElement group("<g/>");
    const ContainerAttr ct = group.Get<ContainerAttr>();
    EXPECT_EQ(Bytes(&ct, 4), Words({0}));

    OneElement text(
        "<text style=\"0x1\" dr=\"11\" fg=\"0x1 glt\" bg=\"0x2\" clr=\"0x3\" lnstyle=\"4\" lnwid=\"5\" "
        "crd=\"6 7 8 9\" flag=\"0x80\">abc</text>");
    const ShapeAttr t = text.Get<ShapeAttr>();
    // "glt" sets the colour's top bit, so fg "0x1 glt" is stored as 0x80000001 while bg and clr
    // stay plain. For text, the four crd numbers follow lnwid directly.
    std::string expected = Words({424, 1, 11, 0x80000001u, 2, 3, 4, 5, 6, 7, 8, 9});
    expected +=
        std::string(164 - expected.size(), '\0') + "abc" + std::string(420 - 167, '\0') + Words({0x80});
    EXPECT_EQ(Bytes(&t, sizeof t), expected);
}

TEST(ElementRecords, RootRecordChecks) {
    CZEKDocument doc;
    ASSERT_TRUE(doc.LoadDefault());
    CZEKDocElm* root = nullptr;
    ASSERT_TRUE(doc.GetRootElem(&root));
    // Record words: size 24, 0x10000, type, two words that read back as the reference size, and
    // lst_rotate.
    RootAttr r = {24, 0x10000, 3, 70, 80, 0};
    EXPECT_FALSE(doc.SetElemAttr(root, &r)); // type 3
    r.type = 2;
    r.size = 20;
    // Size 20 is refused even with an accepted type.
    EXPECT_FALSE(doc.SetElemAttr(root, &r));
    LONG cx = 0, cy = 0;
    ASSERT_TRUE(doc.GetRefSize(&cx, &cy));
    // Width 50 is the default document's, so neither refused record changed the reference size.
    EXPECT_EQ(cx, 50);
    r.size = 24;
    r.version = 7; // not checked
    r.lst_rotate = 450;
    ASSERT_TRUE(doc.SetElemAttr(root, &r));
    ASSERT_TRUE(doc.SetRefSize(120, 90));
    RootAttr back;
    ASSERT_TRUE(doc.GetElemAttr(root, &back));
    // The second word reads back as 0x10000, not the 7 given. SetRefSize, called after the record,
    // replaces its 70 and 80 with 120 and 90.
    EXPECT_EQ(Bytes(&back, sizeof back), Words({24, 0x10000, 2, 120, 90, 450}));
    EXPECT_FALSE(doc.SetElemAttr(root, nullptr));
    EXPECT_FALSE(doc.GetElemAttr(root, nullptr));
}

TEST(ElementRecords, SimpleRecordsStoreWhatTheyCheck) {
    OneElement status("<status stx=\"3\"/>");
    const StatusAttr negative = {-4};
    ASSERT_TRUE(status.doc.SetElemAttr(status.elm, &negative));
    // A negative stx is stored as 0, just as a file's "-4" is dropped on load.
    EXPECT_EQ(status.Get<StatusAttr>().stx, 0);

    OneElement frame("<frame/>");
    const uint32_t any = 0xDEADBEEF;
    EXPECT_TRUE(frame.doc.SetElemAttr(frame.elm, &any));
    // A container record is accepted whatever its word holds, and the word reads back as 0.
    EXPECT_EQ(frame.Get<ContainerAttr>().reserved, 0u);

    OneElement rgn("<drawrgn style=\"0x5\" crd=\"1 2 3 4\"/>");
    // A style of -1 is refused even at the right size, and size 24 is refused even with style 3.
    // After both refusals the element still saves as it was loaded.
    DrawRgnAttr d = {28, -1, 9, 9, 9, 9, 1};
    EXPECT_FALSE(rgn.doc.SetElemAttr(rgn.elm, &d));
    d.size = 24;
    d.style = 3;
    EXPECT_FALSE(rgn.doc.SetElemAttr(rgn.elm, &d));
    EXPECT_EQ(rgn.Saved(), "<drawrgn style=\"0x5\" crd=\"1 2 3 4\"/>");
    d.size = 28;
    ASSERT_TRUE(rgn.doc.SetElemAttr(rgn.elm, &d));
    EXPECT_EQ(rgn.Saved(), "<drawrgn style=\"0x3\" crd=\"9 9 9 9\" flag=\"0x1\"/>");
}

TEST(ElementRecords, ShapeRecordChecks) {
    OneElement rect("<rect dr=\"3\"/>");
    ShapeAttr r = rect.Get<ShapeAttr>();
    r.dr = 99;
    // A record one byte too short or too long is refused and leaves dr at 3.
    for (uint32_t size : {423u, 425u}) {
        r.size = size;
        EXPECT_FALSE(rect.doc.SetElemAttr(rect.elm, &r));
        EXPECT_EQ(rect.Get<ShapeAttr>().dr, 3);
    }
    r.size = 424;
    ASSERT_TRUE(rect.doc.SetElemAttr(rect.elm, &r));
    EXPECT_EQ(rect.Get<ShapeAttr>().dr, 99);

    // A record text without NUL is cut to 255 bytes.
    std::memset(r.text, 'x', sizeof r.text);
    ASSERT_TRUE(rect.doc.SetElemAttr(rect.elm, &r));
    EXPECT_EQ(std::string(rect.Get<ShapeAttr>().text), std::string(255, 'x'));

    // A polygon refuses a point count outside 2..16 after taking the seven fields before the geometry.
    for (int32_t count : {0, 1, 17, 100, -1}) {
        // Each count starts from a fresh polygon, whose default crd holds two points.
        OneElement poly("<polygon fg=\"0x1\" flag=\"0x1\">old</polygon>");
        ShapeAttr p = poly.Get<ShapeAttr>();
        p.fg = 0x2;
        p.geometry[0] = count;
        std::strcpy(p.text, "new");
        p.flag = 0x80;
        EXPECT_FALSE(poly.doc.SetElemAttr(poly.elm, &p)) << count;
        const ShapeAttr back = poly.Get<ShapeAttr>();
        // fg, which comes before the geometry, is stored. The geometry, text and flag after it
        // keep their old values.
        EXPECT_EQ(back.fg, 0x2u);
        EXPECT_EQ(back.geometry[0], 2);
        EXPECT_STREQ(back.text, "old");
        EXPECT_EQ(back.flag, 0x1u);
    }
}

TEST(ElementRecords, ScaleRecordChecksInOrder) {
    OneElement scale("<scale sctype=\"Arc\" crd=\"1 2 3 4 5 6 7\"/>");
    ScaleAttr s = scale.Get<ScaleAttr>();
    s.scid = 9;
    s.hidesc = 1;
    s.sctype = 6;
    // sctype 6 is refused, but scid and hidesc, which come before it, are already stored.
    EXPECT_FALSE(scale.doc.SetElemAttr(scale.elm, &s));
    ScaleAttr back = scale.Get<ScaleAttr>();
    EXPECT_EQ(back.sctype, 5);
    EXPECT_EQ(back.scid, 9u); // taken before the failed check
    EXPECT_EQ(back.hidesc, 1);
    // Each pass starts from the current record and clears only max or only min; either alone is
    // refused.
    for (auto bad : {&ScaleAttr::max, &ScaleAttr::min}) {
        ScaleAttr b = scale.Get<ScaleAttr>();
        // Pointer-to-member access: b.*bad names the max or the min field of b.
        b.*bad = 0;
        EXPECT_FALSE(scale.doc.SetElemAttr(scale.elm, &b));
    }
    s = scale.Get<ScaleAttr>();
    // A style with only the top bit set is refused.
    s.style = 0x80000000u;
    EXPECT_FALSE(scale.doc.SetElemAttr(scale.elm, &s));
    // A change to a ruler takes four crd words and keeps the others.
    s = scale.Get<ScaleAttr>();
    s.sctype = 0;
    const int32_t crd[7] = {10, 20, 30, 40, 50, 60, 70};
    std::memcpy(s.crd, crd, sizeof crd);
    ASSERT_TRUE(scale.doc.SetElemAttr(scale.elm, &s));
    back = scale.Get<ScaleAttr>();
    // The ruler takes 10 20 30 40; words five to seven keep the 5 6 7 loaded with the Arc crd.
    const int32_t expected[7] = {10, 20, 30, 40, 5, 6, 7};
    EXPECT_EQ(std::memcmp(back.crd, expected, sizeof expected), 0);
}

TEST(ElementRecords, MeterRecordChecks) {
    OneElement meter("<meter imin=\"2\" imax=\"8\"/>");
    MeterAttr m = meter.Get<MeterAttr>();
    // Refused: imin above imax, imin 0, imax 0, and size 67. Accepted: size 72 with equal bounds,
    // so a larger declared size passes and equal bounds are allowed.
    const struct {
        uint32_t size;
        int32_t imin, imax;
        bool ok;
    } cases[] = {
        {68, 5, 4, false}, {68, 0, 4, false}, {68, 1, 0, false}, {67, 1, 4, false}, {72, 3, 3, true}};
    for (const auto& c : cases) {
        m.size = c.size;
        m.imin = c.imin;
        m.imax = c.imax;
        // The buffer is at least 68 bytes and as long as the declared size, so the document can
        // read the whole declared record.
        std::vector<unsigned char> buffer(c.size > 68 ? c.size : 68);
        std::memcpy(buffer.data(), &m, sizeof m);
        EXPECT_EQ(meter.doc.SetElemAttr(meter.elm, buffer.data()) != 0, c.ok) << c.imin << " " << c.imax;
    }
    // Only the last case is accepted, so imin reads back as 3.
    EXPECT_EQ(meter.Get<MeterAttr>().imin, 3);
}

TEST(ElementRecords, DuplicatesCopyTheirFields) {
    const char* elements[] = {
        "<drawrgn style=\"0x5\" crd=\"1 2 3 4\" flag=\"0x100\"/>",
        "<status stx=\"4\"/>",
        "<polygon style=\"0x1\" dr=\"12\" fg=\"0x1\" bg=\"0x2\" clr=\"0x3 glt\" lnstyle=\"1\" lnwid=\"2\" "
        "crd=\"1 2 3 4 5 6\" flag=\"0x1\">t</polygon>",
        "<meter mtid=\"3\" usc=\"0\" upin=\"1\" mtype=\"sector\" imin=\"2\" imax=\"5\" crd=\"1 2 3 4 5 6 "
        "7\"/>",
    };
    for (const char* text : elements) {
        OneElement e(text);
        CZEKDocElm* copy = nullptr;
        ASSERT_TRUE(e.doc.DuplicateElem(e.elm, &copy));
        // kMaxAttrSize buffers can hold any record; only the first size bytes, as GetElemAttrSize
        // reports, are compared.
        unsigned char a[kMaxAttrSize], b[kMaxAttrSize];
        DWORD size = 0;
        ASSERT_TRUE(e.doc.GetElemAttrSize(e.elm, &size));
        ASSERT_TRUE(e.doc.GetElemAttr(e.elm, a));
        ASSERT_TRUE(e.doc.GetElemAttr(copy, b));
        EXPECT_EQ(Bytes(a, size), Bytes(b, size)) << text;
    }
    // The scale id is not copied.
    OneElement scale("<scale scid=\"7\" max=\"9\"/>");
    CZEKDocElm* copy = nullptr;
    ASSERT_TRUE(scale.doc.DuplicateElem(scale.elm, &copy));
    ScaleAttr s;
    ASSERT_TRUE(scale.doc.GetElemAttr(copy, &s));
    // The copy's scid reads 0, while max is copied with the other fields.
    EXPECT_EQ(s.scid, 0u);
    EXPECT_EQ(s.max, 9);
}

// Fitting an element into a new rectangle (SetRect), and its rectangle afterwards.
TEST(ElementGeometry, SetRectByKind) {
    // Each case fits a fresh element into to and compares the saved line. A circle fitted to
    // {10,10,20,20} centres at (15,15) with radius 5, half the smaller side; the zero-width
    // {10,10,10,20} gives radius 0.
    const struct {
        const char* element;
        RECT to;
        const char* saved;
    } cases[] = {
        {"<rect/>", {100, 50, 120, 60}, "<rect crd=\"120 50 130 60\"/>"},
        {"<rect/>", {100, 50, 105, 60}, "<rect crd=\"98 50 108 60\"/>"},
        {"<rect/>", {0, 0, 0, 10}, "<rect crd=\"0 0 0 10\"/>"},
        {"<rect/>", {30, 40, 10, 20}, "<rect crd=\"30 40 40 50\"/>"},
        {"<line crd=\"10 20 0 5\"/>", {0, 0, 10, 15}, "<line crd=\"10 15 0 0\"/>"},
        {"<arc crd=\"0 0 10 10 10 5 5 10\"/>", {20, 30, 30, 40}, "<arc crd=\"20 30 30 40 30 35 25 40\"/>"},
        {"<pie/>", {0, 0, 10, 0}, "<pie crd=\"0 0 10 0 0 5 5 5\"/>"},
        {"<circle/>", {10, 10, 20, 20}, "<circle crd=\"15 15 5\"/>"},
        {"<circle/>", {10, 10, 10, 20}, "<circle crd=\"10 15 0\"/>"},
        {"<rndrect/>", {0, 0, 20, 10}, "<rndrect crd=\"20 0 30 10 23 3\"/>"},
        {"<rndrect/>", {0, 0, 10, 0}, "<rndrect crd=\"0 0 10 0 3 0\"/>"},
        {"<polyline crd=\"0 0 10 5 20 0\"/>", {5, 5, 25, 10}, "<polyline crd=\"5 5 15 10 25 5\"/>"},
        {"<scale sctype=\"round\"/>", {0, 0, 20, 20}, "<scale sctype=\"round\" crd=\"25 25 25 23 22\"/>"},
        {"<scale sctype=\"round\"/>", {0, 0, 0, 20}, "<scale sctype=\"round\" crd=\"5 25 0 0 0\"/>"},
        {"<scale sctype=\"Arc\"/>", {10, 0, 20, 10}, "<scale sctype=\"Arc\" crd=\"15 5 5 3 2 0 90\"/>"},
        {"<scale/>", {10, 10, 30, 20}, "<scale crd=\"30 10 40 20\"/>"},
        {"<meter/>", {0, 0, 20, 20}, "<meter mtype=\"vert\" imin=\"1\" imax=\"100\" crd=\"20 20 0 0\"/>"},
        {"<meter/>", {0, 0, 30, 30}, "<meter mtype=\"vert\" imin=\"1\" imax=\"100\" crd=\"60 60 -90 -90\"/>"},
        {"<drawrgn crd=\"10 10 20 20\"/>", {10, 10, 30, 20}, "<drawrgn crd=\"30 10 40 20\"/>"},
    };
    // Line "10 20 0 5" fitted to {0,0,10,15}: the first point, at the old right-bottom corner,
    // goes to (10,15) and the second to (0,0). The arc keeps its size and moves by (20,30), 10 5
    // becoming 30 35. The polyline moves by (5,5).
    for (const auto& c : cases) {
        OneElement e(c.element);
        RECT to = c.to;
        EXPECT_TRUE(e.doc.SetElemRect(e.elm, &to)) << c.element;
        // SetElemRect writes the ordered rectangle back into the caller's RECT, as the reversed
        // {30,40,10,20} case shows.
        EXPECT_LE(to.left, to.right); // put in order in the caller's storage
        EXPECT_LE(to.top, to.bottom);
        EXPECT_EQ(e.Saved(), c.saved) << c.element;
    }
}

TEST(ElementGeometry, MapRectOfMetersAndDrawRegions) {
    OneElement rgn("<drawrgn crd=\"10 10 20 20\"/>");
    // Maps from a 100 by 100 rectangle into one 200 wide. The zero-width source used next
    // collapses the region's width to zero, from 210 to 210.
    const RECT from = {0, 0, 100, 100}, to = {0, 0, 200, 100};
    ASSERT_TRUE(rgn.doc.MapElemRect(rgn.elm, &from, &to));
    EXPECT_EQ(rgn.Saved(), "<drawrgn crd=\"210 10 220 20\"/>");
    const RECT flat = {0, 0, 0, 100};
    ASSERT_TRUE(rgn.doc.MapElemRect(rgn.elm, &flat, &to));
    EXPECT_EQ(rgn.Saved(), "<drawrgn crd=\"210 10 210 20\"/>");

    // A round meter: centre and clip rectangle follow the growth, the radius the larger side's growth.
    OneElement round("<meter mtype=\"round\" crd=\"5 5 5 0 0 10 10\"/>");
    const RECT small = {0, 0, 10, 10}, big = {0, 0, 20, 20};
    ASSERT_TRUE(round.doc.MapElemRect(round.elm, &small, &big));
    EXPECT_EQ(round.Saved(), "<meter mtype=\"round\" imin=\"1\" imax=\"100\" crd=\"25 25 25 10 10 10 10\"/>");
}

TEST(ElementGeometry, BoundingRectangles) {
    // The line's reversed ends come back ordered: x from 0 to 10, y from 5 to 20.
    EXPECT_TRUE(SameRect(OneElement("<line crd=\"10 20 0 5\"/>").Rect(), RECT{0, 5, 10, 20}));
    EXPECT_TRUE(SameRect(OneElement("<drawrgn crd=\"30 0 10 5\"/>").Rect(), RECT{10, 0, 30, 5}));
    // A circle's crd is centre and radius: 5±2 and 6±2.
    EXPECT_TRUE(SameRect(OneElement("<circle crd=\"5 6 2\"/>").Rect(), RECT{3, 4, 7, 8}));
    // A polygon's rectangle spans its points (3,9), (-1,4) and (7,2): x from -1 to 7, y from 2 to
    // 9.
    EXPECT_TRUE(SameRect(OneElement("<polygon crd=\"3 9 -1 4 7 2\"/>").Rect(), RECT{-1, 2, 7, 9}));
    // A circle-family crd needs all seven numbers: with three the meter keeps (0, 0) and radius 10.
    EXPECT_TRUE(
        SameRect(OneElement("<meter mtype=\"round\" crd=\"50 50 20\"/>").Rect(), RECT{-10, -10, 10, 10}));
    // With all seven numbers read, the rectangle is the centre 50 ± the radius 20.
    EXPECT_TRUE(SameRect(OneElement("<meter mtype=\"round\" crd=\"50 50 20 0 0 0 0\"/>").Rect(),
                         RECT{30, 30, 70, 70}));
    // The scale's own rectangle, centre 10 and radius 4, runs from 6 to 14. The first rect extends
    // it to 0..14, and the rect after the text is left out.
    EXPECT_TRUE(SameRect(OneElement("<scale sctype=\"round\" crd=\"10 10 4 3 2\"><rect crd=\"0 0 1 1\"/>"
                                    "<text/><rect crd=\"40 40 50 50\"/></scale>")
                             .Rect(),
                         RECT{0, 0, 14, 14})); // the children's union stops at the text

    // A text element reports no rectangle but fills it in; fitting it changes nothing.
    OneElement text("<text crd=\"30 40 10 20\"/>");
    RECT rc = {};
    // GetElemRect returns false for text yet still writes the ordered rectangle.
    EXPECT_FALSE(text.doc.GetElemRect(text.elm, &rc));
    EXPECT_TRUE(SameRect(rc, RECT{10, 20, 30, 40}));
    RECT to = {30, 40, 10, 20};
    // SetElemRect also fails for text; it leaves to unordered and the crd as loaded.
    EXPECT_FALSE(text.doc.SetElemRect(text.elm, &to));
    EXPECT_TRUE(SameRect(to, RECT{30, 40, 10, 20}));
    EXPECT_EQ(text.Saved(), "<text crd=\"30 40 10 20\"/>");
}

TEST(ElementGeometry, HugeCoordinatesStayDefined) {
    // No result is checked here. These extreme coordinates only have to run through SetElemRect,
    // MapElemRect and GetElemRect, each on a fresh element.
    for (const char* element :
         {"<rect crd=\"-2147483648 -2147483648 2147483647 2147483647\"/>",
          "<circle crd=\"2147483647 -2147483648 4294967295\"/>",
          "<rndrect crd=\"-2147483648 0 2147483647 1 2147483647 2147483647\"/>",
          "<scale sctype=\"round\" crd=\"2147483647 2147483647 2147483647 1 1\"/>",
          "<meter mtype=\"pie\" crd=\"-2147483648 5 4294967295 -2147483648 0 2147483647 9\"/>",
          "<polygon crd=\"-2147483648 -2147483648 2147483647 2147483647\"/>"}) {
        OneElement e(element);
        // -2147483647 - 1 produces the int minimum, because the literal 2147483648 does not fit in
        // int.
        RECT to = {-2147483647 - 1, -2147483647 - 1, 2147483647, 2147483647};
        e.doc.SetElemRect(e.elm, &to);
        // A reversed source rectangle: left at the int maximum, right at the int minimum, height
        // 1.
        const RECT from = {2147483647, 0, -2147483647 - 1, 1};
        e.doc.MapElemRect(e.elm, &from, &to);
        e.Rect();
    }
}

} // namespace
