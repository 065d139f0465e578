#include "foundation/xmlload.h"

#include "foundation/fileio.h"
#include "foundation/format.h"
#include "foundation/language.h"
#include "foundation/strconv.h"
#include "foundation/systemreason.h"
#include "foundation/xmldepth.h"
#include "memory/allocationrecord.h"

#include <new>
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

// Every parse passes here. An allocation that failed while pugixml parsed (its status_out_of_memory, or
// one it did not tell) is no fault of the file: it is thrown as memory that runs out anywhere else is, for
// the conversion to fail on it. And pugixml parses any depth without recursion and has no bound of its own:
// a parsed document deeper than kMaxXmlDepth is refused here, naming where the first element too deep
// begins.
template <typename Parse>
pugi::xml_parse_result Parsed(pugi::xml_document& doc, Parse parse) {
    const mavo::memory::CAllocationWatch watch;
    pugi::xml_parse_result parsed = parse();
    if (watch.Failed()) {
        doc.reset();
        throw std::bad_alloc();
    }
    if (!parsed)
        return parsed;
    if (const pugi::xml_node tooDeep = FirstElementBelow(doc, kMaxXmlDepth)) {
        parsed.status = kXmlTooDeep;
        parsed.offset = tooDeep.offset_debug();
        doc.reset();
    }
    return parsed;
}

} // namespace

pugi::xml_parse_result LoadXmlBufferAnyEncoding(pugi::xml_document& doc, std::string_view bytes) {
    if (IsValidUtf8(bytes) || HasUnicodeSignature(bytes)) {
        return Parsed(doc, [&] {
            return doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_auto);
        });
    }
    // The converted text is UTF-8 whatever its declaration says (a ZEK drawing declares gb2312).
    const std::string utf8 = AnsiToUtf8(bytes);
    return Parsed(doc, [&] {
        return doc.load_buffer(utf8.data(), utf8.size(), pugi::parse_default, pugi::encoding_utf8);
    });
}

pugi::xml_parse_result LoadXmlInPlaceAnyEncoding(pugi::xml_document& doc, std::string& bytes) {
    if (!IsValidUtf8(bytes) && !HasUnicodeSignature(bytes)) {
        bytes = AnsiToUtf8(bytes);
        return Parsed(doc, [&] {
            return doc.load_buffer_inplace(bytes.data(), bytes.size(), pugi::parse_default,
                                           pugi::encoding_utf8);
        });
    }
    return Parsed(doc, [&] {
        return doc.load_buffer_inplace(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_auto);
    });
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

// Runs `load`, and empties the document when memory runs out in it: the bad_alloc goes on to the caller,
// which fails as it does when memory runs out anywhere else (a file is never called damaged or unreadable
// for it), with no half-parsed document left behind.
template <typename Load>
pugi::xml_parse_result EmptiedWhenMemoryRunsOut(pugi::xml_document& doc, Load load) {
    try {
        return load();
    } catch (const std::bad_alloc&) {
        doc.reset();
        throw;
    }
}

} // namespace

pugi::xml_parse_result LoadXmlAnyEncoding(pugi::xml_document& doc, const std::filesystem::path& file,
                                          std::size_t maxBytes, std::error_code* readError) {
    return EmptiedWhenMemoryRunsOut(doc, [&] {
        std::string bytes;
        pugi::xml_parse_result result;
        if (!ReadXmlFile(doc, file, maxBytes, readError, bytes, result)) {
            return result;
        }
        return LoadXmlBufferAnyEncoding(doc, bytes);
    });
}

namespace {

// LoadXmlFile, leaving the file's bytes as read in `bytes`.
pugi::xml_parse_result LoadXmlFileKeeping(pugi::xml_document& doc, const std::filesystem::path& file,
                                          unsigned options, std::size_t maxBytes, std::error_code* readError,
                                          std::string& bytes) {
    return EmptiedWhenMemoryRunsOut(doc, [&] {
        pugi::xml_parse_result result;
        if (!ReadXmlFile(doc, file, maxBytes, readError, bytes, result)) {
            return result;
        }
        if (IsValidUtf8(bytes) || HasUnicodeSignature(bytes)) {
            return Parsed(doc, [&] {
                return doc.load_buffer(bytes.data(), bytes.size(), options, pugi::encoding_auto);
            });
        }
        const std::string utf8 = MixedToUtf8(bytes);
        return Parsed(
            doc, [&] { return doc.load_buffer(utf8.data(), utf8.size(), options, pugi::encoding_utf8); });
    });
}

} // namespace

pugi::xml_parse_result LoadXmlFile(pugi::xml_document& doc, const std::filesystem::path& file,
                                   unsigned options, std::size_t maxBytes, std::error_code* readError) {
    std::string bytes;
    return LoadXmlFileKeeping(doc, file, options, maxBytes, readError, bytes);
}

namespace {

// The language text of each of pugixml's statuses, in the order of pugi::xml_parse_status.
constexpr std::string_view kStatusTexts[] = {
    "",         "STR_9750", "STR_9751", "STR_9752", "STR_9753", "STR_9754",
    "STR_9755", "STR_9756", "STR_9757", "STR_9758", "STR_9759", "STR_9760",
    "STR_9761", "STR_9762", "STR_9763", "STR_9764", "STR_9765",
};

} // namespace

std::string XmlLoadFailure(const pugi::xml_parse_result& result, const std::error_code& readError,
                           bool translated) {
    if (readError) {
        return SystemReason(readError);
    }
    std::string text;
    const auto status = static_cast<std::size_t>(result.status);
    if (result.status == kXmlTooDeep) {
        text = translated ? FormatLangText("STR_9769", static_cast<int>(kMaxXmlDepth)) : std::string();
        if (text.empty())
            text = "Elements nested more than " + std::to_string(kMaxXmlDepth) + " levels deep";
    } else if (translated && status < std::size(kStatusTexts) && !kStatusTexts[status].empty()) {
        text = LangText(kStatusTexts[status]);
    }
    if (text.empty()) {
        text = result.description();
    }
    switch (result.status) {
    case pugi::status_file_not_found:
    case pugi::status_io_error:
    case pugi::status_out_of_memory:
    case pugi::status_internal_error:
        return text;
    default:
        break;
    }
    const auto offset = static_cast<long long>(result.offset);
    if (translated) {
        if (const std::string at = LangText("STR_9766"); !at.empty()) {
            return FormatWString(at, text, offset);
        }
    }
    return text + ", byte " + std::to_string(offset);
}

XmlLoadFault XmlLoadFaultOf(const pugi::xml_parse_result& result, const std::error_code& readError) {
    if (result.status == pugi::status_ok)
        return XmlLoadFault::None;
    if (readError == std::errc::no_such_file_or_directory)
        return XmlLoadFault::Missing;
    if (readError == std::errc::is_a_directory || readError == NotRegularFileError())
        return XmlLoadFault::NotAFile;
    if (readError)
        return XmlLoadFault::Unreadable;
    switch (result.status) {
    case pugi::status_file_not_found:
        return XmlLoadFault::Missing;
    case pugi::status_io_error:
    case pugi::status_out_of_memory:
    case pugi::status_internal_error:
        return XmlLoadFault::Unreadable;
    default:
        return XmlLoadFault::Damaged;
    }
}

namespace {

// The reason, fault and read error of a load that gave `loaded`, as LoadXmlOrReason gives them.
std::string ReasonOf(const pugi::xml_parse_result& loaded, const std::error_code& error, XmlLoadFault* fault,
                     std::error_code* readError) {
    if (fault != nullptr)
        *fault = XmlLoadFaultOf(loaded, error);
    if (readError != nullptr)
        *readError = error;
    return loaded.status == pugi::status_ok ? std::string() : XmlLoadFailure(loaded, error);
}

} // namespace

std::string LoadXmlOrReason(pugi::xml_document& doc, const std::filesystem::path& file, XmlFile origin,
                            unsigned options, XmlLoadFault* fault, std::error_code* readError) {
    std::error_code error;
    const pugi::xml_parse_result loaded =
        origin == XmlFile::Project
            ? LoadXmlAnyEncoding(doc, file, kMaxXmlFileBytes, &error)
            : LoadXmlFile(doc, file, options, origin == XmlFile::Own ? kNoReadLimit : kMaxXmlFileBytes,
                          &error);
    return ReasonOf(loaded, error, fault, readError);
}

std::string LoadXmlOrReason(pugi::xml_document& doc, const std::filesystem::path& file, std::string& bytes,
                            unsigned options, XmlLoadFault* fault, std::error_code* readError) {
    bytes.clear();
    std::error_code error;
    const pugi::xml_parse_result loaded = LoadXmlFileKeeping(doc, file, options, kNoReadLimit, &error, bytes);
    return ReasonOf(loaded, error, fault, readError);
}
