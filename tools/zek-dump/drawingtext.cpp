/*
 * Converts drawing text from code page 936 to UTF-8: on Windows through UTF-16 with the system
 * calls, elsewhere with AnsiToUtf8.
 */
#include "drawingtext.h"

#if defined(_WIN32)
#include "win32/winapi.h"
#else
#include "foundation/strconv.h"
#endif

std::string DrawingTextToUtf8(std::string_view cp936) {
#if defined(_WIN32)
    // An empty input returns at once, before any length query.
    if (cp936.empty()) {
        return {};
    }
    const int size = static_cast<int>(cp936.size());
    // Each conversion is called twice, first with no buffer to get the length, then to fill a
    // buffer of that length.
    const int wide = MultiByteToWideChar(936, 0, cp936.data(), size, nullptr, 0);
    std::wstring w(static_cast<size_t>(wide), L'\0');
    MultiByteToWideChar(936, 0, cp936.data(), size, w.data(), wide);
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, w.data(), wide, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), wide, out.data(), bytes, nullptr, nullptr);
    return out;
#else
    // The converter's conversion: undecodable bytes become U+FFFD.
    return AnsiToUtf8(cp936);
#endif
}
