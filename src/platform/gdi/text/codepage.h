// Text bytes of the ANSI code page (CP936) as Unicode code points, for drawing glyphs.
#pragma once

#include <string>
#include <string_view>

namespace mavo::gdi {

// Never fails on its input: a byte sequence that does not decode becomes U+FFFD and decoding goes on after
// it. Memory that runs out throws std::bad_alloc, and so does the C library's converter where it cannot be
// opened (which happens only for want of memory or descriptors).
std::u32string decode_cp936(std::string_view bytes);

} // namespace mavo::gdi
