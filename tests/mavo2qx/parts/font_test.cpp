// The font library conversion, over hand-built source libraries: records of 96 bytes with ANSI (CP936)
// names become records of 160 bytes with UTF-16 names, and six default fonts are appended.
#include "driver/converprj.h"
#include "foundation/language.h"
#include "support/convtest.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string Le32(std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    return {static_cast<char>(u), static_cast<char>(u >> 8), static_cast<char>(u >> 16),
            static_cast<char>(u >> 24)};
}

std::int32_t GetLe32(const std::string& bytes, std::size_t at) {
    std::uint32_t u = 0;
    for (std::size_t i = 0; i < 4; ++i)
        u |= std::uint32_t{static_cast<std::uint8_t>(bytes.at(at + i))} << (8 * i);
    return static_cast<std::int32_t>(u);
}

std::string Field(std::string text, std::size_t size) {
    text.resize(size, '\0');
    return text;
}

// The 28 bytes from height to pitch and family, every byte telling.
std::string LogFontMiddle(std::int32_t height, std::int32_t weight) {
    return Le32(height) + Le32(7) + Le32(900) + Le32(450) + Le32(weight) +
           std::string("\x01\x01\x00\x86\x03\x02\x04\x31", 8);
}

std::string SourceRecord(std::int32_t number, const std::string& ansiName, std::int32_t height,
                         const std::string& ansiFace) {
    return Le32(number) + Field(ansiName, 32) + LogFontMiddle(height, 700) + Field(ansiFace, 32);
}

// A 32-unit UTF-16 field holding the given text (given as UTF-16LE bytes).
std::string Utf16Field(const std::string& utf16le) {
    return Field(utf16le, 64);
}

const std::string kSongTi16 = std::string("\x8b\x5b\x53\x4f", 4); // 宋体 in UTF-16LE
const std::string kSongTiAnsi = "\xcb\xce\xcc\xe5";               // 宋体 in CP936

std::string Ascii16(const std::string& ascii) {
    std::string out;
    for (char c : ascii)
        out += std::string{c, '\0'};
    return out;
}

class FontTest : public ::testing::Test {
protected:
    convtest::TempFolder temp;
    CConverPrj converter{convtest::FixtureData()};
    convtest::RecordingSink sink;
    ConvertStatistics statistics;
    std::optional<ReportScope> scope;
    fs::path source;
    fs::path target;

    void SetUp() override {
        scope.emplace(&sink, statistics);
        converter.TargetDir = temp.Path().string();
        source = temp.Path() / "source.hft";
        target = temp.Path() / "Font.hft";
    }

    static void Write(const fs::path& file, const std::string& bytes) {
        std::ofstream(file, std::ios::binary) << bytes;
    }

    // The record at index i of the written target.
    std::string TargetRecord(const std::string& bytes, std::size_t i) const {
        return bytes.substr(4 + i * 160, 160);
    }

    // Checks the six default records that follow `converted` converted records, numbered from `first`.
    void ExpectDefaultFonts(const std::string& bytes, std::size_t converted, std::int32_t first) const {
        const std::int32_t heights[6] = {14, 20, 26, 30, 36, 46};
        for (std::size_t i = 0; i < 6; ++i) {
            const std::string record = TargetRecord(bytes, converted + i);
            SCOPED_TRACE("default font " + std::to_string(i));
            EXPECT_EQ(GetLe32(record, 0), first + static_cast<std::int32_t>(i));
            EXPECT_EQ(record.substr(4, 64),
                      Utf16Field(kSongTi16 + Ascii16("_" + std::to_string(heights[i]))));
            // LOGFONTW: the height, width, escapement, orientation 0, FW_NORMAL, DEFAULT_CHARSET, the rest 0.
            EXPECT_EQ(record.substr(68, 28), Le32(heights[i]) + Le32(0) + Le32(0) + Le32(0) + Le32(400) +
                                                 std::string("\0\0\0\1\0\0\0\0", 8));
            EXPECT_EQ(record.substr(96, 64), Utf16Field(kSongTi16));
        }
    }
};

TEST_F(FontTest, ConvertsEveryRecordAndAppendsTheSixDefaultFonts) {
    const std::string name32 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"; // exactly 32 bytes: no terminator
    Write(source, Le32(3) + SourceRecord(1, "Title", 24, "Arial") +
                      SourceRecord(2, kSongTiAnsi, -16, kSongTiAnsi) + SourceRecord(5, name32, 30, name32));
    // The template is longer than what is written: its tail stays.
    const std::string tail = "TEMPLATE-TAIL";
    Write(target, Le32(0) + std::string(9 * 160, 'x') + tail);

    EXPECT_EQ(converter.ConverFont(source.string()), 0);
    const std::string bytes = convtest::ReadText(target);
    ASSERT_EQ(bytes.size(), 4 + 9 * 160 + tail.size());
    EXPECT_EQ(GetLe32(bytes, 0), 9);

    const std::string first = TargetRecord(bytes, 0);
    EXPECT_EQ(GetLe32(first, 0), 1);
    EXPECT_EQ(first.substr(4, 64), Utf16Field(Ascii16("Title")));
    EXPECT_EQ(first.substr(68, 28), LogFontMiddle(24, 700));
    EXPECT_EQ(first.substr(96, 64), Utf16Field(Ascii16("Arial")));

    const std::string chinese = TargetRecord(bytes, 1);
    EXPECT_EQ(chinese.substr(4, 64), Utf16Field(kSongTi16));
    EXPECT_EQ(chinese.substr(96, 64), Utf16Field(kSongTi16));

    const std::string full = TargetRecord(bytes, 2);
    EXPECT_EQ(GetLe32(full, 0), 5);
    EXPECT_EQ(full.substr(4, 64), Ascii16(name32));
    EXPECT_EQ(full.substr(96, 64), Ascii16(name32));

    ExpectDefaultFonts(bytes, 3, 6);
    EXPECT_EQ(bytes.substr(bytes.size() - tail.size()), tail);

    const auto items = sink.WithCaption(LangText("STR_3000"));
    ASSERT_EQ(items.size(), 1U);
    EXPECT_EQ(items[0].PartName, "FontLib");
    EXPECT_EQ(items[0].ScreenID, -1);
    EXPECT_EQ(items[0].id, kReportLevel2);
    EXPECT_EQ(items[0].ErrorType, kErrorTypeInfo);
}

TEST_F(FontTest, EmptySourceGivesTheSixDefaultFontsNumberedFromOne) {
    Write(source, Le32(0));
    Write(target, Le32(0));
    EXPECT_EQ(converter.ConverFont(source.string()), 0);
    const std::string bytes = convtest::ReadText(target);
    ASSERT_EQ(bytes.size(), 4U + 6 * 160);
    EXPECT_EQ(GetLe32(bytes, 0), 6);
    ExpectDefaultFonts(bytes, 0, 1);
}

// A font library that cannot be read, the new project's included, means the fonts were not converted, which
// must not look like success: an error item below the font library's item names the file and the reason.
// A source that cannot be read leaves the template's library as it was; without a target library the source
// is not read at all.
TEST_F(FontTest, LibrariesThatCannotBeReadAreErrorsNamingTheFileAndTheReason) {
    const std::string templateBytes = Le32(2) + std::string(320, 't');
    struct Case {
        const char* what;
        bool withTarget;
        std::string sourceName;
        bool fifo;
        int result;
        const char* reason;
    };
    const Case cases[] = {
        {"no target library", false, "source.hft", false, -1, "No such file or directory"},
        {"missing source", true, "missing.hft", false, 0, "No such file or directory"},
        {"source that is a FIFO", true, "fifo.hft", true, 0, "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(target);
        sink.entries.clear();
        Write(source, Le32(0));
        if (c.withTarget)
            Write(target, templateBytes);
        const fs::path from = temp.Path() / c.sourceName;
        if (c.fifo) {
            fs::remove(from);
            ASSERT_EQ(mkfifo(from.c_str(), 0644), 0);
        }
        EXPECT_EQ(converter.ConverFont(from.string()), c.result);
        if (c.withTarget)
            EXPECT_EQ(convtest::ReadText(target), templateBytes);
        else
            EXPECT_FALSE(fs::exists(target));
        // The source by its path; the new project's library by its place in the project.
        const std::string named = c.withTarget ? from.string() : "Font.hft";
        std::vector<std::string> errors;
        for (const auto& entry : sink.entries)
            if (entry.item.ErrorType == kErrorTypeError && entry.item.PartName == "FontLib" &&
                entry.item.id == kReportLevel3)
                errors.push_back(entry.item.caption);
        ASSERT_EQ(errors.size(), 1U);
        EXPECT_NE(errors[0].find(named), std::string::npos) << errors[0];
        if (!c.withTarget) {
            EXPECT_EQ(errors[0].find(target.string()), std::string::npos) << errors[0];
        }
        EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
    }
}

// A count that claims more records than the file holds (or a negative one) converts only the records
// present, and says so; the target never gets records made of nothing.
TEST_F(FontTest, RecordCountBeyondTheFileConvertsWhatIsThere) {
    struct Case {
        std::int32_t claimed;
        int present;
    };
    for (const Case c : {Case{1000000, 1}, Case{-5, 1}, Case{2, 1}}) {
        SCOPED_TRACE(c.claimed);
        std::string bytes = Le32(c.claimed);
        for (int i = 0; i < c.present; ++i)
            bytes += SourceRecord(40 + i, "F", 12, "Face");
        Write(source, bytes + "half a record");
        Write(target, Le32(0));
        sink.entries.clear();

        EXPECT_EQ(converter.ConverFont(source.string()), 0);
        const std::string written = convtest::ReadText(target);
        const std::size_t converted = c.claimed < 0 ? 0 : static_cast<std::size_t>(c.present);
        ASSERT_EQ(written.size(), 4 + (converted + 6) * 160);
        EXPECT_EQ(GetLe32(written, 0), static_cast<std::int32_t>(converted + 6));
        ExpectDefaultFonts(written, converted, converted == 0 ? 1 : 41);
        bool warned = false;
        for (const auto& entry : sink.entries)
            warned |= entry.item.ErrorType == kErrorTypeWarning && entry.item.PartName == "FontLib";
        EXPECT_TRUE(warned);
    }
}

} // namespace
