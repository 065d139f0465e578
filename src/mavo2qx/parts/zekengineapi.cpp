#include "parts/zekengineapi.h"

#include "foundation/fileio.h"
#include "foundation/strconv.h"
#include "gdi/gdi_ext.h"
#include "memory/allocationrecord.h"
#include "zekengine.h"

#include <cerrno>
#include <memory>
#include <new>
#include <string>
#include <type_traits>

namespace {

struct DcDeleter {
    void operator()(HDC dc) const { DeleteDC(dc); }
};

// The library takes wide paths; ours are UTF-8. An undecodable byte becomes U+FFFD, which names no file.
std::wstring WidePath(const std::filesystem::path& file) {
    const std::string& narrow = file.native();
    std::wstring wide;
    const char* cursor = narrow.data();
    const char* end = narrow.data() + narrow.size();
    while (cursor < end) {
        char32_t code = 0;
        if (DecodeUtf8Char(cursor, code, end) != kUtf8Ok) {
            code = 0xFFFD;
            ++cursor;
        }
        wide.push_back(static_cast<wchar_t>(code));
    }
    return wide;
}

// The library's call: a failure while an allocation failed within it is memory that ran out, and is thrown
// as memory that runs out in the converter's own code is, so that the conversion fails on it and no drawing
// is called unreadable for it. The library's errno says whether memory ran out no more than its result does.
template <typename Call>
auto Called(Call call) {
    const mavo::memory::CAllocationWatch watch;
    const auto result = call();
    if (!result)
        watch.ThrowIfFailed();
    return result;
}

class CLinkedZekEngine final : public CZekEngineApi {
public:
    Handle CreateZEKEngine() override {
        return Called([] { return ::CreateZEKEngine(); });
    }
    int ZEKOpenFileU(Handle engine, const std::filesystem::path& file, std::error_code& unread) override {
        const std::wstring wide = WidePath(file);
        errno = 0;
        const int opened = Called([&] { return ::ZEKOpenFileU(engine, wide.c_str()); });
        // The library tells by errno whether the file could be read (0: it is no drawing). A read that the
        // system failed for want of memory says nothing of the drawing.
        unread =
            opened == 0 && errno != 0 ? std::error_code(errno, std::generic_category()) : std::error_code();
        ThrowIfOutOfMemory(unread);
        return opened;
    }
    int ZEKSetZEKRect(Handle engine, std::int32_t left, std::int32_t top, std::int32_t right,
                      std::int32_t bottom) override {
        const RECT rect{left, top, right, bottom};
        return Called([&] { return ::ZEKSetZEKRect(engine, &rect); });
    }
    int ZEKSetParam(Handle engine, int index, std::uint32_t value) override {
        return Called([&] { return ::ZEKSetParam(engine, index, value); });
    }
    int ZEKSetStatus(Handle engine, std::uint32_t status) override {
        return Called([&] { return ::ZEKSetStatus(engine, status); });
    }
    int ZEKRotate(Handle engine, int degrees) override {
        return Called([&] { return ::ZEKRotate(engine, degrees); });
    }
    int ZEKDraw(Handle engine, std::span<std::uint8_t> bgra, int width, int height,
                std::uint32_t flags) override {
        if (width < 1 || height < 1 ||
            bgra.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
            return 0;
        const std::unique_ptr<std::remove_pointer_t<HDC>, DcDeleter> dc(
            Called([&] { return mavo::gdi::CreateBufferDC(bgra.data(), width, height, width * 4); }));
        if (dc == nullptr)
            return 0;
        const RECT update{0, 0, width, height};
        return Called([&] { return ::ZEKDraw(engine, dc.get(), &update, flags); });
    }
    int ZEKCloseFile(Handle engine) override { return ::ZEKCloseFile(engine); }
    int DestroyZEKEngine(Handle engine) override { return ::DestroyZEKEngine(engine); }
};

} // namespace

CZekEngineApi& LinkedZekEngine() {
    static CLinkedZekEngine engine;
    return engine;
}
