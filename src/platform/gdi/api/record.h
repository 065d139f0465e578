// The recording mode: while a thread records, every GDI call it makes is written as one line of the
// replay script format, so tests can check the calls drawing code makes (and replay them under wine).
#pragma once

#include "win32/wintypes.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace mavo::gdi {

bool recording();

// One recorded line; it is appended when the object goes out of scope. Build it only when recording(). It
// throws nothing: memory that runs out while it is built marks the recording, which StopRecording reports.
class RecordLine {
public:
    explicit RecordLine(std::string_view name);
    ~RecordLine();
    RecordLine(const RecordLine&) = delete;
    RecordLine& operator=(const RecordLine&) = delete;

    RecordLine& n(int64_t value);
    RecordLine& hex(uint32_t value);
    RecordLine& object(const void* handle);
    RecordLine& text(std::string_view bytes);
    RecordLine& text(const char* bytes, int64_t length); // length -1: up to the NUL
    RecordLine& points(const POINT* points, int64_t count);
    RecordLine& rect(const RECT* rect);
    RecordLine& logfont(const LOGFONTA* font);
    RecordLine& bits(const void* data, int width, int height, UINT planes, UINT bits_per_pixel);
    RecordLine& dib(const void* packed, UINT usage);

private:
    void put(std::string_view piece);

    std::string line_;
};

// Gives a handle made by a recorded call the next object number.
void record_made(const void* handle);

} // namespace mavo::gdi
