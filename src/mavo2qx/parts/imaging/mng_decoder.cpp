// MNG and JNG through libmng: the file is displayed onto an RGBA canvas of our own, and the picture is that
// canvas once the first frame is shown. The canvas is made in the header callback, after its size has
// passed our check (a refused size aborts the display).
#include "decoders.h"
#include "libraryfailure.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <libmng.h>
#include <string>
#include <string_view>
#include <unordered_set>

namespace mavo2qx::imaging {

namespace {

// A looping animation without delays would keep the display going: the picture is taken after this many
// refreshes at most.
constexpr int kMaxRefreshes = 1000;

struct Display {
    std::span<const std::uint8_t> bytes;
    std::size_t pos = 0;
    std::optional<Picture> canvas;
    int refreshes = 0;
    std::uint32_t ticks = 0;
    CLibraryFailure failure{"the MNG data is damaged"};
};

Display& Of(mng_handle handle) {
    return *static_cast<Display*>(mng_get_userdata(handle));
}

// libmng leaves some row buffers behind when a file ends in the middle of an image, and its allocator
// callbacks carry no user data: the blocks of the decode running on this thread are listed here, and what
// libmng has not freed by the end of the decode is freed then.
thread_local std::unordered_set<void*>* t_blocks = nullptr;

// Called within libmng, through whose frames nothing may be thrown.
mng_ptr MNG_DECL Alloc(mng_size_t length) {
    void* block = std::calloc(1, length); // libmng expects zeroed memory
    if (t_blocks == nullptr || block == nullptr)
        return block;
    try {
        t_blocks->insert(block);
        return block;
    } catch (const std::bad_alloc&) {
        std::free(block);
        return nullptr;
    }
}

void MNG_DECL Free(mng_ptr pointer, mng_size_t) {
    if (t_blocks != nullptr)
        t_blocks->erase(pointer);
    std::free(pointer);
}

// Lists the blocks of one decode and frees those libmng left behind, after the handle is gone.
class BlockList {
public:
    BlockList() { t_blocks = &m_blocks; }
    ~BlockList() {
        t_blocks = nullptr;
        for (void* block : m_blocks)
            std::free(block);
    }
    BlockList(const BlockList&) = delete;
    BlockList& operator=(const BlockList&) = delete;

private:
    std::unordered_set<void*> m_blocks;
};

mng_bool MNG_DECL OpenStream(mng_handle) {
    return MNG_TRUE;
}

mng_bool MNG_DECL CloseStream(mng_handle) {
    return MNG_TRUE;
}

mng_bool MNG_DECL ReadData(mng_handle handle, mng_ptr buffer, mng_uint32 length, mng_uint32p read) {
    Display& d = Of(handle);
    const std::size_t n = std::min<std::size_t>(length, d.bytes.size() - d.pos);
    std::memcpy(buffer, d.bytes.data() + d.pos, n);
    d.pos += n;
    *read = static_cast<mng_uint32>(n);
    return MNG_TRUE;
}

mng_bool MNG_DECL OnError(mng_handle handle, mng_int32 code, mng_int8, mng_chunkid, mng_uint32, mng_int32,
                          mng_int32, mng_pchar text) {
    char message[256];
    std::snprintf(message, sizeof message, "libmng error %d%s%s", static_cast<int>(code), text ? ": " : "",
                  text ? text : "");
    Of(handle).failure.Note(message);
    return MNG_FALSE;
}

// Called within libmng: memory that runs out for the canvas stops the display, and is thrown once libmng
// has returned.
mng_bool MNG_DECL ProcessHeader(mng_handle handle, mng_uint32 width, mng_uint32 height) {
    Display& d = Of(handle);
    std::string error;
    try {
        d.canvas = NewPicture(width, height, error);
    } catch (const std::bad_alloc&) {
        error.clear();
        d.failure.Note("the canvas does not fit in memory");
    }
    if (!d.canvas) {
        if (!error.empty())
            d.failure.Note(error.c_str());
        return MNG_FALSE;
    }
    // The canvas starts transparent: what the first frame leaves uncovered stays so.
    std::fill(d.canvas->rgba.begin(), d.canvas->rgba.end(), 0);
    return mng_set_canvasstyle(handle, MNG_CANVAS_RGBA8) == MNG_NOERROR ? MNG_TRUE : MNG_FALSE;
}

mng_ptr MNG_DECL CanvasLine(mng_handle handle, mng_uint32 line) {
    Display& d = Of(handle);
    if (!d.canvas || line >= static_cast<mng_uint32>(d.canvas->height))
        return MNG_NULL;
    return d.canvas->Row(static_cast<std::int32_t>(line)).data();
}

mng_bool MNG_DECL Refresh(mng_handle handle, mng_uint32, mng_uint32, mng_uint32, mng_uint32) {
    return ++Of(handle).refreshes < kMaxRefreshes ? MNG_TRUE : MNG_FALSE;
}

mng_uint32 MNG_DECL TickCount(mng_handle handle) {
    return Of(handle).ticks += 10;
}

mng_bool MNG_DECL SetTimer(mng_handle, mng_uint32) {
    return MNG_TRUE;
}

std::uint32_t Be32At(std::span<const std::uint8_t> bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
           std::uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

// libmng decodes the JPEG data of a JNG image with libjpeg and offers no way to stop it, and each scan of a
// progressive JPEG is a pass over the whole picture: a JNG image with more scans than a JPEG file may have
// is refused before libmng sees it. The scans of an image are counted by their start markers (FF DA) in its
// JPEG data chunks, colour (JDAT) and alpha (JDAA) apart; compressed data never holds that pair, so the
// count is never lower than the number of scans.
bool HasTooManyJngScans(std::span<const std::uint8_t> bytes) {
    struct Stream {
        int scans = 0;
        std::uint8_t previous = 0;
        bool Take(std::span<const std::uint8_t> data) {
            for (const std::uint8_t byte : data) {
                if (previous == 0xFF && byte == 0xDA && ++scans > kMaxJpegScans)
                    return true;
                previous = byte;
            }
            return false;
        }
    };
    Stream colour;
    Stream alpha;
    for (std::size_t pos = 8; pos + 12 <= bytes.size();) {
        const std::uint32_t length = Be32At(bytes, pos);
        if (length > bytes.size() - pos - 12)
            break; // cut short: libmng says so
        const std::string_view type(reinterpret_cast<const char*>(bytes.data() + pos + 4), 4);
        const std::span<const std::uint8_t> data = bytes.subspan(pos + 8, length);
        if (type == "JHDR") {
            colour = {};
            alpha = {};
        } else if ((type == "JDAT" && colour.Take(data)) || (type == "JDAA" && alpha.Take(data))) {
            return true;
        }
        pos += std::size_t{length} + 12;
    }
    return false;
}

} // namespace

DecodeResult DecodeMng(std::span<const std::uint8_t> bytes) {
    if (HasTooManyJngScans(bytes))
        return DecodeResult::Fail("the JNG image has more than " + std::to_string(kMaxJpegScans) + " scans");
    const BlockList blocks; // made first, so it outlives the handle's cleanup
    Display display;
    display.bytes = bytes;
    mng_handle handle = mng_initialize(&display, Alloc, Free, MNG_NULL);
    if (handle == MNG_NULL) {
        display.failure.Note("libmng cannot start");
        return display.failure.Failed();
    }
    struct Cleanup {
        mng_handle* handle;
        ~Cleanup() { mng_cleanup(handle); }
    } cleanup{&handle};
    if (mng_setcb_openstream(handle, OpenStream) != MNG_NOERROR ||
        mng_setcb_closestream(handle, CloseStream) != MNG_NOERROR ||
        mng_setcb_readdata(handle, ReadData) != MNG_NOERROR ||
        mng_setcb_errorproc(handle, OnError) != MNG_NOERROR ||
        mng_setcb_processheader(handle, ProcessHeader) != MNG_NOERROR ||
        mng_setcb_getcanvasline(handle, CanvasLine) != MNG_NOERROR ||
        mng_setcb_refresh(handle, Refresh) != MNG_NOERROR ||
        mng_setcb_gettickcount(handle, TickCount) != MNG_NOERROR ||
        mng_setcb_settimer(handle, SetTimer) != MNG_NOERROR ||
        mng_set_canvasstyle(handle, MNG_CANVAS_RGBA8) != MNG_NOERROR ||
        mng_set_maxcanvaswidth(handle, kMaxPictureSide) != MNG_NOERROR ||
        mng_set_maxcanvasheight(handle, kMaxPictureSide) != MNG_NOERROR) {
        display.failure.Note("libmng cannot start");
        return display.failure.Failed();
    }

    const mng_retcode result = mng_readdisplay(handle);
    display.failure.ThrowIfOutOfMemory();
    // A timer wait means the first frame is on the canvas and the animation would go on; a display stopped
    // after its refreshes ran out has shown its first frame too.
    if (!display.canvas || (result != MNG_NOERROR && result != MNG_NEEDTIMERWAIT && display.refreshes == 0))
        return display.failure.Failed();
    return DecodeResult::Ok(std::move(*display.canvas));
}

} // namespace mavo2qx::imaging
