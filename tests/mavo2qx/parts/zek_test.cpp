// Part pictures rendered from drawings: which parts queue which uses under which numbers, the pictures the
// drawing library draws for them (read back by ImageMagick), and the entries listed in G_Picture.xml.
#include "driver/converprj.h"
#include "foundation/format.h"
#include "foundation/language.h"
#include "foundation/systemreason.h"
#include "magick.h"
#include "parts/imaging/picture_scrambler.h"
#include "parts/zekengineapi.h"
#include "support/convtest.h"
#include "support/filesizelimit.h"

#include <fstream>
#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kKey = 1;
constexpr int kDisplay = 2;
constexpr int kFunction = 3;
constexpr int kLamp = 4;
constexpr int kGallery = 5;

// The drawings that ship with the program, and their name map.
fs::path ShippedData() {
    return fs::path(MAVO_SOURCE_DIR) / "data";
}

class ZekTest : public ::testing::Test {
protected:
    convtest::TempFolder temp;
    CConverPrj converter{ShippedData()};
    convtest::RecordingSink sink;
    ConvertStatistics statistics;
    std::optional<ReportScope> scope;
    fs::path targetLib;

    void SetUp() override {
        scope.emplace(&sink, statistics);
        converter.TargetDir = (temp.Path() / "dst").string();
        targetLib = temp.Path() / "dst" / "G_Picture" / "G_bmplib";
        fs::create_directories(targetLib);
        converter.HighestPictureId = 200;
    }

    // One part through the picture conversion, as the part conversion calls it.
    int Queue(int group, MavoNodeMap nodes, _PartZekInfo* out = nullptr) {
        _PartZekInfo zek;
        zek.FillColor = 0xFFFFFF;
        const int result = converter.ConverPartPicture(group, nodes, zek);
        converter.HighestPictureId = std::max(converter.HighestPictureId, result);
        if (out != nullptr)
            *out = zek;
        return result;
    }

    std::size_t Queued() const {
        std::size_t n = 0;
        for (const auto& [path, uses] : converter.PictureQueue)
            n += uses.size();
        return n;
    }

    void RenderAll() {
        for (auto& [drawing, uses] : converter.PictureQueue)
            EXPECT_EQ(converter.DealZek(drawing, uses), 0) << drawing;
    }

    magick::Picture ReadPicture(const std::string& name) const {
        std::string bytes = convtest::ReadText(targetLib / name);
        mavo2qx::imaging::UnscramblePicture(
            std::span(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()));
        const fs::path png = temp.Path() / (name + ".png");
        std::ofstream(png, std::ios::binary) << bytes;
        return magick::Read(png);
    }
};

std::string Rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 0xFF) {
    return {static_cast<char>(r), static_cast<char>(g), static_cast<char>(b), static_cast<char>(a)};
}

TEST_F(ZekTest, WhichPartsGetARenderedPicture) {
    struct Case {
        const char* what;
        int group;
        MavoNodeMap nodes;
        int result;
    };
    const std::vector<Case> cases = {
        {"a gallery picture",
         kLamp,
         {{"General", {{"BmpIndex", "5"}, {"Area", "0 0 9 9"}, {"FigureFile", "bs_001.zek"}}}},
         -3},
        {"a picture part", kGallery, {{"General", {{"Area", "0 0 9 9"}, {"FigureFile", "bs_001.zek"}}}}, -3},
        {"no area", kKey, {{"General", {{"FigureFile", "key_001.zek"}}}}, -1},
        {"an empty area", kKey, {{"General", {{"Area", ""}, {"FigureFile", "key_001.zek"}}}}, -1},
        {"no drawing", kKey, {{"General", {{"Area", "0 0 9 9"}}}}, -1},
        {"no General node", kKey, {{"Label001", {{"Area", "0 0 9 9"}, {"FigureFile", "key_001.zek"}}}}, -1},
        {"a drawing outside the library",
         kKey,
         {{"General", {{"Area", "0 0 9 9"}, {"FigureFile", "..\\..\\x.zek"}}}},
         -1},
        {"BmpIndex 0 is no gallery picture",
         kKey,
         {{"General", {{"BmpIndex", "0"}, {"Area", "0 0 9 9"}, {"FigureFile", "key_001.zek"}}}},
         201},
        {"BmpIndex -1 neither",
         kKey,
         {{"General", {{"BmpIndex", "-1"}, {"Area", "0 0 19 9"}, {"FigureFile", "key_001.zek"}}}},
         202},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Queue(c.group, c.nodes), c.result) << c.what;
    EXPECT_EQ(Queued(), 2U);
}

TEST_F(ZekTest, EqualUsesShareOnePicture) {
    const MavoNodeMap lamp = {
        {"General", {{"Area", "10 10 130 60"}, {"FigureFile", "bs_001.zek"}, {"BorderColor", "ff"}}},
        {"Label001", {{"FrnColor", "ff0000"}}},
        {"Label002", {{"FrnColor", "ff00"}}}};
    EXPECT_EQ(Queue(kLamp, lamp), 201);
    EXPECT_EQ(Queue(kLamp, lamp), 201);
    MavoNodeMap moved = lamp;
    moved["General"]["Area"] = "50 50 170 100"; // same size elsewhere
    EXPECT_EQ(Queue(kLamp, moved), 201);
    // The same drawing, named in another case as projects made on Windows name it.
    MavoNodeMap upper = lamp;
    upper["General"]["FigureFile"] = "BS_001.ZEK";
    EXPECT_EQ(Queue(kLamp, upper), 201);
    MavoNodeMap turned = lamp;
    turned["General"]["DispDirect"] = "1";
    EXPECT_EQ(Queue(kLamp, turned), 202);
    MavoNodeMap recoloured = lamp;
    recoloured["Label002"]["FrnColor"] = "ff01";
    EXPECT_EQ(Queue(kLamp, recoloured), 203);
    EXPECT_EQ(Queued(), 3U);
    EXPECT_EQ(converter.RenderedPictures.size(), 3U);
}

TEST_F(ZekTest, LampStatesStopAtTheFirstMissingLabel) {
    _PartZekInfo zek;
    EXPECT_EQ(Queue(kLamp,
                    {{"General", {{"Area", "0 0 120 50"}, {"FigureFile", "bs_001.zek"}}},
                     {"Label001", {{"Pattern", "1"}, {"FrnColor", "0xff"}, {"BgColor", "00ff00"}}},
                     {"Label002", {{"Pattern", "3"}}},
                     {"Label004", {{"Pattern", "1"}}}},
                    &zek),
              201);
    ASSERT_EQ(zek.StatusCount, 2);
    EXPECT_EQ(zek.States[0].Pattern, 1);
    EXPECT_EQ(zek.States[0].FrnColor, 0xFFU);
    EXPECT_EQ(zek.States[0].BgColor, 0xFF00U);
    EXPECT_EQ(zek.States[1].Pattern, 0);

    // Without any label: queued with no state, listed with nTotalStatus 0 and no file.
    EXPECT_EQ(Queue(kLamp, {{"General", {{"Area", "0 0 60 50"}, {"FigureFile", "bs_001.zek"}}}}), 202);
    RenderAll();
    EXPECT_TRUE(fs::exists(targetLib / "Bmp201_0.dat"));
    EXPECT_TRUE(fs::exists(targetLib / "Bmp201_1.dat"));
    EXPECT_FALSE(fs::exists(targetLib / "Bmp202_0.dat"));

    std::ofstream(temp.Path() / "dst" / "G_Picture" / "G_Picture.xml")
        << R"(<G_Picture><G_bmplib CurBmpTotal="20" AllBmpTotal="210"/></G_Picture>)";
    EXPECT_EQ(converter.ApendZekInfo(), 0);
    pugi::xml_document index;
    ASSERT_TRUE(index.load_file((temp.Path() / "dst" / "G_Picture" / "G_Picture.xml").c_str()));
    const pugi::xml_node library = index.child("G_Picture").child("G_bmplib");
    EXPECT_EQ(library.attribute("CurBmpTotal").as_int(), 22);
    EXPECT_EQ(library.attribute("AllBmpTotal").as_int(), 212);
    const pugi::xml_node two = library.find_child_by_attribute("nId", "201");
    EXPECT_STREQ(two.attribute("szFilename").value(), "Bmp201");
    EXPECT_STREQ(two.attribute("nTotalStatus").value(), "2");
    std::vector<std::string> states;
    for (const pugi::xml_node state : two.children("MulStatus"))
        states.push_back(std::string(state.attribute("szFilename").value()) + " " +
                         state.attribute("dwMID").value());
    EXPECT_EQ(states, (std::vector<std::string>{"Bmp201_0.dat 0", "Bmp201_1.dat 1"}));
    const pugi::xml_node none = library.find_child_by_attribute("nId", "202");
    EXPECT_STREQ(none.attribute("szFilename").value(), "Bmp202");
    EXPECT_STREQ(none.attribute("nTotalStatus").value(), "0");
    EXPECT_FALSE(none.first_child());
}

// A picture index that cannot be read or written leaves the rendered pictures out of the library: an
// error that names the index and the reason.
TEST_F(ZekTest, AnIndexThatTakesNoEntriesIsAnError) {
    EXPECT_EQ(Queue(kLamp, {{"General", {{"Area", "0 0 60 50"}, {"FigureFile", "bs_001.zek"}}},
                            {"Label001", {{"Pattern", "1"}}}}),
              201);
    RenderAll();
    const fs::path index = temp.Path() / "dst" / "G_Picture" / "G_Picture.xml";
    struct Case {
        const char* name;
        const char* text; // nullptr: no index at all, or a FIFO
        bool fifo;
        bool diskFull;
        int result;
        const char* reason;
    };
    const std::vector<Case> cases{
        {"no index", nullptr, false, false, -1, "No such file or directory"},
        {"a FIFO for an index", nullptr, true, false, -1, "not a regular file"},
        {"no library node", "<G_Picture/>", false, false, -1, "G_bmplib"},
        {"not written", "<G_Picture><G_bmplib/></G_Picture>", false, true, -2, "File too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(index);
        if (c.text != nullptr)
            std::ofstream(index) << c.text;
        if (c.fifo) {
            ASSERT_EQ(mkfifo(index.c_str(), 0644), 0);
        }
        sink.entries.clear();
        {
            std::optional<convtest::FileSizeLimit> full;
            if (c.diskFull)
                full.emplace(16);
            EXPECT_EQ(converter.ApendZekInfo(), c.result);
        }
        if (c.text != nullptr) {
            EXPECT_EQ(convtest::ReadText(index), c.text);
        }
        ASSERT_EQ(sink.entries.size(), 1U);
        const _ReportItemInfo& item = sink.entries[0].item;
        EXPECT_EQ(item.ErrorType, kErrorTypeError);
        EXPECT_EQ(std::string(item.PartName), "G_bmplib");
        // Named by its place in the project, not by the folder the project is being built in.
        EXPECT_NE(std::string(item.caption).find("G_Picture/G_Picture.xml"), std::string::npos)
            << item.caption;
        EXPECT_EQ(std::string(item.caption).find(converter.TargetDir), std::string::npos) << item.caption;
        EXPECT_NE(std::string(item.caption).find(c.reason), std::string::npos) << item.caption;
    }
}

// Numeric displays without a drawing, or with the plain frame drawing, get the flat coloured look.
TEST_F(ZekTest, DisplaysWithoutADrawingGetTheFlatLook) {
    struct Case {
        const char* figure; // nullptr: no FigureFile
        const char* bg;
        const char* light;
        const char* shadow;
    };
    for (const Case& c :
         {Case{nullptr, "0xff0000", "0xff0000 -1", "0xff0000 -1"},
          Case{nullptr, "0xffffff", "0xffffff 0", "0xffffff 0"}, Case{nullptr, "0", "0 0", "0 0"},
          Case{"dp_zc00.zek", "0x00ff00", "0x00ff00 -1", "0xb79d7f -1"},
          // As project files hold colours: the colour and its flag. The light takes the colour.
          Case{nullptr, "0xff0000 0", "0xff0000 -1", "0xff0000 -1"},
          Case{"dp_zc00.zek", "0xffffff 0", "0xffffff 0", "0xb79d7f -1"}}) {
        SCOPED_TRACE(c.bg);
        converter.DrawAttrFlag = false;
        MavoNodeMap nodes = {{"General", {{"Area", "0 0 80 20"}, {"BgColor", c.bg}}}};
        if (c.figure != nullptr)
            nodes["General"]["FigureFile"] = c.figure;
        EXPECT_EQ(Queue(kDisplay, nodes), -1);
        EXPECT_TRUE(converter.DrawAttrFlag);
        EXPECT_EQ(converter.DrawAttrMap["light"], c.light);
        EXPECT_EQ(converter.DrawAttrMap["shadow"], c.shadow);
    }
    EXPECT_EQ(Queued(), 0U);
}

TEST_F(ZekTest, RenderedStatesShowTheDrawingAtThePartsSize) {
    // bs_001 is 120 x 50: state 0 lights a square at the left (14..34, 18..32), state 1 one at the right.
    _PartZekInfo zek;
    ASSERT_EQ(Queue(kLamp,
                    {{"General", {{"Area", "0 0 240 100"}, {"FigureFile", "bs_001.zek"}}},
                     {"Label001", {}},
                     {"Label002", {}}},
                    &zek),
              201);
    RenderAll();
    const magick::Picture off = ReadPicture("Bmp201_0.dat");
    const magick::Picture on = ReadPicture("Bmp201_1.dat");
    ASSERT_EQ(off.width, 240);
    ASSERT_EQ(off.height, 100);
    ASSERT_EQ(on.width, 240);
    // Scaled twice: the left square covers (28..68, 36..64), the right one (172..212, 36..64).
    EXPECT_EQ(off.Pixel(48, 50), Rgba(0x80, 0x80, 0x80));
    EXPECT_EQ(on.Pixel(192, 50), Rgba(0xFF, 0xFF, 0xFF));
    EXPECT_NE(off.Pixel(192, 50), on.Pixel(192, 50));
    EXPECT_NE(off.Pixel(48, 50), on.Pixel(48, 50));
}

TEST_F(ZekTest, QuarterTurnRendersTheDrawingTurned) {
    // The same drawing in a 50 x 120 part, turned by a quarter: the lit square moves from the left end to
    // one end of the upright picture.
    ASSERT_EQ(Queue(kLamp,
                    {{"General", {{"Area", "0 0 50 120"}, {"FigureFile", "bs_001.zek"}, {"DispDirect", "1"}}},
                     {"Label001", {}}}),
              201);
    RenderAll();
    const magick::Picture turned = ReadPicture("Bmp201_0.dat");
    ASSERT_EQ(turned.width, 50);
    ASSERT_EQ(turned.height, 120);
    const std::string grey = Rgba(0x80, 0x80, 0x80);
    // The square of state 0 spans 14..34 along the drawing's length; turned, along the picture's height.
    const bool nearTop = turned.Pixel(25, 24) == grey;
    const bool nearBottom = turned.Pixel(25, 120 - 24) == grey;
    EXPECT_TRUE(nearTop != nearBottom) << "the lit square is at neither end of the turned picture";
    EXPECT_NE(turned.Pixel(25, 60), grey);
}

TEST_F(ZekTest, FillColourMakesEveryStateAPlainArea) {
    _PartZekInfo use;
    use.PictureId = 301;
    use.Width = 30;
    use.Height = 20;
    use.FillColor = 0x0000FF; // red as a COLORREF
    use.States = {{0, 0, 0}, {1, 0xFF, 0xFF00}};
    use.StatusCount = 2;
    std::vector<_PartZekInfo> uses = {use};
    EXPECT_EQ(converter.DealZek((ShippedData() / "zek" / "Switch" / "bs_001.zek").string(), uses), 0);
    for (const char* name : {"Bmp301_0.dat", "Bmp301_1.dat"}) {
        const magick::Picture picture = ReadPicture(name);
        ASSERT_EQ(picture.width, 30) << name;
        std::string red;
        for (int i = 0; i < 30 * 20; ++i)
            red += Rgba(0xFF, 0, 0);
        EXPECT_EQ(picture.rgba, red) << name;
    }
}

// A part whose picture cannot be made gets none (no number of a file the project lacks), and a warning
// under the part that names the drawing and says why; a drawing is tried once.
TEST_F(ZekTest, PartsWhosePictureCannotBeMadeAreWarnedAndGetNone) {
    fs::create_directories(temp.Path() / "data" / "zek" / "Switch");
    fs::copy_file(ShippedData() / "ZEKPath.xml", temp.Path() / "data" / "ZEKPath.xml");
    fs::copy_file(ShippedData() / "zek" / "Switch" / "key_001.zek",
                  temp.Path() / "data" / "zek" / "Switch" / "key.zek");
    std::ofstream(temp.Path() / "data" / "zek" / "Switch" / "torn.zek") << "<zek width=\"10\" height=";
    fs::create_directory(temp.Path() / "data" / "zek" / "Switch" / "folder.zek");
    CConverPrj local{temp.Path() / "data"};
    local.HighestPictureId = 200;
    local.CurScreenNo = 4;
    local.CurPartName = "Start";
    const auto queue = [&local](const char* area, const char* figure) {
        MavoNodeMap nodes{{"General", {{"Area", area}, {"FigureFile", figure}}}};
        _PartZekInfo zek;
        return local.ConverPartPicture(kKey, nodes, zek);
    };
    struct Case {
        const char* what;
        const char* figure;
        const char* area;
        const char* reason;
    };
    const Case cases[] = {
        {"a drawing the library lacks", "gone.zek", "0 0 40 20", "No such file or directory"},
        {"a drawing that is a folder", "folder.zek", "0 0 40 20", "not a regular file"},
        {"a drawing the library cannot read", "torn.zek", "0 0 40 20", nullptr},
        {"a part of no width", "key.zek", "10 0 10 20", "0 x 20"},
        {"a part too large to draw", "key.zek", "0 0 100000 100000", "100000 x 100000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sink.entries.clear();
        EXPECT_EQ(queue(c.area, c.figure), -1);
        ASSERT_EQ(sink.entries.size(), 1U);
        const _ReportItemInfo& item = sink.entries[0].item;
        EXPECT_EQ(item.ErrorType, kErrorTypeWarning);
        EXPECT_EQ(item.id, kReportLevel3);
        EXPECT_EQ(item.ScreenID, 4);
        EXPECT_EQ(item.PartName, "Start");
        const std::string caption = item.caption;
        EXPECT_NE(caption.find(c.figure), std::string::npos) << caption;
        EXPECT_NE(caption.find(c.reason != nullptr ? c.reason : LangText("STR_2534")), std::string::npos)
            << caption;
    }
    EXPECT_TRUE(local.PictureQueue.empty());
    EXPECT_TRUE(local.RenderedPictures.empty());

    // The drawing that opens is queued; a second part showing the missing one is warned again.
    EXPECT_EQ(queue("0 0 40 20", "key.zek"), 201);
    sink.entries.clear();
    local.CurPartName = "Stop";
    EXPECT_EQ(queue("0 0 40 20", "gone.zek"), -1);
    ASSERT_EQ(sink.entries.size(), 1U);
    EXPECT_EQ(sink.entries[0].item.PartName, "Stop");
}

TEST_F(ZekTest, UsesThatCannotBeDrawnWriteNothingAndTheOthersGoOn) {
    _PartZekInfo empty;
    empty.PictureId = 401;
    empty.Width = 0;
    empty.Height = 20;
    empty.States = {{0, 0, 0}};
    _PartZekInfo huge = empty;
    huge.PictureId = 402;
    huge.Width = 1000000;
    huge.Height = 1000000;
    _PartZekInfo fine = empty;
    fine.PictureId = 403;
    fine.Width = 20;
    huge.ScreenNo = 3;
    huge.PartName = "Tank";
    std::vector<_PartZekInfo> uses = {empty, huge, fine};
    EXPECT_EQ(converter.DealZek((ShippedData() / "zek" / "Switch" / "key_001.zek").string(), uses), 0);
    EXPECT_FALSE(fs::exists(targetLib / "Bmp401_0.dat"));
    EXPECT_FALSE(fs::exists(targetLib / "Bmp402_0.dat"));
    EXPECT_EQ(ReadPicture("Bmp403_0.dat").width, 20);
    // Rendering comes after the screens: its errors have a section of their own, each with the part that
    // first showed the picture.
    ASSERT_EQ(sink.entries.size(), 3U);
    EXPECT_EQ(sink.entries[0].item.id, kReportLevel1);
    EXPECT_EQ(sink.entries[0].item.ErrorType, kErrorTypeInfo);
    const struct {
        const char* picture;
        int screen;
        const char* part;
        const char* size;
    } expected[] = {{"Bmp401_0.dat", -1, "", "0 x 20"}, {"Bmp402_0.dat", 3, "Tank", "1000000 x 1000000"}};
    for (std::size_t i = 0; i < 2; ++i) {
        const _ReportItemInfo& item = sink.entries[i + 1].item;
        const std::string caption = item.caption;
        EXPECT_EQ(item.id, kReportLevel2);
        EXPECT_EQ(item.parentTypeID, kReportLevel1);
        EXPECT_EQ(item.ErrorType, kErrorTypeError);
        EXPECT_EQ(item.ScreenID, expected[i].screen);
        EXPECT_EQ(item.PartName, expected[i].part);
        EXPECT_NE(caption.find(expected[i].picture), std::string::npos) << caption;
        EXPECT_NE(caption.find("key_001.zek"), std::string::npos) << caption;
        EXPECT_NE(caption.find(expected[i].size), std::string::npos) << caption;
    }

    // A drawing that no longer opens: every picture of its uses is an error, in the same section.
    sink.entries.clear();
    EXPECT_EQ(converter.DealZek((temp.Path() / "absent.zek").string(), uses), -2);
    ASSERT_EQ(sink.entries.size(), 3U);
    for (const auto& entry : sink.entries) {
        EXPECT_EQ(entry.item.id, kReportLevel2);
        EXPECT_EQ(entry.item.ErrorType, kErrorTypeError);
        EXPECT_NE(std::string(entry.item.caption).find("absent.zek"), std::string::npos)
            << entry.item.caption;
    }
}

// An engine that opens no drawing, giving `unread` as the reason (empty: the file was read and is no
// drawing).
class RefusingEngine final : public CZekEngineApi {
public:
    std::error_code unread;
    Handle CreateZEKEngine() override { return this; }
    int ZEKOpenFileU(Handle, const std::filesystem::path&, std::error_code& reason) override {
        reason = unread;
        return 0;
    }
    int ZEKSetZEKRect(Handle, std::int32_t, std::int32_t, std::int32_t, std::int32_t) override { return 1; }
    int ZEKSetParam(Handle, int, std::uint32_t) override { return 1; }
    int ZEKSetStatus(Handle, std::uint32_t) override { return 1; }
    int ZEKRotate(Handle, int) override { return 1; }
    int ZEKDraw(Handle, std::span<std::uint8_t>, int, int, std::uint32_t) override { return 1; }
    int ZEKCloseFile(Handle) override { return 1; }
    int DestroyZEKEngine(Handle) override { return 1; }
};

// A drawing the library cannot read (an I/O error, no permission, no descriptor left, a read that cannot be
// made yet) is a damaged data folder, which fails the conversion (DataReadFailure names it, with the reason)
// and which no item of a part stands for, whether the parts queue it or it is rendered; a missing drawing, or
// one that is no drawing, is an error of the pictures that use it, with its own reason.
TEST_F(ZekTest, ADrawingThatCannotBeReadIsTheDataFoldersDamage) {
    RefusingEngine engine;
    converter.ZekEngine = &engine;
    const fs::path drawing = temp.Path() / "drawing.zek";
    std::ofstream(drawing) << "<zek/>";
    _PartZekInfo use;
    use.PictureId = 501;
    use.Width = 10;
    use.Height = 10;
    use.States = {{0, 0, 0}};
    std::vector<_PartZekInfo> uses = {use};
    const struct {
        std::errc unread; // std::errc{}: none
        std::string said;
        bool damage;
    } cases[] = {
        {std::errc::io_error, "Input/output error", true},
        {std::errc::permission_denied, SystemReason(std::make_error_code(std::errc::permission_denied)),
         true},
        {std::errc::too_many_files_open, "Too many open files", true},
        {std::errc::resource_unavailable_try_again, "Resource temporarily unavailable", true},
        {std::errc::no_such_file_or_directory,
         SystemReason(std::make_error_code(std::errc::no_such_file_or_directory)), false},
        {std::errc{}, LangText("STR_2534"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        engine.unread = c.unread == std::errc{} ? std::error_code() : std::make_error_code(c.unread);
        for (const bool rendered : {false, true}) {
            converter.DataReadFailure.clear();
            converter.DrawingProblems.clear();
            converter.RenderSectionStarted = false;
            sink.entries.clear();
            const std::string problem = rendered ? std::string() : converter.DrawingProblem(drawing.string());
            if (rendered) {
                EXPECT_EQ(converter.DealZek(drawing.string(), uses), -2);
            }
            if (c.damage) {
                EXPECT_EQ(converter.DataReadFailure,
                          FormatLangText("STR_9606", drawing.string() + ": " + c.said));
                EXPECT_TRUE(problem.empty()) << problem;
                EXPECT_TRUE(sink.entries.empty());
                continue;
            }
            EXPECT_TRUE(converter.DataReadFailure.empty()) << converter.DataReadFailure;
            if (!rendered) {
                EXPECT_EQ(problem, c.said);
                continue;
            }
            ASSERT_EQ(sink.entries.size(), 2U);
            EXPECT_NE(std::string(sink.entries[1].item.caption).find(c.said), std::string::npos)
                << sink.entries[1].item.caption;
        }
    }
}

// An engine that cannot be made, and one that refuses to draw: the drawing's uses get no files.
class FailingEngine final : public CZekEngineApi {
public:
    bool create = false;
    int closed = 0;
    int destroyed = 0;
    Handle CreateZEKEngine() override { return create ? this : nullptr; }
    int ZEKOpenFileU(Handle, const std::filesystem::path&, std::error_code&) override { return 1; }
    int ZEKSetZEKRect(Handle, std::int32_t, std::int32_t, std::int32_t, std::int32_t) override { return 1; }
    int ZEKSetParam(Handle, int, std::uint32_t) override { return 1; }
    int ZEKSetStatus(Handle, std::uint32_t) override { return 1; }
    int ZEKRotate(Handle, int) override { return 1; }
    int ZEKDraw(Handle, std::span<std::uint8_t>, int, int, std::uint32_t) override { return 0; }
    int ZEKCloseFile(Handle) override { return ++closed; }
    int DestroyZEKEngine(Handle) override { return ++destroyed; }
};

TEST_F(ZekTest, EngineFailuresWriteNoPictures) {
    FailingEngine engine;
    converter.ZekEngine = &engine;
    _PartZekInfo use;
    use.PictureId = 501;
    use.Width = 10;
    use.Height = 10;
    use.States = {{0, 0, 0}};
    use.ScreenNo = 2;
    use.PartName = "Valve";
    std::vector<_PartZekInfo> uses = {use};
    EXPECT_EQ(converter.DealZek("any.zek", uses), -1);
    engine.create = true;
    EXPECT_EQ(converter.DealZek("any.zek", uses), 0);
    EXPECT_FALSE(fs::exists(targetLib / "Bmp501_0.dat"));
    EXPECT_EQ(engine.closed, 1);
    EXPECT_EQ(engine.destroyed, 1);
    // One section, and an error for the picture each time it was not made, with the engine's reason.
    ASSERT_EQ(sink.entries.size(), 3U);
    EXPECT_EQ(sink.entries[0].item.id, kReportLevel1);
    const std::string reasons[] = {LangText("STR_2533"), LangText("STR_2536")};
    for (std::size_t i = 0; i < 2; ++i) {
        const _ReportItemInfo& item = sink.entries[i + 1].item;
        EXPECT_EQ(item.ErrorType, kErrorTypeError);
        EXPECT_EQ(item.ScreenID, 2);
        EXPECT_EQ(item.PartName, "Valve");
        EXPECT_NE(std::string(item.caption).find("Bmp501_0.dat"), std::string::npos) << item.caption;
        EXPECT_NE(std::string(item.caption).find(reasons[i]), std::string::npos) << item.caption;
    }
}

} // namespace
