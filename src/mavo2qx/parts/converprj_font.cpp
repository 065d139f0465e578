// Conversion of the font library. The source Font.hft holds ANSI records of 96 bytes, the target's records of
// 160 bytes with UTF-16 names; both are little-endian with a 32-bit record count in front:
//
//   source record: number (4), name (32 bytes, CP936), LOGFONTA from height to pitch and family (28), face
//   (32) target record: number (4), name (32 UTF-16 units), the same 28 bytes, face (32 UTF-16 units)
//
// The target library is rewritten from its first byte and never shortened: whatever the template held
// beyond the written records stays. The driver reads the six default fonts back from the last 960 bytes.
#include "driver/converprj.h"
#include "foundation/fileio.h"
#include "foundation/format.h"
#include "foundation/language.h"
#include "foundation/log.h"
#include "foundation/mavo.h"
#include "foundation/pathjoin.h"
#include "foundation/readlimits.h"
#include "foundation/reportitem.h"
#include "foundation/strconv.h"
#include "foundation/systemreason.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <system_error>

namespace {

constexpr std::size_t kCountBytes = 4;
constexpr std::size_t kSourceRecord = 96;
constexpr std::size_t kTargetRecord = 160;
constexpr std::size_t kSourceNameBytes = 32;
constexpr std::size_t kNameUnits = 32;
constexpr std::size_t kLogFontBytes = 28; // height, width, escapement, orientation, weight, eight bytes

// Cell heights of the default font appended to every converted library, in record order.
constexpr std::array<std::int32_t, 6> kDefaultHeights = {14, 20, 26, 30, 36, 46};
constexpr const char* kDefaultFace = "宋体";

std::int32_t GetLe32(std::string_view bytes, std::size_t at) {
    std::uint32_t u = 0;
    for (std::size_t i = 0; i < 4; ++i)
        u |= std::uint32_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
    return static_cast<std::int32_t>(u);
}

void PutLe32(std::string& out, std::int32_t value) {
    const auto u = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

// A name field of 32 UTF-16 units: a shorter name padded with zero units, a longer one cut at 32 units
// without a terminator.
void PutName(std::string& out, std::string_view utf8) {
    std::string units = Utf8ToUtf16Le(utf8);
    units.resize(kNameUnits * 2, '\0');
    out += units;
}

// The ANSI text of a 32-byte field: up to its first NUL, or all 32 bytes when it has none.
std::string AnsiField(std::string_view field) {
    return AnsiToUtf8(field.substr(0, std::min(field.find('\0'), field.size())));
}

// An error of the font library, below its section's item: which file, and what went wrong with it.
void AddFontLibError(std::string_view strId, const std::string& file, const std::error_code& error) {
    AddReportError(kReportLevel2, kReportLevel3, -1, std::nullopt, "FontLib",
                   FormatLangText(strId, file, SystemReason(error)));
}

} // namespace

int CConverPrj::ConverFont(std::string srcFontLib, bool ownCopy, bool* sourceRead) {
    if (sourceRead != nullptr)
        *sourceRead = false;
    const std::filesystem::path target = std::filesystem::path(TargetDir) / "Font.hft";
    std::error_code ec;
    const bool regular = std::filesystem::is_regular_file(target, ec);
    // The template's copy that cannot be looked at is lost as surely as one that cannot be read.
    if (ec && !IsNotFound(ec)) {
        NoteReadBackFailure(target, ec);
        return -1;
    }
    if (!regular) {
        MAVO_LOG_ERROR("画字体文件不存在: " << target.string());
        // The new project has no font library at all: that must not look like a converted one.
        AddReportInfo(kReportLevel1, kReportLevel2, -1, "FontLib", LangText("STR_3000"));
        AddFontLibError("STR_3002", TargetFileName(target),
                        ec ? ec : std::make_error_code(std::errc::no_such_file_or_directory));
        return -1;
    }
    AddReportInfo(kReportLevel1, kReportLevel2, -1, "FontLib", LangText("STR_3000"));

    std::string source;
    if (const std::error_code error = ReadFileBytes(srcFontLib, source, kMaxFontLibBytes)) {
        MAVO_LOG_ERROR("打开字体文件失败: " << srcFontLib << ": " << error.message());
        // The rescaled copy that this conversion wrote and cannot read back fails it, as one it could not
        // write does.
        if (ownCopy && IsReadError(error)) {
            NoteReadBackFailure(srcFontLib, error);
            return -1;
        }
        AddFontLibError("STR_3002", srcFontLib, error);
        return 0;
    }
    if (sourceRead != nullptr)
        *sourceRead = true;
    std::string templateBytes;
    if (const std::error_code error = ReadFileBytes(target, templateBytes, kMaxFontLibBytes)) {
        MAVO_LOG_ERROR("打开字体文件失败: " << target.string() << ": " << error.message());
        if (IsReadError(error)) {
            NoteReadBackFailure(target, error);
            return -1;
        }
        AddFontLibError("STR_3002", TargetFileName(target), error);
        return 0;
    }

    // Only the records that are in the file are converted: a count that claims more (or is negative)
    // would otherwise fill the target with records made of nothing.
    const std::int32_t claimed = source.size() >= kCountBytes ? GetLe32(source, 0) : 0;
    const std::size_t present =
        source.size() >= kCountBytes ? (source.size() - kCountBytes) / kSourceRecord : 0;
    const std::size_t count = claimed < 0 ? 0 : std::min(static_cast<std::size_t>(claimed), present);
    if (claimed < 0 || static_cast<std::size_t>(claimed) != count) {
        MAVO_LOG_ERROR("字体文件记录数 " << claimed << " 与文件长度不符, 只转换 " << count
                                         << " 条: " << srcFontLib);
        AddReportAlarm(kReportLevel1, kReportLevel2, -1, "FontLib",
                       FormatLangText("STR_3001", claimed, static_cast<long long>(count)));
    }

    std::string out;
    out.reserve(kCountBytes + (count + kDefaultHeights.size()) * kTargetRecord);
    PutLe32(out, static_cast<std::int32_t>(count + kDefaultHeights.size()));
    std::int32_t lastNumber = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view record =
            std::string_view(source).substr(kCountBytes + i * kSourceRecord, kSourceRecord);
        lastNumber = GetLe32(record, 0);
        PutLe32(out, lastNumber);
        PutName(out, AnsiField(record.substr(4, kSourceNameBytes)));
        out += record.substr(36, kLogFontBytes);
        PutName(out, AnsiField(record.substr(64, kSourceNameBytes)));
    }
    for (std::size_t i = 0; i < kDefaultHeights.size(); ++i) {
        const std::int32_t height = kDefaultHeights[i];
        // The number continues from the last converted record; it wraps like the 32-bit field it fills.
        PutLe32(out, static_cast<std::int32_t>(static_cast<std::uint32_t>(lastNumber) + i + 1));
        PutName(out, FormatWString("%s_%d", kDefaultFace, height));
        PutLe32(out, height);
        PutLe32(out, 0);                                // width
        PutLe32(out, 0);                                // escapement
        PutLe32(out, 0);                                // orientation
        PutLe32(out, 400);                              // weight: normal
        out += std::string_view("\0\0\0\1\0\0\0\0", 8); // italic, underline, strike-out, DEFAULT_CHARSET, ...
        PutName(out, kDefaultFace);
    }
    if (templateBytes.size() > out.size())
        out.append(templateBytes, out.size(), std::string::npos);

    if (const std::error_code error = WriteFileAtomic(target, out)) {
        MAVO_LOG_ERROR("写字体文件失败: " << target.string() << ": " << error.message());
        AddFontLibError("STR_3003", TargetFileName(target), error);
        return 0;
    }
    return 0;
}
