#include "foundation/xmlload.h"

#include "foundation/fileio.h"
#include "foundation/strconv.h"

#include <string>

namespace {

// Byte-order marks and "<" in UTF-16 or UTF-32, the forms pugixml recognises on its own (Windows programs
// write UTF-16LE without a mark, beginning "<" and a zero byte). Such a file is not valid UTF-8 as soon as
// it holds a character beyond ASCII, and must not be taken for CP936, which never holds a zero byte.
bool HasUnicodeSignature(std::string_view b) {
    auto starts = [&](std::string_view prefix) { return b.substr(0, prefix.size()) == prefix; };
    using namespace std::string_view_literals;
    return starts("\xFF\xFE"sv) || starts("\xFE\xFF"sv) || starts("\x00\x00\xFE\xFF"sv) || starts("<\0"sv) ||
           starts("\0<"sv) || starts("\0\0\0<"sv);
}

} // namespace

pugi::xml_parse_result LoadXmlBufferAnyEncoding(pugi::xml_document& doc, std::string_view bytes) {
    if (IsValidUtf8(bytes) || HasUnicodeSignature(bytes)) {
        return doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_auto);
    }
    // The converted text is UTF-8 whatever its declaration says (a ZEK drawing declares gb2312).
    const std::string utf8 = AnsiToUtf8(bytes);
    return doc.load_buffer(utf8.data(), utf8.size(), pugi::parse_default, pugi::encoding_utf8);
}

pugi::xml_parse_result LoadXmlInPlaceAnyEncoding(pugi::xml_document& doc, std::string& bytes) {
    if (!IsValidUtf8(bytes) && !HasUnicodeSignature(bytes)) {
        bytes = AnsiToUtf8(bytes);
        return doc.load_buffer_inplace(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_utf8);
    }
    return doc.load_buffer_inplace(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_auto);
}

namespace {

// Reads a file for one of the loaders: false, with the document emptied and the failure in `result`, when
// the file cannot be read.
bool ReadXmlFile(pugi::xml_document& doc, const std::filesystem::path& file, std::size_t maxBytes,
                 std::error_code* readError, std::string& bytes, pugi::xml_parse_result& result) {
    const std::error_code ec = ReadFileBytes(file, bytes, maxBytes);
    if (readError != nullptr) {
        *readError = ec;
    }
    if (!ec) {
        return true;
    }
    doc.reset();
    result.status =
        ec == std::errc::no_such_file_or_directory ? pugi::status_file_not_found : pugi::status_io_error;
    return false;
}

} // namespace

pugi::xml_parse_result LoadXmlAnyEncoding(pugi::xml_document& doc, const std::filesystem::path& file,
                                          std::size_t maxBytes, std::error_code* readError) {
    std::string bytes;
    pugi::xml_parse_result result;
    if (!ReadXmlFile(doc, file, maxBytes, readError, bytes, result)) {
        return result;
    }
    return LoadXmlBufferAnyEncoding(doc, bytes);
}

pugi::xml_parse_result LoadXmlFile(pugi::xml_document& doc, const std::filesystem::path& file,
                                   unsigned options, std::size_t maxBytes, std::error_code* readError) {
    std::string bytes;
    pugi::xml_parse_result result;
    if (!ReadXmlFile(doc, file, maxBytes, readError, bytes, result)) {
        return result;
    }
    if (IsValidUtf8(bytes) || HasUnicodeSignature(bytes)) {
        return doc.load_buffer(bytes.data(), bytes.size(), options, pugi::encoding_auto);
    }
    const std::string utf8 = MixedToUtf8(bytes);
    return doc.load_buffer(utf8.data(), utf8.size(), options, pugi::encoding_utf8);
}

std::string XmlLoadFailure(const pugi::xml_parse_result& result, const std::error_code& readError) {
    if (readError) {
        return readError.message();
    }
    switch (result.status) {
    case pugi::status_file_not_found:
    case pugi::status_io_error:
    case pugi::status_out_of_memory:
    case pugi::status_internal_error:
        return result.description();
    default:
        return std::string(result.description()) + ", byte " + std::to_string(result.offset);
    }
}

std::string LoadXmlOrReason(pugi::xml_document& doc, const std::filesystem::path& file,
                            std::size_t maxBytes) {
    std::error_code readError;
    const pugi::xml_parse_result loaded = LoadXmlAnyEncoding(doc, file, maxBytes, &readError);
    return loaded.status == pugi::status_ok ? std::string() : XmlLoadFailure(loaded, readError);
}
