// Text bytes of the ANSI code page (CP936) as Unicode code points, for drawing glyphs.
#pragma once

#include <string>
#include <string_view>

namespace mavo::gdi {

// Never fails on its input: a byte sequence that does not decode becomes U+FFFD and decoding goes on after
// it. Memory that runs out, also inside the C library's converter, throws std::bad_alloc.
std::u32string decode_cp936(std::string_view bytes);

} // namespace mavo::gdi
