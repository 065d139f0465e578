// The source project reader: the rescaled copy of the font library.
//
// Font.hft is a 32-bit little-endian record count followed by records of 96 bytes; the record's font
// height (LOGFONT lfHeight) is the 32-bit little-endian integer at byte 36. The source file is never opened
// for writing: it is read, rescaled in memory and written into the reader's private temporary folder; a copy
// that cannot be written is the conversion's failure, as the fonts would keep their unscaled heights.
#include "foundation/fileio.h"
#include "foundation/language.h"
#include "foundation/log.h"
#include "foundation/mavo.h"
#include "foundation/numtext.h"
#include "foundation/pathjoin.h"
#include "foundation/readlimits.h"
#include "foundation/strconv.h"
#include "foundation/systemreason.h"

#include <algorithm>
#include <cstdint>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kHeaderBytes = 4;
constexpr std::size_t kRecordBytes = 96;
constexpr std::size_t kHeightOffset = 36;

std::int32_t ReadLe32(const unsigned char* p) {
    const std::uint32_t u = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                            std::uint32_t(p[3]) << 24;
    return static_cast<std::int32_t>(u);
}

void WriteLe32(unsigned char* p, std::int32_t value) {
    const auto u = static_cast<std::uint32_t>(value);
    p[0] = static_cast<unsigned char>(u);
    p[1] = static_cast<unsigned char>(u >> 8);
    p[2] = static_cast<unsigned char>(u >> 16);
    p[3] = static_cast<unsigned char>(u >> 24);
}

} // namespace

std::optional<WriteFailure> CMavo::ModifyFontLib() {
    if (!m_bScale) {
        return std::nullopt;
    }
    std::string bytes;
    if (const std::error_code readError = ReadFileBytes(m_fontLibPath, bytes, kMaxFontLibBytes)) {
        MAVO_LOG_ERROR("拷贝字体文件失败: " << m_fontLibPath.string() << ": " << readError.message());
        // A library that is no file to read is named by the font conversion; one whose read failed may be
        // read there after all, and its fonts would keep their heights without a word (NoteFontHeightsKept).
        if (IsReadError(readError))
            m_fontLibScaleError = readError;
        return std::nullopt;
    }
    if (!m_tempDir) {
        std::error_code ec;
        m_tempDir = CTempDir::Create("mavo2qx-font", ec);
        if (!m_tempDir) {
            MAVO_LOG_ERROR("拷贝字体文件失败: " << CTempDir::Base().string() << ": " << ec.message());
            return WriteFailure{CTempDir::Base(), ec};
        }
    }
    const fs::path copy = m_tempDir->Path() / "FontTemp.hft";
    if (bytes.size() < kHeaderBytes) {
        MAVO_LOG_ERROR("字体文件没有记录数: " << m_fontLibPath.string());
    } else {
        // Only whole records that are really there are touched: a count that claims more (or is negative)
        // neither writes past the end nor moves before the first record.
        auto* data = reinterpret_cast<unsigned char*>(bytes.data());
        const std::int32_t claimed = ReadLe32(data);
        const std::size_t present = (bytes.size() - kHeaderBytes) / kRecordBytes;
        std::size_t count = claimed < 0 ? 0 : static_cast<std::size_t>(claimed);
        if (claimed < 0 || count > present) {
            count = std::min(count, present);
            MAVO_LOG_ERROR("字体文件记录数 " << claimed << " 与文件长度不符, 只处理 " << count
                                             << " 条: " << m_fontLibPath.string());
            m_skippedScreenMsgs.push_back(FormatLangText("STR_1092", claimed, static_cast<long long>(count)));
        }
        for (std::size_t i = 0; i < count; ++i) {
            unsigned char* height = data + kHeaderBytes + i * kRecordBytes + kHeightOffset;
            WriteLe32(height, ScaleInt(ReadLe32(height), m_fScaleY));
        }
    }
    if (const std::error_code written = WriteFileAtomic(copy, bytes)) {
        MAVO_LOG_ERROR("拷贝字体文件失败: " << copy.string() << ": " << written.message());
        return WriteFailure{copy, written};
    }
    m_fontLibPath = copy;
    m_fontLibOwnCopy = true;
    return std::nullopt;
}

void CMavo::NoteFontHeightsKept() {
    if (m_fontLibScaleError)
        m_skippedScreenMsgs.push_back(FormatLangText(
            "STR_9435", MixedToUtf8(NameBelow(m_fontLibPath, m_srcDir)), SystemReason(m_fontLibScaleError)));
}
