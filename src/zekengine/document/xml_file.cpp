// Reading a drawing file into a handle and writing a handle to a file.
#include "document/drawingfile.h"
#include "document/xml.h"

#include <string>

uint32_t XmlLoadFile(XmlHandle* h, const char* path) {
    if (h == nullptr || path == nullptr) {
        return 1;
    }
    h->lastError = XML_OK;
    std::string buffer;
    const uint32_t read = ReadDrawingFile(path, kXmlMaxFileSize, buffer);
    if (read != XML_OK) {
        h->lastError = read;
        return 1;
    }
    // An empty file fails without an error code.
    if (buffer.empty()) {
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
