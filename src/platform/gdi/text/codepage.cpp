#include "gdi/text/codepage.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <mutex>
#include <new>

namespace mavo::gdi {

namespace {

// The process's one converter, used by one thread at a time: an iconv descriptor keeps state. Not one per
// thread: a thread_local with a destructor is registered with the C library at its first use in every thread
// that draws text, and that registration ends the process when it finds no memory.
class Converter {
public:
    Converter() = default;
    ~Converter() {
        if (cd_ != none()) {
            iconv_close(cd_);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    std::u32string decode(std::string_view bytes) {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (cd_ == none()) {
            cd_ = iconv_open("UTF-32LE", "CP936");
            // The C library always has this converter: one that cannot be opened (its module not loaded for
            // want of memory, which says EINVAL, or of a descriptor) fails the text's call as memory that
            // runs out does, and is tried again by the next one; no text is drawn without it.
            if (cd_ == none()) {
                throw std::bad_alloc();
            }
        }
        std::u32string out;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(bytes.data());
        size_t in_left = bytes.size();
        while (in_left > 0) {
            char32_t buffer[256];
            char* dst = reinterpret_cast<char*>(buffer);
            size_t dst_left = sizeof buffer;
            const size_t r = iconv(cd_, &in, &in_left, &dst, &dst_left);
            // Taken before the characters are kept: keeping them may allocate, which may leave errno changed.
            const bool stopped = r == static_cast<size_t>(-1) && errno != E2BIG;
            const size_t produced = (sizeof buffer - dst_left) / sizeof(char32_t);
            for (size_t i = 0; i < produced; ++i) {
                char32_t c;
                std::memcpy(&c, reinterpret_cast<char*>(buffer) + i * 4, 4);
                out += c;
            }
            if (stopped) {
                // EILSEQ or EINVAL (a cut sequence at the end): one replacement, skip one byte.
                out += char32_t{0xFFFD};
                ++in;
                --in_left;
                iconv(cd_, nullptr, nullptr, nullptr, nullptr);
            }
        }
        return out;
    }

private:
    static iconv_t none() { return reinterpret_cast<iconv_t>(-1); }

    std::mutex mutex_;
    iconv_t cd_ = none();
};

} // namespace

std::u32string decode_cp936(std::string_view bytes) {
    static Converter converter;
    return converter.decode(bytes);
}

} // namespace mavo::gdi
