// A copy of the sample project as a folder made on Chinese Windows arrives here after unpacking: the folder
// itself, and the files its CP936 project file and picture index name by Chinese names, named in CP936
// bytes; the picture folders in another letter case. mavo2qx-cli converts it as a user runs it, and the new
// project is checked from outside against what was put in by hand.
#include "parts/imaging/picture_scrambler.h"
#include "parts/magick.h"
#include "support/convtest.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <iconv.h>
#include <pugixml.hpp>
#include <string>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

const fs::path kSample = fs::path(MAVO_SOURCE_DIR) / "examples" / "FillingLine";

// The names, in UTF-8 as the project files mean them and in the CP936 bytes the disk holds.
const std::string kScreenName = "生产监控.hsc";
const std::string kScreenNameOnDisk = "\xC9\xFA\xB2\xFA\xBC\xE0\xBF\xD8.hsc";
const std::string kPictureName = "标志.bmp";
const std::string kPictureNameOnDisk = "\xB1\xEA\xD6\xBE.bmp";
const std::string kStateName = "风扇_1.bmp";
const std::string kStateNameOnDisk = "\xB7\xE7\xC9\xC8_1.bmp";
const std::string kFolderName = "灌装";
const std::string kFolderNameOnDisk = "\xB9\xE0\xD7\xB0";

// UTF-8 text as CP936 bytes, by the C library's converter.
std::string ToCp936(const std::string& utf8) {
    iconv_t cd = iconv_open("CP936", "UTF-8");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
    std::string out(utf8.size() * 2, '\0');
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    char* to = out.data();
    std::size_t outLeft = out.size();
    EXPECT_NE(iconv(cd, &in, &inLeft, &to, &outLeft), static_cast<std::size_t>(-1));
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

// Whether the bytes are UTF-8 throughout, by the C library's converter.
bool IsUtf8(const std::string& bytes) {
    iconv_t cd = iconv_open("UTF-8", "UTF-8");
    std::string out(bytes.size() + 16, '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* to = out.data();
    std::size_t outLeft = out.size();
    const bool ok = iconv(cd, &in, &inLeft, &to, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(cd);
    return ok;
}

void Replace(std::string& text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

void WriteFile(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(Cp936NamedProject, ConvertsWithEveryScreenAndPicture) {
    convtest::TempFolder temp;
    const fs::path source = temp.Path() / kFolderNameOnDisk;
    fs::rename(temp.Copy(kSample), source);

    // The project file in CP936 as Chinese Windows saves it, naming screen 2 by a Chinese name.
    std::string project = convtest::ReadText(source / "FillingLine.hmp");
    Replace(project, "encoding=\"utf-8\"", "encoding=\"gb2312\"");
    Replace(project, "ScrnFile=\"2.hsc\"", "ScrnFile=\"" + kScreenName + "\"");
    WriteFile(source / "FillingLine.hmp", ToCp936(project));
    fs::rename(source / "screens/2.hsc", source / "screens" / kScreenNameOnDisk);

    // The picture folders in lower case, and two pictures under Chinese names named in a CP936 index.
    fs::rename(source / "G_Picture", source / "g_picture");
    fs::rename(source / "g_picture/G_bmplib", source / "g_picture/g_bmplib");
    std::string index = convtest::ReadText(source / "g_picture/G_Picture.xml");
    Replace(index, "encoding=\"utf-8\"", "encoding=\"gb2312\"");
    Replace(index, "szFilename=\"logo.bmp\"", "szFilename=\"" + kPictureName + "\"");
    Replace(index, "szFilename=\"fan_1.bmp\"", "szFilename=\"" + kStateName + "\"");
    fs::remove(source / "g_picture/G_Picture.xml");
    WriteFile(source / "g_picture/g_picture.XML", ToCp936(index));
    fs::rename(source / "g_picture/g_bmplib/logo.bmp", source / "g_picture/g_bmplib" / kPictureNameOnDisk);
    fs::rename(source / "g_picture/g_bmplib/fan_1.bmp", source / "g_picture/g_bmplib" / kStateNameOnDisk);

    const fs::path out = temp.Path() / "out";
    fs::create_directory(out);
    setenv("XDG_STATE_HOME", (temp.Path() / "state").c_str(), 1);
    unsetenv("MAVO2QX_DATA_DIR");
    const fs::path err = temp.Path() / "stderr.txt";
    const fs::path json = temp.Path() / "stdout.json";
    const std::string command = std::string("'") + MAVO2QX_CLI + "' convert '" +
                                (source / "FillingLine.hmp").string() + "' --out-dir '" + out.string() +
                                "' --lang en --json 2>'" + err.string() + "' >'" + json.string() + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << convtest::ReadText(err);
    // The new folder is named in UTF-8 after the source folder's name, and the JSON result and the history
    // name it as it is on the disk, in UTF-8 throughout.
    const fs::path converted = out / (kFolderName + "_QX_1");
    ASSERT_TRUE(fs::is_directory(converted));
    const std::string result = convtest::ReadText(json);
    EXPECT_TRUE(IsUtf8(result)) << result;
    EXPECT_NE(result.find("\"project_dir\":\"" + converted.string() + "\""), std::string::npos) << result;
    const fs::path history = temp.Path() / "state" / "mavo2qx" / "ConverHistory.xml";
    EXPECT_TRUE(IsUtf8(convtest::ReadText(history)));
    pugi::xml_document records;
    ASSERT_TRUE(records.load_file(history.c_str()));
    EXPECT_EQ(fs::path(records.select_node("//Prj/@DstPrjPath").attribute().value()), converted);
    EXPECT_EQ(fs::path(records.select_node("//Prj/@SrcPrjPath").attribute().value()),
              temp.Path() / kFolderName / "FillingLine.hmp");

    // Screen 2 is listed under its name and written with the parts of its source file.
    pugi::xml_document target;
    ASSERT_TRUE(target.load_file((converted / "HMIProject.qx").c_str()));
    EXPECT_STREQ(target.select_node("//ScreenInfo[@ScrnNo='2']/@ScrnFile").attribute().value(),
                 kScreenName.c_str());
    pugi::xml_document screen;
    ASSERT_TRUE(screen.load_file((converted / "screens" / kScreenName).c_str()));
    for (const char* part :
         {"监控标题", "灌装温度", "批次号", "压力表", "液位", "设备状态", "设定速度", "报警滚动条", "风扇"})
        EXPECT_TRUE(screen.select_node(("//PartInfo[@PartName='" + std::string(part) + "']").c_str()))
            << part;

    // Every picture converted: logo (120 x 40) as picture 101, the fan's two states as picture 102, the tank
    // as 103; the report names no picture that could not be converted.
    for (const auto& [file, width, height] :
         {std::tuple{"Bmp101_0.dat", 120, 40}, std::tuple{"Bmp102_0.dat", 64, 64},
          std::tuple{"Bmp102_1.dat", 64, 64}, std::tuple{"Bmp103_0.dat", 48, 64}}) {
        SCOPED_TRACE(file);
        std::string bytes = convtest::ReadText(converted / "G_Picture/G_bmplib" / file);
        ASSERT_FALSE(bytes.empty());
        mavo2qx::imaging::UnscramblePicture(
            std::span(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()));
        const fs::path png = temp.Path() / (std::string(file) + ".png");
        WriteFile(png, bytes);
        const magick::Picture picture = magick::Read(png);
        EXPECT_EQ(picture.width, width);
        EXPECT_EQ(picture.height, height);
    }
    // The report is UTF-8 throughout and names the source project in text.
    const std::string reportBytes = convtest::ReadText(converted / "ReportFile/Report.xml");
    EXPECT_TRUE(IsUtf8(reportBytes));
    EXPECT_NE(reportBytes.find("/" + kFolderName + "/FillingLine.hmp"), std::string::npos);
    pugi::xml_document report;
    ASSERT_TRUE(report.load_file((converted / "ReportFile/Report.xml").c_str()));
    for (const pugi::xpath_node& item : report.select_nodes("//*[@caption]")) {
        const std::string caption = item.node().attribute("caption").value();
        EXPECT_FALSE(caption.starts_with("Picture ") &&
                     caption.find("could not be converted") != std::string::npos)
            << caption;
        EXPECT_FALSE(caption.starts_with("Screen ") &&
                     caption.find("outside the project folder") != std::string::npos)
            << caption;
    }
}

} // namespace
