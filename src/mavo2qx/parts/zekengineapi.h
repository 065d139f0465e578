// The nine calls of the drawing library that the conversion renders part pictures with, behind an interface
// of plain types: the converter never sees a device context or a Windows type, and a test can hand the
// converter an engine of its own (one that fails to start, say) in place of the real library.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <system_error>

class CZekEngineApi {
public:
    using Handle = void*;

    virtual ~CZekEngineApi() = default;

    // Each returns what the library's function of the same name returns: nonzero for success. A call that
    // fails because memory ran out throws std::bad_alloc instead, as the converter's own code does.
    virtual Handle CreateZEKEngine() = 0;
    // On failure `unread` is the system's reason where the file could not be opened or read (a missing file
    // included), and empty where it was read and is no drawing.
    virtual int ZEKOpenFileU(Handle engine, const std::filesystem::path& file, std::error_code& unread) = 0;
    virtual int ZEKSetZEKRect(Handle engine, std::int32_t left, std::int32_t top, std::int32_t right,
                              std::int32_t bottom) = 0;
    virtual int ZEKSetParam(Handle engine, int index, std::uint32_t value) = 0;
    virtual int ZEKSetStatus(Handle engine, std::uint32_t status) = 0;
    virtual int ZEKRotate(Handle engine, int degrees) = 0;
    // Draws into a device context over `bgra` (`height` rows of `width` pixels, blue-green-red-alpha, top
    // row first) with the update rectangle (0, 0, width, height) and the given flags.
    virtual int ZEKDraw(Handle engine, std::span<std::uint8_t> bgra, int width, int height,
                        std::uint32_t flags) = 0;
    virtual int ZEKCloseFile(Handle engine) = 0;
    virtual int DestroyZEKEngine(Handle engine) = 0;
};

// The drawing library the program is linked with (libzekengine).
CZekEngineApi& LinkedZekEngine();
