// The picture library conversion, over small hand-written source libraries whose pictures are the imaging
// fixtures: the target index, the numbering, and the written pictures as ImageMagick reads them once the
// scrambler is undone.
#include "driver/converprj.h"
#include "foundation/language.h"
#include "foundation/systemreason.h"
#include "magick.h"
#include "parts/imaging/picture_scrambler.h"
#include "support/convtest.h"
#include "support/opencount.h"

#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <pugixml.hpp>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path PictureFixture(const std::string& name) {
    return fs::path(MAVO_SOURCE_DIR) / "tests" / "mavo2qx" / "parts" / "fixtures" / "pictures" / name;
}

// The target template's index: fourteen built-in pictures, two of them listed here.
constexpr const char* kTargetIndex = R"(<?xml version="1.0" encoding="utf-8"?>
<G_Picture>
	<G_bmplib CurBmpTotal="14" AllBmpTotal="14">
		<G_bmp szFilename="Bmp1_0.dat" nId="1" nTotalStatus="1" />
		<G_bmp szFilename="Bmp14_0.dat" nId="14" nTotalStatus="1" />
	</G_bmplib>
</G_Picture>
)";

class GalleryTest : public ::testing::Test {
protected:
    convtest::TempFolder temp;
    CConverPrj converter{convtest::FixtureData()};
    convtest::RecordingSink sink;
    ConvertStatistics statistics;
    std::optional<ReportScope> scope;
    fs::path sourceLib;
    fs::path targetLib;

    void SetUp() override {
        scope.emplace(&sink, statistics);
        converter.SourceDir = (temp.Path() / "src").string();
        converter.TargetDir = (temp.Path() / "dst").string();
        sourceLib = temp.Path() / "src" / "G_Picture" / "G_bmplib";
        targetLib = temp.Path() / "dst" / "G_Picture" / "G_bmplib";
        fs::create_directories(sourceLib);
        fs::create_directories(targetLib);
        Write(temp.Path() / "dst" / "G_Picture" / "G_Picture.xml", kTargetIndex);
    }

    static void Write(const fs::path& file, const std::string& text) {
        std::ofstream(file, std::ios::binary) << text;
    }

    void Copy(const std::string& fixture, const std::string& as) const {
        fs::copy_file(PictureFixture(fixture), sourceLib / as);
    }

    int Convert(const std::string& library) {
        const fs::path index = temp.Path() / "src" / "G_Picture" / "G_Picture.xml";
        Write(index, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<G_Picture>" + library + "</G_Picture>");
        return converter.ConverBmp(index.string());
    }

    pugi::xml_node TargetLibrary() {
        const fs::path index = temp.Path() / "dst" / "G_Picture" / "G_Picture.xml";
        EXPECT_TRUE(target.load_file(index.c_str()));
        return target.child("G_Picture").child("G_bmplib");
    }

    // A written picture file as ImageMagick reads it, the scrambler undone first.
    magick::Picture ReadTargetPicture(const std::string& name) const {
        std::string bytes = convtest::ReadText(targetLib / name);
        mavo2qx::imaging::UnscramblePicture(
            std::span(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()));
        EXPECT_EQ(bytes.rfind("\x89PNG\r\n\x1a\n", 0), 0U) << name;
        const fs::path png = temp.Path() / (name + ".png");
        Write(png, bytes);
        return magick::Read(png);
    }

    pugi::xml_document target;
};

// Totals no library can hold, from a damaged or hostile index: the target counts stay in its integer range
// (the pictures the index lists, and the built-in ones), and each total replaced is a warning naming it.
TEST_F(GalleryTest, TotalsOutOfRangeAreReplacedByTheListedCount) {
    Copy("colors_24.bmp", "a.bmp");
    const struct {
        const char* cur;
        const char* all;
        int writtenCur;
        int writtenAll;
        std::vector<std::string> named;
    } cases[] = {
        {"2147483647", "2147483647", 1 + 14, 101, {"CurBmpTotal", "AllBmpTotal"}},
        {"99999999999", "5", 1 + 14, 105, {"CurBmpTotal"}},
        {"-3", "-2147483648", 1 + 14, 101, {"CurBmpTotal", "AllBmpTotal"}},
        {"1", "1073741824", 1 + 14, 101, {"AllBmpTotal"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cur) + " " + c.all);
        sink.entries.clear();
        Write(temp.Path() / "dst" / "G_Picture" / "G_Picture.xml", kTargetIndex);
        EXPECT_EQ(Convert(std::string("<G_bmplib CurBmpTotal=\"") + c.cur + "\" AllBmpTotal=\"" + c.all +
                          R"("><G_bmp nId="1" nTotalStatus="1" szFilename="a.bmp"/></G_bmplib>)"),
                  0);
        const pugi::xml_node library = TargetLibrary();
        EXPECT_EQ(library.attribute("CurBmpTotal").as_llong(), c.writtenCur);
        EXPECT_EQ(library.attribute("AllBmpTotal").as_llong(), c.writtenAll);
        std::vector<std::string> named;
        for (const auto& entry : sink.entries) {
            const std::string caption = entry.item.caption;
            if (entry.item.ErrorType != kErrorTypeWarning)
                continue;
            for (const char* total : {"CurBmpTotal", "AllBmpTotal"})
                if (caption.find(total) != std::string::npos)
                    named.emplace_back(total);
        }
        EXPECT_EQ(named, c.named);
    }

    // The rendered pictures are added to totals at the top of the range without passing it.
    std::ofstream(temp.Path() / "dst" / "G_Picture" / "G_Picture.xml")
        << R"(<G_Picture><G_bmplib CurBmpTotal="2147483640" AllBmpTotal="2147483647"/></G_Picture>)";
    converter.RenderedPictures.assign(20, _PartZekInfo{});
    EXPECT_EQ(converter.ApendZekInfo(), 0);
    const pugi::xml_node library = TargetLibrary();
    EXPECT_EQ(library.attribute("CurBmpTotal").as_llong(), 2147483647);
    EXPECT_EQ(library.attribute("AllBmpTotal").as_llong(), 2147483647);
}

TEST_F(GalleryTest, PicturesGetNumbersAHundredHigherAndScrambledPngFiles) {
    Copy("colors_24.bmp", "a.bmp");
    Copy("colors.png", "b.png");
    EXPECT_EQ(Convert(R"(<G_bmplib CurBmpTotal="2" AllBmpTotal="2">
        <G_bmp nId="1" nTotalStatus="1" bTransparent="0" cTransColor="0" szFilename="a.bmp" nWidth="4" nHeigth="3"/>
        <G_bmp nId="2" nTotalStatus="1" bTransparent="0" cTransColor="0" szFilename="B.PNG" nWidth="40" nHeigth="30"/>
        </G_bmplib>)"),
              0);
    const pugi::xml_node library = TargetLibrary();
    EXPECT_EQ(library.attribute("CurBmpTotal").as_int(), 16);
    EXPECT_EQ(library.attribute("AllBmpTotal").as_int(), 102);
    EXPECT_EQ(converter.HighestPictureId, 102);
    std::vector<std::string> entries;
    for (const pugi::xml_node bmp : library.children("G_bmp"))
        entries.push_back(std::string(bmp.attribute("szFilename").value()) + " " +
                          bmp.attribute("nId").value() + " " + bmp.attribute("nTotalStatus").value() + " " +
                          std::to_string(bmp.first_child() ? 1 : 0));
    EXPECT_EQ(entries, (std::vector<std::string>{"Bmp1_0.dat 1 1 0", "Bmp14_0.dat 14 1 0",
                                                 "Bmp101_0.dat 101 1 0", "Bmp102_0.dat 102 1 0"}));
    // Only the three attributes of a written entry.
    EXPECT_FALSE(library.find_child_by_attribute("nId", "101").attribute("nWidth"));
    EXPECT_EQ(converter.PictureSizeMap[2], std::make_pair(40, 30));

    const magick::Picture colors = magick::Read(PictureFixture("colors.ppm"));
    for (const char* name : {"Bmp101_0.dat", "Bmp102_0.dat"}) {
        const magick::Picture written = ReadTargetPicture(name);
        EXPECT_EQ(written.width, 4) << name;
        EXPECT_EQ(written.height, 3) << name;
        EXPECT_EQ(written.rgba, colors.rgba) << name;
    }
    const std::string saved = convtest::ReadText(temp.Path() / "dst" / "G_Picture" / "G_Picture.xml");
    EXPECT_EQ(saved.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0U) << saved.substr(0, 60);
    EXPECT_EQ(sink.WithCaption(LangText("STR_2500")).size(), 1U);
}

TEST_F(GalleryTest, StatesAreWrittenOncePerNumberAndEmptyPicturesAreDropped) {
    Copy("colors.gif", "s0.gif");
    Copy("colors.tif", "s2.tif");
    Copy("mono.pbm", "late.pbm");
    EXPECT_EQ(Convert(R"(<G_bmplib CurBmpTotal="3" AllBmpTotal="50">
        <G_bmp nId="1" nTotalStatus="3" szFilename="multi">
            <Status dwMID="0" szFilename="s0.gif"/><Other dwMID="2" szFilename="s2.tif"/>
            <Status dwMID="2" szFilename="late.pbm"/><Status dwMID="1" szFilename=""/>
        </G_bmp>
        <G_bmp nId="2" nTotalStatus="2" szFilename="none"><Status dwMID="0" szFilename=""/></G_bmp>
        <G_bmp nId="3" nTotalStatus="0" szFilename="zero"/>
        </G_bmplib>)"),
              0);
    const pugi::xml_node library = TargetLibrary();
    EXPECT_EQ(library.attribute("CurBmpTotal").as_int(), 2 + 14); // one dropped
    EXPECT_EQ(library.attribute("AllBmpTotal").as_int(), 149);    // 49 + 100 is above the largest, 103

    const pugi::xml_node multi = library.find_child_by_attribute("nId", "101");
    EXPECT_STREQ(multi.attribute("szFilename").value(), "Bmp101");
    EXPECT_STREQ(multi.attribute("nTotalStatus").value(), "3");
    std::vector<std::string> states;
    for (const pugi::xml_node state : multi.children())
        states.push_back(std::string(state.name()) + " " + state.attribute("szFilename").value() + " " +
                         state.attribute("dwMID").value());
    EXPECT_EQ(states, (std::vector<std::string>{"MulStatus Bmp101_0.dat 0", "MulStatus Bmp101_2.dat 2"}));
    // State 2 is the first child that named it: the colours, not the black and white picture.
    EXPECT_EQ(ReadTargetPicture("Bmp101_2.dat").rgba, magick::Read(PictureFixture("colors.ppm")).rgba);
    EXPECT_TRUE(fs::exists(targetLib / "Bmp101_0.dat"));
    EXPECT_FALSE(fs::exists(targetLib / "Bmp101_1.dat"));

    EXPECT_FALSE(library.find_child_by_attribute("nId", "102"));
    const pugi::xml_node zero = library.find_child_by_attribute("nId", "103");
    EXPECT_STREQ(zero.attribute("szFilename").value(), "Bmp103");
    EXPECT_STREQ(zero.attribute("nTotalStatus").value(), "0");
    EXPECT_FALSE(zero.first_child());
    EXPECT_FALSE(fs::exists(targetLib / "Bmp103_0.dat"));
    EXPECT_EQ(converter.HighestPictureId, 103);
}

TEST_F(GalleryTest, TransparentColourBecomesTransparent) {
    Copy("colors_24.bmp", "key.bmp");
    // 0x00FF00 is green; colors.ppm has one green pixel, the second of its first row.
    EXPECT_EQ(Convert(R"(<G_bmplib CurBmpTotal="1" AllBmpTotal="1">
        <G_bmp nId="7" nTotalStatus="1" bTransparent="1" cTransColor="65280" szFilename="key.bmp"/></G_bmplib>)"),
              0);
    const magick::Picture written = ReadTargetPicture("Bmp107_0.dat");
    const magick::Picture colors = magick::Read(PictureFixture("colors.ppm"));
    ASSERT_EQ(written.rgba.size(), colors.rgba.size());
    for (int y = 0; y < colors.height; ++y)
        for (int x = 0; x < colors.width; ++x) {
            const bool green = colors.Pixel(x, y) == std::string("\x00\xff\x00\xff", 4);
            EXPECT_EQ(static_cast<std::uint8_t>(written.Pixel(x, y)[3]), green ? 0 : 255) << x << "," << y;
        }
}

// Pictures from a user's project folder: missing, not a picture, named outside the folder, linked out of it,
// a FIFO, larger than any picture, lying about their size, a link to itself, or a link to nothing inside the
// folder. Each keeps its entry, gets no file and a warning that names it and says why (a link by where it
// leads, or by why it cannot be followed); the others are converted.
TEST_F(GalleryTest, PicturesThatCannotBeReadAreReportedAndSkipped) {
    Copy("colors.png", "real.bmp"); // a PNG under a BMP name is read as the PNG it is
    Write(sourceLib / "text.bmp", "not a picture at all");
    Write(sourceLib / "huge.ppm", "P6\n60000 60000\n255\nxyz");
    Write(temp.Path() / "src" / "outside.png", convtest::ReadText(PictureFixture("colors.png")));
    Write(temp.Path() / "elsewhere.png", convtest::ReadText(PictureFixture("colors.png")));
    fs::create_symlink(temp.Path() / "elsewhere.png", sourceLib / "linked.png");
    ASSERT_EQ(mkfifo((sourceLib / "fifo.bmp").c_str(), 0644), 0);
    Write(sourceLib / "sparse.bmp", "BM");
    fs::resize_file(sourceLib / "sparse.bmp", std::uintmax_t{512} << 20); // no disk used
    fs::create_symlink("loop.png", sourceLib / "loop.png");
    fs::create_symlink("gone.png", sourceLib / "dangling.png");
    EXPECT_EQ(Convert(R"(<G_bmplib CurBmpTotal="11" AllBmpTotal="11">
        <G_bmp nId="1" nTotalStatus="1" szFilename="missing.bmp"/>
        <G_bmp nId="2" nTotalStatus="1" szFilename="text.bmp"/>
        <G_bmp nId="3" nTotalStatus="1" szFilename="huge.ppm"/>
        <G_bmp nId="4" nTotalStatus="1" szFilename="..\..\outside.png"/>
        <G_bmp nId="5" nTotalStatus="1" szFilename="linked.png"/>
        <G_bmp nId="6" nTotalStatus="1" szFilename="fifo.bmp"/>
        <G_bmp nId="7" nTotalStatus="1" szFilename="sparse.bmp"/>
        <G_bmp nId="8" nTotalStatus="1" szFilename="/etc/passwd"/>
        <G_bmp nId="9" nTotalStatus="1" szFilename="loop.png"/>
        <G_bmp nId="10" nTotalStatus="1" szFilename="dangling.png"/>
        <G_bmp nId="11" nTotalStatus="1" szFilename="real.bmp"/></G_bmplib>)"),
              0);
    const pugi::xml_node library = TargetLibrary();
    for (int id = 101; id <= 111; ++id)
        EXPECT_TRUE(library.find_child_by_attribute("nId", std::to_string(id).c_str())) << id;
    for (int id = 101; id <= 110; ++id)
        EXPECT_FALSE(fs::exists(targetLib / ("Bmp" + std::to_string(id) + "_0.dat"))) << id;
    EXPECT_EQ(ReadTargetPicture("Bmp111_0.dat").width, 4);

    std::vector<std::string> warned;
    for (const auto& entry : sink.entries)
        if (entry.item.ErrorType == kErrorTypeWarning && entry.item.PartName == "G_bmplib")
            warned.push_back(entry.item.caption);
    // Each names its picture and gives the reason in the words of the language file.
    const std::pair<std::string, std::string> expected[] = {
        {"missing.bmp", LangText("STR_2504")},
        {"text.bmp", FormatLangText("STR_2506", "the file is of no known picture format")},
        {"huge.ppm", "claims 60000 x 60000 pixels"},
        {"..\\..\\outside.png", LangText("STR_2503")},
        {"linked.png", LangText("STR_2503")},
        {"fifo.bmp", FormatLangText("STR_2505", "not a regular file")},
        {"sparse.bmp",
         FormatLangText("STR_2505", SystemReason(std::make_error_code(std::errc::file_too_large)))},
        {"/etc/passwd", LangText("STR_2503")},
        {"loop.png", FormatLangText("STR_2505", "Too many levels of symbolic links")},
        {"dangling.png", LangText("STR_2504")},
    };
    ASSERT_EQ(warned.size(), std::size(expected));
    for (std::size_t i = 0; i < warned.size(); ++i) {
        EXPECT_NE(warned[i].find(expected[i].first), std::string::npos) << warned[i];
        EXPECT_NE(warned[i].find(expected[i].second), std::string::npos) << warned[i];
    }
    // Nothing was written beside the library.
    EXPECT_FALSE(fs::exists(temp.Path() / "dst" / "outside.png"));
}

// The folders and files of the library found as the project names them, whatever their letter case and
// when the disk holds their names in CP936 bytes, as a folder from Chinese Windows arrives after unpacking.
TEST_F(GalleryTest, PicturesAreFoundInAnyCaseAndByTheirCp936Names) {
    fs::remove_all(temp.Path() / "src" / "G_Picture");
    const fs::path lower = temp.Path() / "src" / "g_picture" / "g_bmplib";
    fs::create_directories(lower);
    fs::copy_file(PictureFixture("colors.png"), lower / "A.PNG");
    fs::copy_file(PictureFixture("colors_24.bmp"), lower / "\xB1\xEA\xD6\xBE.bmp"); // 标志.bmp in CP936
    const fs::path index = temp.Path() / "src" / "g_picture" / "g_picture.xml";
    Write(index, R"(<G_Picture><G_bmplib CurBmpTotal="2" AllBmpTotal="2">
        <G_bmp nId="1" nTotalStatus="1" szFilename="a.png"/>
        <G_bmp nId="2" nTotalStatus="1" szFilename="标志.bmp"/></G_bmplib></G_Picture>)");
    EXPECT_EQ(converter.ConverBmp(index.string()), 0);
    EXPECT_EQ(ReadTargetPicture("Bmp101_0.dat").width, 4);
    EXPECT_EQ(ReadTargetPicture("Bmp102_0.dat").width, 4);
    for (const auto& entry : sink.entries)
        EXPECT_NE(entry.item.ErrorType, kErrorTypeWarning) << entry.item.caption;
}

// Entries and states that name one file, in one case or another, have it read and decoded once, and each
// gets its picture: the same for the same look, with the transparent colour made transparent where the entry
// asks for it. A file that cannot be converted is reported for every entry that names it, read once all
// the same. The library's folder is read once, however many names are looked up in it.
TEST_F(GalleryTest, AFileNamedByManyEntriesIsReadOnce) {
    Copy("colors_24.bmp", "a.bmp");
    Write(sourceLib / "text.bmp", "not a picture at all");
    convtest::OpenCounter opens(sourceLib);
    ASSERT_TRUE(opens.Watching());
    EXPECT_EQ(Convert(R"(<G_bmplib CurBmpTotal="5" AllBmpTotal="5">
        <G_bmp nId="1" nTotalStatus="1" szFilename="a.bmp"/>
        <G_bmp nId="2" nTotalStatus="1" szFilename="text.bmp"/>
        <G_bmp nId="3" nTotalStatus="1" szFilename="A.BMP"/>
        <G_bmp nId="4" nTotalStatus="1" bTransparent="1" cTransColor="65280" szFilename="a.bmp"/>
        <G_bmp nId="5" nTotalStatus="2" szFilename="multi">
            <S dwMID="0" szFilename="a.bmp"/><S dwMID="1" szFilename="TEXT.bmp"/></G_bmp>
        </G_bmplib>)"),
              0);
    const std::map<std::string, int> counted = opens.Take();
    EXPECT_EQ(counted, (std::map<std::string, int>{{"", 1}, {"a.bmp", 1}, {"text.bmp", 1}}));

    const std::string plain = convtest::ReadText(targetLib / "Bmp101_0.dat");
    EXPECT_EQ(convtest::ReadText(targetLib / "Bmp103_0.dat"), plain);
    EXPECT_EQ(convtest::ReadText(targetLib / "Bmp105_0.dat"), plain);
    // colors.ppm has one green pixel, the second of its first row.
    EXPECT_EQ(static_cast<std::uint8_t>(ReadTargetPicture("Bmp101_0.dat").Pixel(1, 0)[3]), 255);
    EXPECT_EQ(static_cast<std::uint8_t>(ReadTargetPicture("Bmp104_0.dat").Pixel(1, 0)[3]), 0);
    EXPECT_FALSE(fs::exists(targetLib / "Bmp102_0.dat"));
    EXPECT_FALSE(fs::exists(targetLib / "Bmp105_1.dat"));

    std::vector<std::string> warned;
    for (const auto& entry : sink.entries)
        if (entry.item.ErrorType == kErrorTypeWarning)
            warned.push_back(entry.item.caption);
    const std::string reason = FormatLangText("STR_2506", "the file is of no known picture format");
    ASSERT_EQ(warned.size(), 2U);
    EXPECT_NE(warned[0].find("text.bmp"), std::string::npos) << warned[0];
    EXPECT_NE(warned[1].find("TEXT.bmp"), std::string::npos) << warned[1];
    for (const std::string& caption : warned)
        EXPECT_NE(caption.find(reason), std::string::npos) << caption;
}

// An index that does not load, or holds no library, converts no picture: an error below the library's
// item names the index and what is wrong with it. Nothing is written to the target library then.
TEST_F(GalleryTest, BrokenIndexesWriteNothingAndAreErrors) {
    const fs::path targetIndex = temp.Path() / "dst" / "G_Picture" / "G_Picture.xml";
    const std::string before = convtest::ReadText(targetIndex);
    auto errors = [&] {
        std::vector<std::string> found;
        for (const auto& entry : sink.entries)
            if (entry.item.ErrorType == kErrorTypeError && entry.item.PartName == "G_bmplib" &&
                entry.item.id == kReportLevel3)
                found.push_back(entry.item.caption);
        sink.entries.clear();
        return found;
    };
    const fs::path absent = temp.Path() / "src" / "absent.xml";
    EXPECT_EQ(converter.ConverBmp(absent.string()), -1);
    EXPECT_EQ(converter.HighestPictureId, 100);
    std::vector<std::string> found = errors();
    ASSERT_EQ(found.size(), 1U);
    EXPECT_NE(found[0].find(absent.string()), std::string::npos) << found[0];
    EXPECT_NE(found[0].find("No such file or directory"), std::string::npos) << found[0];

    EXPECT_EQ(Convert("<G_bmplib CurBmpTotal=\"1\"><G_bmp nId=\"1\""), -1);
    found = errors();
    ASSERT_EQ(found.size(), 1U);
    // The parser's words in the report's language, with the place.
    EXPECT_NE(found[0].find(FormatLangText("STR_9766", LangText("STR_9760"), 90)), std::string::npos)
        << found[0];

    EXPECT_EQ(Convert("<Other/>"), -2);
    found = errors();
    ASSERT_EQ(found.size(), 1U);
    EXPECT_NE(found[0].find(LangText("STR_2509")), std::string::npos) << found[0];
    EXPECT_EQ(convtest::ReadText(targetIndex), before);

    fs::remove(targetIndex);
    EXPECT_EQ(Convert(R"(<G_bmplib CurBmpTotal="0" AllBmpTotal="0"/>)"), -1);
    EXPECT_EQ(converter.HighestPictureId, 100);
    found = errors();
    ASSERT_EQ(found.size(), 1U);
    // Named by its place in the project, not by the folder the project is being built in.
    EXPECT_NE(found[0].find("G_Picture/G_Picture.xml"), std::string::npos) << found[0];
    EXPECT_EQ(found[0].find(converter.TargetDir), std::string::npos) << found[0];
}

// Pictures listed out of order: the rendered drawings are numbered after the largest number written, so
// no number is handed out twice.
TEST_F(GalleryTest, OutOfOrderSourceKeepsTheHighestNumber) {
    EXPECT_EQ(Convert(R"(<G_bmplib CurBmpTotal="2" AllBmpTotal="9">
        <G_bmp nId="9" nTotalStatus="0" szFilename="x"/><G_bmp nId="4" nTotalStatus="0" szFilename="y"/>
        </G_bmplib>)"),
              0);
    EXPECT_EQ(converter.HighestPictureId, 109);
}

} // namespace
