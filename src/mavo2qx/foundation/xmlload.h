// Loading XML files written by the older editors, which wrote UTF-8 or the ANSI code page (CP936)
// without saying which.
#pragma once

#include "foundation/readlimits.h"

#include <cstddef>
#include <filesystem>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <system_error>

// The status of a document that parsed but nests its elements deeper than kMaxXmlDepth (readlimits.h), with
// the offset of the first element too deep; the document is emptied, as for any failure. pugixml has no
// depth bound and so no status for it: this one follows its own.
inline constexpr auto kXmlTooDeep = static_cast<pugi::xml_parse_status>(pugi::status_no_document_element + 1);

// Every loader below refuses a document deeper than kMaxXmlDepth with kXmlTooDeep. None gives a status for
// memory that runs out (the read's or the parser's, ENOMEM or status_out_of_memory): that throws
// std::bad_alloc, with the document emptied, so that no caller can take it for a file that is damaged or
// cannot be read.
//
// Loads a file that is UTF-8 (or plain ASCII), Unicode with a byte-order mark, or CP936 text:
// - valid UTF-8: parsed as it is, with pugixml's automatic encoding detection (a byte-order mark or an
//   encoding declaration then behaves as pugixml defines);
// - UTF-16/UTF-32 recognisable by a byte-order mark, or by "<" in that form as Windows programs write
//   it without a mark: parsed by pugixml directly;
// - anything else: decoded from CP936 in memory (undecodable bytes become U+FFFD) and parsed as UTF-8.
// The file is read as ReadFileBytes reads it (a regular file of at most `maxBytes`). A missing file gives
// status_file_not_found, any other read failure status_io_error, and `readError` (when given) receives
// the read's error (cleared when the file was read). Callers test the status and treat anything but
// status_ok as "not loaded".
pugi::xml_parse_result LoadXmlAnyEncoding(pugi::xml_document& doc, const std::filesystem::path& file,
                                          std::size_t maxBytes = kMaxXmlFileBytes,
                                          std::error_code* readError = nullptr);

// Loads an XML file that the program itself wrote or ships (a report, the history, a table of the data
// folder, a project template), read as ReadFileBytes reads it, with pugixml's `options`. Such a file is
// UTF-8, or Unicode with a byte-order mark; one written by an older version may hold a file name in CP936
// bytes amid its UTF-8 text: those pieces alone are decoded (MixedToUtf8), so that the rest keeps its text
// and every value comes out as UTF-8. Failures as LoadXmlAnyEncoding gives them.
pugi::xml_parse_result LoadXmlFile(pugi::xml_document& doc, const std::filesystem::path& file,
                                   unsigned options = pugi::parse_default,
                                   std::size_t maxBytes = kMaxXmlFileBytes,
                                   std::error_code* readError = nullptr);

// Why an XML file did not load, as a report item or a message says it: the read's error when there was one
// ("not a regular file" for a FIFO, "File too large", as the system says it), else the parser's description
// and, for a file that is not well-formed, the byte where reading stopped. The parser's words come from the
// language table, as the report around them does; `translated` false keeps pugixml's English words (for
// the language table's own files, read before there is a table).
std::string XmlLoadFailure(const pugi::xml_parse_result& result, const std::error_code& readError = {},
                           bool translated = true);

// Where an XML file comes from, which decides how it is read.
enum class XmlFile {
    Project, // a source project's: UTF-8 or CP936 (LoadXmlAnyEncoding), at most kMaxXmlFileBytes
    Data,    // the data folder's tables and templates: as LoadXmlFile reads them, at most kMaxXmlFileBytes
    Own,     // written by the program (the report, the history, the new project's files): LoadXmlFile, whole
};

// What kept an XML file from loading, as the loaders above report it.
enum class XmlLoadFault {
    None,       // it loaded
    Missing,    // nothing stands at its path
    NotAFile,   // something other than a regular file stands there (a folder, a FIFO, a device)
    Damaged,    // it was read whole and is no document: it does not parse, or nests too deep
    Unreadable, // it could not be read: a read error (EIO, EACCES, EMFILE)
};
// The fault of a load that gave `result`, with the read's error `readError`. Only a file read whole is
// ever Damaged: a read that failed says nothing of the file. Memory that runs out while a file is read or
// parsed is no fault of the file either: the loaders throw std::bad_alloc for it.
XmlLoadFault XmlLoadFaultOf(const pugi::xml_parse_result& result, const std::error_code& readError);

// Loads `file` as its origin says (`options` for Data and Own files; a project's file is parsed with the
// defaults) and says why it did not load: empty when it loaded, else XmlLoadFailure with the read's own
// error; `fault` (when given) receives what kept it from loading, and `readError` (when given) the read's
// error (cleared when the file was read). The one way to load an XML file whose failure is told to the user.
std::string LoadXmlOrReason(pugi::xml_document& doc, const std::filesystem::path& file,
                            XmlFile origin = XmlFile::Project, unsigned options = pugi::parse_default,
                            XmlLoadFault* fault = nullptr, std::error_code* readError = nullptr);

// LoadXmlOrReason for a file the program wrote (XmlFile::Own: read whole), keeping the file's bytes as
// read in `bytes` for a caller that goes on to work on its text without reading it again (empty when it was
// not read).
std::string LoadXmlOrReason(pugi::xml_document& doc, const std::filesystem::path& file, std::string& bytes,
                            unsigned options = pugi::parse_default, XmlLoadFault* fault = nullptr,
                            std::error_code* readError = nullptr);

// The same decision for bytes already in memory.
pugi::xml_parse_result LoadXmlBufferAnyEncoding(pugi::xml_document& doc, std::string_view bytes);

// The same decision, parsed in place: pugixml keeps no copy of the text, it writes into `bytes` and the
// document's names and values point into it (CP936 text is first replaced by its UTF-8 decoding; text
// that pugixml must convert, such as UTF-16, still gets a buffer of its own). `bytes` must stay alive and
// unchanged as long as the document is used. For readers of many files that reuse one buffer.
pugi::xml_parse_result LoadXmlInPlaceAnyEncoding(pugi::xml_document& doc, std::string& bytes);
