// The source project reader: the rescaled copy of the font library.
//
// Font.hft is a 32-bit little-endian record count followed by records of 96 bytes; the record's font
// height (LOGFONT lfHeight) is the 32-bit little-endian integer at byte 36. The source file is never opened
// for writing: it is copied into the reader's private temporary folder and the copy is changed.
#include "foundation/language.h"
#include "foundation/log.h"
#include "foundation/mavo.h"
#include "foundation/numtext.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr std::uintmax_t kHeaderBytes = 4;
constexpr std::uintmax_t kRecordBytes = 96;
constexpr std::uintmax_t kHeightOffset = 36;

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

void CMavo::ModifyFontLib() {
    if (!m_bScale) {
        return;
    }
    std::error_code ec;
    if (!m_tempDir) {
        m_tempDir = CTempDir::Create("mavo2qx-font", ec);
    }
    const fs::path copy = m_tempDir ? m_tempDir->Path() / "FontTemp.hft" : fs::path();
    if (!m_tempDir || !fs::copy_file(m_fontLibPath, copy, fs::copy_options::overwrite_existing, ec)) {
        MAVO_LOG_ERROR("拷贝字体文件失败");
        return;
    }
    m_fontLibPath = copy;

    std::fstream file(copy, std::ios::in | std::ios::out | std::ios::binary);
    if (!file) {
        return;
    }
    const std::uintmax_t size = fs::file_size(copy, ec);
    unsigned char header[kHeaderBytes];
    if (ec || size < kHeaderBytes || !file.read(reinterpret_cast<char*>(header), sizeof header)) {
        MAVO_LOG_ERROR("字体文件没有记录数: " << copy.string());
        return;
    }
    // Only whole records that are really there are touched: a count that claims more (or is negative)
    // neither writes past the end nor moves before the first record.
    const std::int32_t claimed = ReadLe32(header);
    const std::uintmax_t present = (size - kHeaderBytes) / kRecordBytes;
    std::uintmax_t count = claimed < 0 ? 0 : static_cast<std::uintmax_t>(claimed);
    if (claimed < 0 || count > present) {
        count = std::min(count, present);
        MAVO_LOG_ERROR("字体文件记录数 " << claimed << " 与文件长度不符, 只处理 " << count
                                         << " 条: " << copy.string());
        m_skippedScreenMsgs.push_back(FormatLangText("STR_1092", claimed, static_cast<long long>(count)));
    }
    for (std::uintmax_t i = 0; i < count; ++i) {
        const auto at = static_cast<std::streamoff>(kHeaderBytes + i * kRecordBytes + kHeightOffset);
        unsigned char height[4];
        if (!file.seekg(at) || !file.read(reinterpret_cast<char*>(height), sizeof height)) {
            MAVO_LOG_ERROR("字体文件读取失败: " << copy.string());
            return;
        }
        WriteLe32(height, ScaleInt(ReadLe32(height), m_fScaleY));
        if (!file.seekp(at) || !file.write(reinterpret_cast<const char*>(height), sizeof height)) {
            MAVO_LOG_ERROR("字体文件写入失败: " << copy.string());
            return;
        }
    }
}
