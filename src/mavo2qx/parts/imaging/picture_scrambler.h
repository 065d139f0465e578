// The picture scrambler of the target picture library: every picture file in a QX project's G_bmplib is a PNG
// whose first 50 bytes (fewer for a shorter file) each have the low byte of one entry of this table added,
// modulo 256. Every writer of target pictures and every reader of them uses this one table; the project
// templates' built-in pictures are written with it too.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace mavo2qx::imaging {

inline constexpr std::array<std::uint32_t, 50> kPictureScrambleTable = {
    0x9D3801DC, 0x4D9202E5, 0xE62B31BA, 0xD967086B, 0xA3315FC8, 0x63E4E861, 0xA34AAF86, 0x0FEBC047,
    0x59E0B074, 0xA826A99D, 0x6C923E12, 0x5D1A19E3, 0x40925FE0, 0x1EC94299, 0xC952295E, 0x9D4A713F,
    0x3CED9A0C, 0x87626F55, 0x53937D6A, 0x6FFEE25B, 0x85E04AF8, 0x4B27ABD1, 0x0AE40636, 0xA0BF4937,
    0x514B1EA4, 0xD72A340D, 0x07E24FC2, 0x41B541D3, 0xB06D8110, 0x5E530409, 0xDC89A60E, 0xD408282F,
    0xC7119E3C, 0xBF1ED7C5, 0xAD3E151A, 0x99F9184B, 0x49786228, 0x091A2B41, 0xCE9868E6, 0xEEBEEE27,
    0xED0578D4, 0xDE1D3A7D, 0x73F22D72, 0x402245C3, 0x37AB4E40, 0xAB480179, 0xBAB1AEBE, 0x05D97B1F,
    0xDA170E6C, 0x75BE3C35};

// Scrambles a picture file's bytes in place; bytes from the 51st on are left alone.
inline void ScramblePicture(std::span<std::uint8_t> bytes) {
    for (std::size_t i = 0; i < bytes.size() && i < kPictureScrambleTable.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(bytes[i] + (kPictureScrambleTable[i] & 0xFFu));
    }
}

// Undoes ScramblePicture.
inline void UnscramblePicture(std::span<std::uint8_t> bytes) {
    for (std::size_t i = 0; i < bytes.size() && i < kPictureScrambleTable.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(bytes[i] - (kPictureScrambleTable[i] & 0xFFu));
    }
}

} // namespace mavo2qx::imaging
