#include "gdi/picture/pngfile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <new>
#include <string>
#include <system_error>
#include <utility>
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

// A temporary name beside `file` that no other writer uses: the process and a counter, and a file of that
// name that exists already is never opened.
FILE* OpenTemporary(const std::filesystem::path& file, std::filesystem::path& tmp) {
    static std::atomic<unsigned> counter{0};
    using Text = std::filesystem::path::string_type;
    const Text filename = file.filename().native();
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Built as text and made a path at once: a path whose change runs out of memory half way may be
        // left unfit even to be destroyed. The file's own name gives way to the temporary one.
        Text name = file.native();
        name.resize(name.size() - filename.size());
        name += Text::value_type('.');
        name += filename;
        const std::string suffix =
            "." + std::to_string(MAVO_GETPID()) + "-" + std::to_string(counter++) + ".tmp";
        name.append(suffix.begin(), suffix.end());
        tmp = std::filesystem::path(std::move(name));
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

// The temporary file a write goes to, however the write ends (memory that runs out in the middle too):
// closed, and removed unless it took the file's name.
class Temporary {
public:
    explicit Temporary(const std::filesystem::path& file) : m_file(OpenTemporary(file, m_name)) {}
    ~Temporary() {
        // errno keeps the reason of the write's failed step.
        const int reason = errno;
        if (m_file != nullptr)
            std::fclose(m_file);
        if (m_opened && !m_kept) {
            std::error_code ignored;
            std::filesystem::remove(m_name, ignored);
        }
        errno = reason;
    }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;

    FILE* file() const { return m_file; }

    // Closes the file; false (errno saying why) when what it held did not all reach it.
    bool close() {
        FILE* f = std::exchange(m_file, nullptr);
        return std::fclose(f) == 0;
    }

    // Gives the closed file the name `file`; false (errno saying why) when it cannot.
    bool rename_to(const std::filesystem::path& file) {
        std::error_code ec;
        std::filesystem::rename(m_name, file, ec);
        if (ec) {
            const std::error_condition c = ec.default_error_condition();
            errno = c.category() == std::generic_category() ? c.value() : EIO;
            return false;
        }
        m_kept = true;
        return true;
    }

private:
    std::filesystem::path m_name;
    FILE* m_file;
    bool m_opened = m_file != nullptr;
    bool m_kept = false;
};

// Writes a file through `fill`, which writes the content into the open file and says whether all of it went
// (errno saying why not).
template <typename Fill>
bool write_whole(const std::filesystem::path& file, Fill&& fill) {
    Temporary tmp(file);
    if (tmp.file() == nullptr)
        return false;
    const bool written = fill(tmp.file());
    int reason = written ? 0 : errno;
    if (!tmp.close() && reason == 0)
        reason = errno;
    if (reason == 0)
        return tmp.rename_to(file);
    errno = reason;
    return false;
}

bool write_whole(const std::filesystem::path& file, const void* data, size_t size) {
    return write_whole(file, [&](FILE* f) { return std::fwrite(data, 1, size, f) == size; });
}

bool put(FILE* f, const void* data, size_t size) {
    return size == 0 || std::fwrite(data, 1, size, f) == size;
}

bool put32(FILE* f, uint32_t v) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                              static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
    return put(f, bytes, sizeof bytes);
}

// One chunk: the length of its data, its type, its data and the CRC of type and data.
bool chunk(FILE* f, const char* type, const uint8_t* data, size_t size) {
    const auto* typeBytes = reinterpret_cast<const Bytef*>(type);
    uLong crc = crc32(0, typeBytes, 4);
    // A null buffer would ask crc32 for its start value instead.
    if (size > 0)
        crc = crc32(crc, data, static_cast<uInt>(size));
    return put32(f, static_cast<uint32_t>(size)) && put(f, type, 4) && put(f, data, size) &&
           put32(f, static_cast<uint32_t>(crc));
}

// The compressed rows go out as IDAT chunks of this size (the last one smaller): a picture of any size is
// written with memory for one row and one chunk besides its pixels.
constexpr size_t kChunkSize = size_t{1} << 16;

// A deflate stream, ended when it goes.
class Deflate {
public:
    Deflate() : m_ready(deflateInit(&m_z, 6) == Z_OK) {}
    ~Deflate() {
        if (m_ready)
            deflateEnd(&m_z);
    }
    Deflate(const Deflate&) = delete;
    Deflate& operator=(const Deflate&) = delete;

    bool ready() const { return m_ready; }
    z_stream& z() { return m_z; }

private:
    z_stream m_z{};
    bool m_ready;
};

bool write_png(FILE* f, std::span<const uint32_t> bgra, int width, int height) {
    static constexpr uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    uint8_t header[13] = {};
    for (int i = 0; i < 4; ++i) {
        header[i] = static_cast<uint8_t>(static_cast<uint32_t>(width) >> (24 - 8 * i));
        header[4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(height) >> (24 - 8 * i));
    }
    header[8] = 8; // bits a channel
    header[9] = 6; // RGBA; then deflate, the standard filters and no interlace, each 0
    if (!put(f, kSignature, sizeof kSignature) || !chunk(f, "IHDR", header, sizeof header))
        return false;
    Deflate deflate;
    if (!deflate.ready()) {
        errno = ENOMEM; // the only way deflateInit fails with valid arguments
        return false;
    }
    z_stream& z = deflate.z();
    std::vector<uint8_t> row(static_cast<size_t>(width) * 4 + 1);
    std::vector<uint8_t> packed(kChunkSize);
    z.next_out = packed.data();
    z.avail_out = static_cast<uInt>(packed.size());
    // Deflates the input `z` holds (and, with Z_FINISH, ends the stream); each full buffer goes out as a
    // chunk.
    const auto pack = [&](int flush) {
        for (;;) {
            const int result = ::deflate(&z, flush);
            if (result == Z_STREAM_ERROR) {
                errno = EINVAL;
                return false;
            }
            const bool ended = result == Z_STREAM_END;
            if (z.avail_out == 0 || ended) {
                if (!chunk(f, "IDAT", packed.data(), packed.size() - z.avail_out))
                    return false;
                z.next_out = packed.data();
                z.avail_out = static_cast<uInt>(packed.size());
            }
            // Without Z_FINISH, deflate has taken the row once it leaves room in its output.
            if (ended || (flush == Z_NO_FLUSH && z.avail_in == 0 && z.avail_out != 0))
                return true;
        }
    };
    for (int y = 0; y < height; ++y) {
        row[0] = 0; // filter: none
        const uint32_t* pixel = bgra.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int x = 0; x < width; ++x) {
            uint8_t* out = &row[1 + static_cast<size_t>(x) * 4];
            out[0] = static_cast<uint8_t>(pixel[x] >> 16);
            out[1] = static_cast<uint8_t>(pixel[x] >> 8);
            out[2] = static_cast<uint8_t>(pixel[x]);
            out[3] = static_cast<uint8_t>(pixel[x] >> 24);
        }
        z.next_in = row.data();
        z.avail_in = static_cast<uInt>(row.size());
        if (!pack(Z_NO_FLUSH))
            return false;
    }
    return pack(Z_FINISH) && chunk(f, "IEND", nullptr, 0);
}

} // namespace

bool WritePng(const std::filesystem::path& file, std::span<const uint32_t> bgra, int width, int height) {
    if (width < 1 || height < 1 || bgra.size() / static_cast<size_t>(width) < static_cast<size_t>(height)) {
        errno = EINVAL;
        return false;
    }
    // Memory that runs out is a reason like any other: the file is not written.
    try {
        return write_whole(file, [&](FILE* f) { return write_png(f, bgra, width, height); });
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return false;
    }
}

bool WriteRaw(const std::filesystem::path& file, std::span<const uint32_t> bgra) {
    return write_whole(file, bgra.data(), bgra.size_bytes());
}

bool WriteBytes(const std::filesystem::path& file, std::string_view bytes) {
    return write_whole(file, bytes.data(), bytes.size());
}

} // namespace mavo::gdi
