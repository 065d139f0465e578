// Reading a drawing file into a handle and writing a handle to a file.
#include "document/xml.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// A name beside the target, so that the final rename stays within one file system.
fs::path TemporaryNameFor(const fs::path& target) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::random_device rd;
    uint64_t r = (static_cast<uint64_t>(rd()) << 32) ^ rd();
    std::string suffix = ".";
    for (int i = 0; i < 16; ++i, r >>= 4) {
        suffix.push_back(kHex[r & 15]);
    }
    suffix += ".tmp";
    fs::path tmp = target;
    tmp += suffix;
    return tmp;
}

} // namespace

uint32_t XmlLoadFile(XmlHandle* h, const char* path) {
    if (h == nullptr || path == nullptr) {
        return 1;
    }
    h->lastError = XML_OK;
    const fs::path p(path);
    std::error_code ec;
    // Only regular files: a device or pipe could block the reader or never end.
    const fs::file_status st = fs::status(p, ec);
    if (ec || !fs::is_regular_file(st)) {
        h->lastError = XML_E_OPEN_READ;
        return 1;
    }
    const uintmax_t size = fs::file_size(p, ec);
    if (ec || size > kXmlMaxFileSize) {
        h->lastError = XML_E_OPEN_READ;
        return 1;
    }
    std::ifstream in(p, std::ios::binary);
    if (!in) {
        h->lastError = XML_E_OPEN_READ;
        return 1;
    }
    if (size == 0) {
        return 1;
    }
    std::string buffer;
    buffer.resize(static_cast<size_t>(size));
    in.read(buffer.data(), static_cast<std::streamsize>(size));
    if (static_cast<uintmax_t>(in.gcount()) != size) {
        h->lastError = XML_E_READ;
        return 1;
    }
    return XmlParseBuffer(h, buffer);
}

uint32_t XmlSaveFile(XmlHandle* h, const char* path) {
    if (h == nullptr || path == nullptr) {
        return 1;
    }
    h->lastError = XML_OK;
    std::string text = XmlWriteString(h);
    // A saved drawing ends with one NUL byte after its last line; the drawing editors expect it.
    text.push_back('\0');

    // The old file stays as it was until the new text is written whole.
    const fs::path target(path);
    const fs::path tmp = TemporaryNameFor(target);
    std::error_code ec;
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) {
            h->lastError = XML_E_OPEN_WRITE;
            return 1;
        }
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.close();
        if (out.fail()) {
            fs::remove(tmp, ec);
            h->lastError = XML_E_WRITE;
            return 1;
        }
    }
    fs::rename(tmp, target, ec);
    if (ec) {
        fs::remove(tmp, ec);
        h->lastError = XML_E_OPEN_WRITE;
        return 1;
    }
    return 0;
}
