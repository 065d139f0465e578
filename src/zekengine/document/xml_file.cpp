// Reading a drawing file into a handle and writing a handle to a file.
#include "document/filesave.h"
#include "document/xml.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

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

    const uint32_t written = WriteDrawingFile(path, text);
    if (written != XML_OK) {
        h->lastError = written;
        return 1;
    }
    return 0;
}
