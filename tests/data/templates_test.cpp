// Checks the build tree's share/mavo2qx from outside: every data file is copied, and every project template
// variant holds what the conversion opens, sets and reads in a new project.
#include "mavo2qx/parts/imaging/picture_scrambler.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <png.h>
#include <pugixml.hpp>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Data files are compared between the source tree's data folder and the build tree's share folder.
// Both roots are fixed at compile time by the MAVO_SOURCE_DIR and MAVO_BINARY_DIR macros.
const fs::path kSourceData = fs::path(MAVO_SOURCE_DIR) / "data";
const fs::path kShare = fs::path(MAVO_BINARY_DIR) / "share" / "mavo2qx";

// Reads the whole file as raw bytes. A file that cannot be opened yields an empty vector, so the
// comparisons and size checks that use it fail instead of throwing.
std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Little-endian 32-bit read: bytes 01 00 00 00 give 1. The top byte is widened to uint32 before
// its shift, so a byte of 0x80 or more is not shifted into the sign bit of an int. The caller must
// keep at + 3 inside the vector, because nothing checks the bounds.
std::int32_t Int32At(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 |
                                     std::uint32_t(b[at + 3]) << 24);
}

// Decodes up to `units` little-endian UTF-16 code units starting at byte `at` and stops at the
// first zero unit. A fixed 32-unit name field therefore yields only the text before its
// terminator: bytes 41 00 42 00 00 00 give u"AB".
std::u16string Utf16At(const std::vector<std::uint8_t>& b, std::size_t at, std::size_t units) {
    std::u16string s;
    for (std::size_t i = 0; i < units; ++i) {
        const char16_t c = static_cast<char16_t>(b[at + 2 * i] | b[at + 2 * i + 1] << 8);
        if (c == 0) {
            break;
        }
        s.push_back(c);
    }
    return s;
}

struct Size {
    int width, height;
    // Sizes are ordered by width, then height, so they can serve as std::set keys. Two sizes are
    // equal only when both dimensions match.
    bool operator<(const Size& o) const { return width != o.width ? width < o.width : height < o.height; }
};

// The panel sizes the templates must cover: every row of the shipped panel model table and 800 x 480.
std::set<Size> ExpectedSizes() {
    // 800 x 480 is always required, so an unreadable ConHmiType.xml still leaves one size and not
    // none. Rows whose Width or Height is missing, zero or negative are skipped, because as_int
    // gives 0 for a missing attribute. Repeated sizes collapse in the set.
    std::set<Size> sizes = {{800, 480}};
    pugi::xml_document doc;
    if (doc.load_file((kSourceData / "ConHmiType.xml").c_str())) {
        for (pugi::xpath_node row : doc.select_nodes("/Hmi/HmiType")) {
            const int w = row.node().attribute("Width").as_int();
            const int h = row.node().attribute("Height").as_int();
            if (w > 0 && h > 0) {
                sizes.insert({w, h});
            }
        }
    }
    return sizes;
}

struct Variant {
    std::string language;
    bool rotated;
    Size panel;
    fs::path dir;
};

// Builds the cross product of 2 languages, 2 orientations and every expected size, so N sizes give
// 4N variants in that order. Each directory is Template/<language>/<Nomal or
// Rotate>/<width>_<height>, for example EN/Rotate/800_480.
std::vector<Variant> Variants() {
    std::vector<Variant> out;
    for (const char* language : {"CH", "EN"}) {
        for (bool rotated : {false, true}) {
            for (const Size& s : ExpectedSizes()) {
                out.push_back({language, rotated, s,
                               kShare / "Template" / language / (rotated ? "Rotate" : "Nomal") /
                                   (std::to_string(s.width) + "_" + std::to_string(s.height))});
            }
        }
    }
    return out;
}

std::string Name(const Variant& v) {
    // Builds the same relative path as the variant's directory and serves as the trace label in
    // failures.
    return v.language + (v.rotated ? "/Rotate/" : "/Nomal/") + std::to_string(v.panel.width) + "_" +
           std::to_string(v.panel.height);
}

TEST(ShareFolder, HoldsAnIdenticalCopyOfEveryDataFile) {
    int files = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(kSourceData)) {
        const fs::path rel = fs::relative(entry.path(), kSourceData);
        // Skips directories, the top-level CMakeLists.txt and everything under Template, whose
        // files the Templates tests check. Comparing bytes flags both a missing copy (an empty
        // read) and a copy that differs.
        if (!entry.is_regular_file() || rel == "CMakeLists.txt" || *rel.begin() == "Template") {
            continue;
        }
        ++files;
        EXPECT_EQ(ReadBytes(kShare / rel), ReadBytes(entry.path())) << rel;
    }
    // Keeps a wrong or empty source path from letting the loop pass with nothing checked.
    EXPECT_GT(files, 0);
}

TEST(Templates, ExistForEveryLanguageOrientationAndPanelSizeAndNoOther) {
    std::set<fs::path> expected;
    for (const Variant& v : Variants()) {
        EXPECT_TRUE(fs::is_directory(v.dir)) << Name(v);
        expected.insert(v.dir);
    }
    // Lists what is actually on disk in each of the four language and orientation folders and
    // flags any entry outside the expected set. directory_iterator throws if one of these folders
    // is itself missing.
    for (const char* language : {"CH", "EN"}) {
        for (const char* orientation : {"Nomal", "Rotate"}) {
            for (const fs::directory_entry& e :
                 fs::directory_iterator(kShare / "Template" / language / orientation)) {
                EXPECT_TRUE(expected.count(e.path())) << "stale template " << e.path();
            }
        }
    }
}

// What the worker and the project sections set in HMIProject.qx: a "set" writes only attributes that exist.
TEST(Templates, ProjectFileHoldsEverySettingTheConversionSets) {
    // Each XPath must resolve to a node, and each listed attribute must be present on it. An empty
    // list requires only the element.
    const std::vector<std::pair<std::string, std::vector<std::string>>> needed = {
        {"/project/HmiSet",
         {"Width", "Height", "Type", "HmiTypeIndex", "RotateAngle", "StartScrNo", "Style"}},
        {"/project/PlcSet", {"Count"}},
        {"/project/SysSet/SecSet", {"Design"}},
        {"/project/SysSet/NETSet", {"NETIPaddr", "NETMASKaddr", "NETWayaddr"}},
        {"/project/SysSet/PwdProtect",
         {"UsePassword", "MaxGradeNum", "Default", "GradeIndependent", "Grade1", "Grade2", "Grade3", "Grade4",
          "Grade5", "Grade6", "Grade7", "Grade8", "Grade9", "Grade10", "Grade11", "Grade12"}},
        {"/project/SysSet/BaseSet",
         {"StorePattern", "Background", "FloatHiLowReverse", "IsHighWord", "IsUseOptLogFunc", "IsScrIdVar",
          "ScrIdWordAddr", "ProtectScreen", "ProtectScreenTime", "ProtectScreenNo"}},
        {"/project/SysSet/Extend", {"GotoBackSetType", "PushTime"}},
        {"/project/StringLib", {"Language"}},
        {"/project/AddressLib", {}},
        {"/project/ScreenSet", {}},
    };
    for (const Variant& v : Variants()) {
        SCOPED_TRACE(Name(v));
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file((v.dir / "HMIProject.qx").c_str()));
        for (const auto& [path, attrs] : needed) {
            pugi::xml_node node = doc.select_node(path.c_str()).node();
            ASSERT_TRUE(node) << path;
            for (const std::string& attr : attrs) {
                EXPECT_TRUE(node.attribute(attr.c_str())) << path << "/@" << attr;
            }
        }
        pugi::xml_node hmi = doc.select_node("/project/HmiSet").node();
        EXPECT_EQ(hmi.attribute("Width").as_int(), v.panel.width);
        EXPECT_EQ(hmi.attribute("Height").as_int(), v.panel.height);
        // Rotated variants keep the unrotated panel size in Width and Height and mark the rotation
        // with RotateAngle 90.
        EXPECT_EQ(hmi.attribute("RotateAngle").as_int(), v.rotated ? 90 : 0);
        // The PLC conversion removes the first connection and appends the converted ones: the template has
        // one.
        EXPECT_EQ(doc.select_nodes("/project/PlcSet/Connection").size(), 1u);
        // The string library receives the source strings with their own numbers: the template brings none.
        EXPECT_TRUE(doc.select_nodes("/project/StringLib/String").empty());
        EXPECT_TRUE(doc.select_nodes("/project/AddressLib/Address").empty());
    }
}

// Converted screens are inserted before the template's entries and keep their source numbers and file names;
// the template's own screens use the numbers that are never converted, and their files are there.
TEST(Templates, ScreensAreKeyboardsThatFitTheirScreen) {
    for (const Variant& v : Variants()) {
        SCOPED_TRACE(Name(v));
        ASSERT_TRUE(fs::is_directory(v.dir / "screens"));
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file((v.dir / "HMIProject.qx").c_str()));
        // On a rotated panel the screen swaps width and height: the 800_480 rotated variant gets a
        // 480 x 800 screen, and each screen's size is checked against that.
        const int screenW = v.rotated ? v.panel.height : v.panel.width;
        const int screenH = v.rotated ? v.panel.width : v.panel.height;
        pugi::xpath_node_set screens = doc.select_nodes("/project/ScreenSet/ScreenInfo");
        ASSERT_FALSE(screens.empty());
        std::set<int> numbers;
        for (pugi::xpath_node entry : screens) {
            pugi::xml_node info = entry.node();
            const int no = info.attribute("ScrnNo").as_int();
            // ScrnNo must lie in 1000..1013 or in 5000..5999. A false insert().second marks a
            // number used twice.
            EXPECT_TRUE((no >= 1000 && no <= 1013) || (no >= 5000 && no <= 5999)) << no;
            EXPECT_TRUE(numbers.insert(no).second) << no;
            const int w = info.attribute("Width").as_int();
            const int h = info.attribute("Height").as_int();
            EXPECT_TRUE(w > 0 && w <= screenW && h > 0 && h <= screenH) << no << ": " << w << "x" << h;
            if (v.language == "EN") {
                // Screen names in English variants must be 7-bit ASCII, so any byte of 0x80 or
                // more, as in UTF-8 multibyte text, fails.
                for (const char* c = info.attribute("ScrnName").value(); *c; ++c) {
                    EXPECT_LT(static_cast<unsigned char>(*c), 0x80) << "English name of " << no;
                }
            }
            pugi::xml_document screen;
            ASSERT_TRUE(screen.load_file((v.dir / "screens" / info.attribute("ScrnFile").value()).c_str()))
                << no;
            pugi::xpath_node_set parts = screen.select_nodes("/ScrInfo/PartInfo");
            EXPECT_FALSE(parts.empty());
            for (pugi::xpath_node part : parts) {
                EXPECT_STREQ(part.node().attribute("PartType").value(), "keystoke");
                EXPECT_STREQ(part.node().attribute("PartClassifyType").value(), "Switch");
                // Area is read as left, top, right and bottom. The -1 defaults together with the
                // check for four conversions reject a malformed attribute. The rectangle must be
                // non-empty and lie inside its own screen: 0 0 50 40 passes in a 480 x 272 screen,
                // while 0 0 500 40 does not.
                int l = -1, t = -1, r = -1, b = -1;
                ASSERT_EQ(std::sscanf(part.node().child("General").attribute("Area").value(), "%d %d %d %d",
                                      &l, &t, &r, &b),
                          4);
                EXPECT_TRUE(0 <= l && l < r && r <= w && 0 <= t && t < b && b <= h)
                    << no << " " << part.node().attribute("PartName").value();
            }
        }
    }
}

// The font conversion writes the target library from its first byte without shortening it, and the driver
// reads the last six records: a template library of exactly the six default records is what a conversion
// leaves whole.
TEST(Templates, FontLibraryHoldsTheSixDefaultRecords) {
    const int heights[] = {14, 20, 26, 30, 36, 46};
    for (const Variant& v : Variants()) {
        SCOPED_TRACE(Name(v));
        const std::vector<std::uint8_t> b = ReadBytes(v.dir / "Font.hft");
        // The library is a 4-byte record count followed by six fixed 160-byte records, 964 bytes
        // exactly. Any other length fails here before any offset is read.
        ASSERT_EQ(b.size(), 4u + 6 * 160);
        EXPECT_EQ(Int32At(b, 0), 6);
        for (int i = 0; i < 6; ++i) {
            // Record i starts at 4 + 160*i, so the third record (i = 2) starts at 324. Each record
            // begins with its 1-based number.
            const std::size_t rec = 4 + 160 * i;
            EXPECT_EQ(Int32At(b, rec), i + 1);
            // The name field is 32 UTF-16 units at offset 4: a fixed prefix, an underscore and the
            // height as two digits. Height 26 gives the digits '2' and '6'; this construction
            // assumes heights below 100.
            EXPECT_EQ(Utf16At(b, rec + 4, 32), u"\u5B8B\u4F53_" + std::u16string(1, u'0' + heights[i] / 10) +
                                                   std::u16string(1, u'0' + heights[i] % 10));
            EXPECT_EQ(Int32At(b, rec + 68), heights[i]); // lfHeight
            EXPECT_EQ(Int32At(b, rec + 84), 400);        // lfWeight
            EXPECT_EQ(b[rec + 91], 1);                   // lfCharSet
            EXPECT_EQ(Utf16At(b, rec + 96, 32), u"\u5B8B\u4F53");
        }
    }
}

// Converted pictures are counted on top of fourteen built-in ones and numbered from 101.
TEST(Templates, PictureLibraryHoldsFourteenScrambledPngPictures) {
    for (const Variant& v : Variants()) {
        SCOPED_TRACE(Name(v));
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file((v.dir / "G_Picture" / "G_Picture.xml").c_str()));
        pugi::xml_node lib = doc.first_child().child("G_bmplib");
        ASSERT_TRUE(lib);
        EXPECT_STREQ(doc.first_child().name(), "G_Picture");
        int count = 0, highest = 0;
        for (pugi::xml_node bmp : lib.children("G_bmp")) {
            ++count;
            const int id = bmp.attribute("nId").as_int();
            highest = std::max(highest, id);
            EXPECT_EQ(bmp.attribute("nTotalStatus").as_int(), 1);
            EXPECT_EQ(std::string(bmp.attribute("szFilename").value()),
                      "Bmp" + std::to_string(id) + "_0.dat");
            std::vector<std::uint8_t> bytes =
                ReadBytes(v.dir / "G_Picture" / "G_bmplib" / bmp.attribute("szFilename").value());
            ASSERT_GT(bytes.size(), 50u);
            // The pictures are stored scrambled, so UnscramblePicture is applied to the buffer
            // before libpng reads it as a PNG. The 50-byte minimum is checked first.
            mavo2qx::imaging::UnscramblePicture(bytes);
            png_image image{};
            image.version = PNG_IMAGE_VERSION;
            // libpng's simplified API reads the header here, which gives the size; every picture
            // must be 48 x 48. png_image_free releases what begin_read set up.
            ASSERT_TRUE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) << id;
            EXPECT_EQ(image.width, 48u);
            EXPECT_EQ(image.height, 48u);
            png_image_free(&image);
        }
        // There must be exactly fourteen entries, matching CurBmpTotal. AllBmpTotal must be at
        // least the highest id. Ids stay at or below 100, so pictures numbered from 101 cannot
        // clash with them.
        EXPECT_EQ(count, 14);
        EXPECT_EQ(lib.attribute("CurBmpTotal").as_int(), 14);
        EXPECT_GE(lib.attribute("AllBmpTotal").as_int(), highest);
        EXPECT_LE(highest, 100);
    }
}

// The recipe conversion creates the Recipe folder and gives up when it exists; the record files are written
// by the conversion but a new project has them empty.
TEST(Templates, HoldTheRecordFilesButNoRecipeFolder) {
    for (const Variant& v : Variants()) {
        SCOPED_TRACE(Name(v));
        // The folder must be absent, because the recipe conversion gives up when it exists.
        EXPECT_FALSE(fs::exists(v.dir / "Recipe"));
        pugi::xml_document records;
        ASSERT_TRUE(records.load_file((v.dir / "ReportRecord.xml").c_str()));
        // Each of the five record sections must exist under the project root; their contents are
        // not checked.
        for (const char* section :
             {"DataGrpSet", "LiveTrendSet", "HisXYTrendSet", "WordAlarmSet", "BitAlarmSet"}) {
            EXPECT_TRUE(records.child("project").child(section)) << section;
        }
        pugi::xml_document mapping;
        ASSERT_TRUE(mapping.load_file((v.dir / "SourAddrToDestAddrInfo_UnBuild.xml").c_str()));
        // The address mapping file must declare maxlen 100 on its SourAddrToDestAddrInfo element.
        EXPECT_EQ(mapping.child("project").child("SourAddrToDestAddrInfo").attribute("maxlen").as_int(), 100);
    }
}

} // namespace
