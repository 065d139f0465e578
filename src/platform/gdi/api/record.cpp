#include "gdi/api/record.h"

#include "gdi/gdi_ext.h"
#include "gdi/objects/stock.h"
#include "gdi/replayscript.h"
#include "win32/winapi.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>
#include <utility>

namespace mavo::gdi {

namespace {

struct Recording {
    std::string text;
    std::unordered_map<const void*, int64_t> numbers;
    int64_t next = 1;
    // Memory ran out while a call was recorded: the text misses a part, and StopRecording says so.
    bool out_of_memory = false;
};

// Owned by the thread's recording, from StartRecording to StopRecording. A plain pointer: a thread_local
// with a destructor is registered with the C library at its first use, in every thread that draws, and that
// registration ends the process when it finds no memory.
thread_local Recording* active = nullptr;

Recording* current_recording() {
    return active;
}

} // namespace

bool recording() {
    return current_recording() != nullptr;
}

namespace {

// Every step that adds to the recording (a piece of a line, a line, an object's number) is taken through
// here. A recorded call may be made from a destructor (DeleteObject, SelectObject putting an object back)
// while another exception is on its way, so memory that runs out in the step does not leave the call: it
// marks the recording, whose text then goes nowhere, and later steps are skipped.
template <typename Step>
void record_step(Step&& step) noexcept {
    Recording* r = current_recording();
    if (r == nullptr || r->out_of_memory) {
        return;
    }
    try {
        step(*r);
    } catch (const std::bad_alloc&) {
        r->out_of_memory = true;
    }
}

// Writes the line that makes, in a replay, an object the recording did not see made: one made before it
// started, a stock object above all (every device context starts with them selected, and drawing code
// puts them back). The line makes it as it is now. False for an object the script cannot make so (a
// bitmap, a pattern brush, a region made before the recording).
bool record_existing(const void* handle) {
    auto* object = const_cast<void*>(handle);
    for (int index = WHITE_BRUSH; index <= DC_PEN; ++index) {
        if (stock_object(index) == object) {
            RecordLine("GetStockObject").n(index);
            return true;
        }
    }
    switch (GetObjectType(object)) {
    case OBJ_PEN: {
        LOGPEN pen{};
        if (GetObjectA(object, sizeof pen, &pen) != sizeof pen) {
            return false;
        }
        RecordLine("CreatePen").n(pen.lopnStyle).n(pen.lopnWidth.x).hex(pen.lopnColor);
        return true;
    }
    case OBJ_BRUSH: {
        LOGBRUSH brush{};
        if (GetObjectA(object, sizeof brush, &brush) != sizeof brush || brush.lbStyle != BS_SOLID) {
            return false;
        }
        RecordLine("CreateSolidBrush").hex(brush.lbColor);
        return true;
    }
    case OBJ_FONT: {
        LOGFONTA font{};
        if (GetObjectA(object, sizeof font, &font) != sizeof font) {
            return false;
        }
        RecordLine("CreateFontIndirectA").logfont(&font);
        return true;
    }
    default:
        return false;
    }
}

} // namespace

RecordLine::RecordLine(std::string_view name) {
    put(name);
}

RecordLine::~RecordLine() {
    record_step([&](Recording& r) {
        r.text += line_;
        r.text += '\n';
    });
}

void RecordLine::put(std::string_view piece) {
    record_step([&](Recording&) { line_ += piece; });
}

RecordLine& RecordLine::n(int64_t value) {
    char buf[24] = {' '};
    const auto end = std::to_chars(buf + 1, buf + sizeof buf, value).ptr;
    put(std::string_view(buf, static_cast<size_t>(end - buf)));
    return *this;
}

RecordLine& RecordLine::hex(uint32_t value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, " 0x%06X", value);
    put(buf);
    return *this;
}

RecordLine& RecordLine::object(const void* handle) {
    if (handle == nullptr) {
        return n(0);
    }
    Recording* r = current_recording();
    if (r == nullptr) {
        return n(-1);
    }
    if (auto it = r->numbers.find(handle); it != r->numbers.end()) {
        return n(it->second);
    }
    // Its line goes before this one, which is appended when it is complete.
    if (record_existing(handle)) {
        record_made(handle);
        // Not numbered where memory ran out; the recording is then marked.
        if (auto it = r->numbers.find(handle); it != r->numbers.end()) {
            return n(it->second);
        }
    }
    return n(-1);
}

RecordLine& RecordLine::text(std::string_view bytes) {
    record_step([&](Recording&) { replayscript::AppendString(line_, bytes); });
    return *this;
}

RecordLine& RecordLine::points(const POINT* pts, int64_t count) {
    n(count);
    for (int64_t i = 0; pts != nullptr && i < count; ++i) {
        n(pts[i].x);
        n(pts[i].y);
    }
    return *this;
}

RecordLine& RecordLine::rect(const RECT* r) {
    return r != nullptr ? n(r->left).n(r->top).n(r->right).n(r->bottom) : n(0).n(0).n(0).n(0);
}

RecordLine& RecordLine::text(const char* bytes, int64_t length) {
    if (bytes == nullptr) {
        return text(std::string_view());
    }
    const size_t count = length < 0 ? std::strlen(bytes) : static_cast<size_t>(length);
    return text(std::string_view(bytes, std::min<size_t>(count, 1u << 20)));
}

RecordLine& RecordLine::logfont(const LOGFONTA* lf) {
    if (lf == nullptr) {
        return n(0);
    }
    char face[LF_FACESIZE + 1] = {};
    std::memcpy(face, lf->lfFaceName, LF_FACESIZE);
    return n(lf->lfHeight)
        .n(lf->lfWidth)
        .n(lf->lfEscapement)
        .n(lf->lfOrientation)
        .n(lf->lfWeight)
        .n(lf->lfItalic)
        .n(lf->lfUnderline)
        .n(lf->lfStrikeOut)
        .n(lf->lfCharSet)
        .text(std::string_view(face));
}

RecordLine& RecordLine::bits(const void* data, int width, int height, UINT planes, UINT bits_per_pixel) {
    put(" \"");
    if (data != nullptr && width > 0 && height > 0 && planes == 1 && bits_per_pixel <= 32 &&
        int64_t{width} * height <= (1 << 20)) {
        // Rows of device-dependent bitmaps are padded to 16 bits.
        const size_t size = static_cast<size_t>((int64_t{width} * bits_per_pixel + 15) / 16 * 2 * height);
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%02x", p[i]);
            put(buf);
        }
    }
    put("\"");
    return *this;
}

RecordLine& RecordLine::dib(const void* packed, UINT usage) {
    BITMAPINFOHEADER h{};
    if (packed != nullptr) {
        std::memcpy(&h, packed, sizeof h);
    }
    const int64_t rows = h.biHeight < 0 ? -int64_t{h.biHeight} : h.biHeight;
    if (packed == nullptr || h.biBitCount != 32 || h.biCompression != BI_RGB || h.biWidth < 1 ||
        int64_t{h.biWidth} * rows > (1 << 20)) {
        // Only the 32-bit form has a script spelling; others are noted with their size.
        return n(h.biWidth).n(h.biHeight).n(usage);
    }
    n(h.biWidth).n(h.biHeight);
    const auto* words = static_cast<const unsigned char*>(packed) + h.biSize;
    for (int64_t i = 0; i < int64_t{h.biWidth} * rows; ++i) {
        uint32_t v;
        std::memcpy(&v, words + i * 4, 4);
        char buf[16];
        std::snprintf(buf, sizeof buf, " 0x%08X", v);
        put(buf);
    }
    return usage != DIB_RGB_COLORS ? n(usage) : *this;
}

void record_made(const void* handle) {
    record_step([&](Recording& r) {
        const int64_t number = r.next++;
        if (handle != nullptr) {
            r.numbers[handle] = number;
        }
    });
}

void StartRecording() {
    auto recording = std::make_unique<Recording>();
    delete active;
    active = recording.release();
}

std::string StopRecording() {
    const std::unique_ptr<Recording> ended(std::exchange(active, nullptr));
    if (ended == nullptr) {
        return std::string();
    }
    if (ended->out_of_memory) {
        throw std::bad_alloc();
    }
    return std::move(ended->text);
}

} // namespace mavo::gdi
