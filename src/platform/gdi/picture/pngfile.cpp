#include "gdi/picture/pngfile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>
#include <vector>
#include <zlib.h>

#if defined(_WIN32)
#include <process.h>
#define MAVO_GETPID _getpid
#else
#include <unistd.h>
#define MAVO_GETPID getpid
#endif

namespace mavo::gdi {

namespace {

void put32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    put32(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0, out.data() + start, static_cast<uInt>(out.size() - start));
    put32(out, static_cast<uint32_t>(crc));
}

// A temporary name beside `file` that no other writer uses: the process and a counter, and a file of that
// name that exists already is never opened.
FILE* OpenTemporary(const std::filesystem::path& file, std::filesystem::path& tmp) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path name = ".";
        name += file.filename();
        name += ".";
        name += std::to_string(MAVO_GETPID());
        name += "-";
        name += std::to_string(counter++);
        name += ".tmp";
        tmp = file;
        tmp.replace_filename(name);
#if defined(_WIN32)
        std::error_code ec;
        if (std::filesystem::exists(tmp, ec))
            continue;
        if (FILE* f = _wfopen(tmp.c_str(), L"wb"))
            return f;
#else
        // "x": created here, or not at all.
        if (FILE* f = std::fopen(tmp.c_str(), "wbx"))
            return f;
        if (errno != EEXIST)
            return nullptr;
#endif
    }
    return nullptr;
}

bool write_whole(const std::filesystem::path& file, const void* data, size_t size) {
    std::filesystem::path tmp;
    FILE* f = OpenTemporary(file, tmp);
    if (f == nullptr)
        return false;
    const bool written = std::fwrite(data, 1, size, f) == size;
    int reason = written ? 0 : errno;
    if (std::fclose(f) != 0 && reason == 0)
        reason = errno;
    std::error_code ec;
    if (reason == 0) {
        std::filesystem::rename(tmp, file, ec);
        if (ec) {
            const std::error_condition c = ec.default_error_condition();
            reason = c.category() == std::generic_category() ? c.value() : EIO;
        }
    }
    if (reason != 0) {
        // The temporary file goes; errno keeps the reason of the failed step.
        std::error_code ignored;
        std::filesystem::remove(tmp, ignored);
        errno = reason;
        return false;
    }
    return true;
}

} // namespace

bool WritePng(const std::filesystem::path& file, std::span<const uint32_t> bgra, int width, int height) {
    if (width < 1 || height < 1 || bgra.size() / static_cast<size_t>(width) < static_cast<size_t>(height)) {
        errno = EINVAL;
        return false;
    }
    std::vector<uint8_t> raw;
    raw.reserve(static_cast<size_t>(height) * (static_cast<size_t>(width) * 4 + 1));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0); // filter: none
        for (int x = 0; x < width; ++x) {
            const uint32_t p =
                bgra[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
            raw.push_back(static_cast<uint8_t>(p >> 16));
            raw.push_back(static_cast<uint8_t>(p >> 8));
            raw.push_back(static_cast<uint8_t>(p));
            raw.push_back(static_cast<uint8_t>(p >> 24));
        }
    }
    uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packed_size);
    if (const int z = compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), 6);
        z != Z_OK) {
        errno = z == Z_MEM_ERROR ? ENOMEM : EINVAL;
        return false;
    }
    packed.resize(packed_size);
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    put32(header, static_cast<uint32_t>(width));
    put32(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8-bit RGBA, no interlace
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", packed);
    chunk(out, "IEND", {});
    return write_whole(file, out.data(), out.size());
}

bool WriteRaw(const std::filesystem::path& file, std::span<const uint32_t> bgra) {
    return write_whole(file, bgra.data(), bgra.size_bytes());
}

bool WriteBytes(const std::filesystem::path& file, std::string_view bytes) {
    return write_whole(file, bytes.data(), bytes.size());
}

} // namespace mavo::gdi
