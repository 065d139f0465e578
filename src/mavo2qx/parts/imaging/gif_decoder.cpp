// GIF through giflib, read record by record (never slurped: giflib would allocate whatever an image
// descriptor claims). The first image is drawn over a transparent logical screen; its transparent colour
// index, from the graphic control extension before it, stays transparent.
#include "decoders.h"
#include "libraryfailure.h"

#include <algorithm>
#include <cstring>
#include <gif_lib.h>
#include <string>
#include <vector>

namespace mavo2qx::imaging {

namespace {

struct Source {
    std::span<const std::uint8_t> bytes;
    std::size_t pos = 0;
};

// giflib's read callback: copies up to `length` bytes from the current position and returns how
// many it gave, so near the end it returns fewer and at the end 0, which giflib takes as a short
// read; a non-positive `length` gives 0 and moves nothing.
int Read(GifFileType* gif, GifByteType* out, int length) {
    auto* src = static_cast<Source*>(gif->UserData);
    if (length <= 0)
        return 0;
    const std::size_t n =
        std::min<std::size_t>(static_cast<std::size_t>(length), src->bytes.size() - src->pos);
    std::memcpy(out, src->bytes.data() + src->pos, n);
    src->pos += n;
    return static_cast<int>(n);
}

// giflib's failure by its code, or memory that ran out since `failure` began (thrown).
DecodeResult GifError(const CLibraryFailure& failure, int code) {
    // An allocation that failed since the decode began goes on as std::bad_alloc rather than as
    // giflib's code, which is only reported when no allocation failed.
    failure.ThrowIfOutOfMemory();
    const char* text = GifErrorString(code);
    return DecodeResult::Fail(std::string("giflib: ") + (text ? text : "unknown error"));
}

} // namespace

DecodeResult DecodeGif(std::span<const std::uint8_t> bytes) {
    Source src{bytes};
    // Whether memory ran out is the record's word, not giflib's code for it.
    const CLibraryFailure failure("giflib failed");
    int code = 0;
    // `src` reaches Read through the handle's UserData; when the open fails, `code` holds giflib's
    // reason.
    GifFileType* gif = DGifOpen(&src, Read, &code);
    if (gif == nullptr)
        return GifError(failure, code);
    // Closes the handle on every return after a successful open, including one that throws.
    struct Cleanup {
        GifFileType* gif;
        ~Cleanup() {
            int ignored = 0;
            DGifCloseFile(gif, &ignored);
        }
    } cleanup{gif};

    // -1 means no transparent index; each graphic control extension before the image sets it
    // again, so the last one wins and one without the flag clears it.
    int transparent = -1;
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &record) == GIF_ERROR)
            return GifError(failure, gif->Error);
        if (record == TERMINATE_RECORD_TYPE)
            return DecodeResult::Fail("the GIF has no image");
        if (record == EXTENSION_RECORD_TYPE) {
            int kind = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &kind, &block) == GIF_ERROR)
                return GifError(failure, gif->Error);
            // block[0] is the sub-block's length, so at least 4 guarantees block[4] exists; bit 0
            // of block[1] flags transparency and block[4] is the index, e.g. {4, 0x01, x, x, 7}
            // makes index 7 transparent.
            if (kind == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4)
                transparent = (block[1] & 1) != 0 ? block[4] : -1;
            // The remaining sub-blocks are read through to the end so that the next record type is
            // read from its start.
            while (block != nullptr)
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
                    return GifError(failure, gif->Error);
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE)
            continue;

        if (DGifGetImageDesc(gif) == GIF_ERROR)
            return GifError(failure, gif->Error);
        const GifImageDesc& desc = gif->Image;
        std::string error;
        // Only PictureSizeAllowed writes `error`, so an empty `error` means a zero size or
        // negative offset was refused.
        if (desc.Width <= 0 || desc.Height <= 0 || desc.Left < 0 || desc.Top < 0 ||
            !PictureSizeAllowed(static_cast<std::uint64_t>(desc.Width),
                                static_cast<std::uint64_t>(desc.Height), error))
            return DecodeResult::Fail(error.empty() ? "the GIF image has no pixels" : error);
        // A screen smaller than the image (some writers leave it 0) is taken as the image's extent.
        const std::uint64_t width = std::max<std::uint64_t>(static_cast<std::uint64_t>(gif->SWidth),
                                                            static_cast<std::uint64_t>(desc.Left) +
                                                                static_cast<std::uint64_t>(desc.Width));
        // E.g. SWidth 0, Left 10, Width 20 gives a width of 30; with SWidth 100 the width stays
        // 100.
        const std::uint64_t height = std::max<std::uint64_t>(static_cast<std::uint64_t>(gif->SHeight),
                                                             static_cast<std::uint64_t>(desc.Top) +
                                                                 static_cast<std::uint64_t>(desc.Height));
        std::optional<Picture> picture = NewPicture(width, height, error);
        if (!picture)
            return DecodeResult::Fail(error);
        // Starts fully transparent, so screen area outside the image and transparent indices keep
        // alpha 0.
        std::fill(picture->rgba.begin(), picture->rgba.end(), 0);
        // The image's local colour map wins over the global one; with neither, every index is
        // drawn black.
        const ColorMapObject* map = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
        std::vector<GifPixelType> line(static_cast<std::size_t>(desc.Width));
        auto putRow = [&](int row) {
            const std::int32_t y = desc.Top + row;
            for (int i = 0; i < desc.Width; ++i) {
                const int index = line[static_cast<std::size_t>(i)];
                if (index == transparent)
                    continue;
                std::uint8_t* p = picture->Pixel(desc.Left + i, y);
                // An index past the map's colours is drawn opaque black instead of reading outside
                // Colors.
                if (map != nullptr && index < map->ColorCount) {
                    p[0] = map->Colors[index].Red;
                    p[1] = map->Colors[index].Green;
                    p[2] = map->Colors[index].Blue;
                } else {
                    p[0] = p[1] = p[2] = 0;
                }
                p[3] = 0xFF;
            }
        };
        if (desc.Interlace) {
            // The four interlace passes give each row exactly once; for a height of 10 they give
            // rows 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
            static constexpr int kStart[] = {0, 4, 2, 1};
            static constexpr int kStep[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int row = kStart[pass]; row < desc.Height; row += kStep[pass]) {
                    if (DGifGetLine(gif, line.data(), desc.Width) == GIF_ERROR)
                        return GifError(failure, gif->Error);
                    putRow(row);
                }
        } else {
            for (int row = 0; row < desc.Height; ++row) {
                if (DGifGetLine(gif, line.data(), desc.Width) == GIF_ERROR)
                    return GifError(failure, gif->Error);
                putRow(row);
            }
        }
        // Only the first image is decoded; records after it are never read.
        return DecodeResult::Ok(std::move(*picture));
    }
}

} // namespace mavo2qx::imaging
