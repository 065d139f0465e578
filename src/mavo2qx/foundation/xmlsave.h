// Saving XML documents the way the program writes all its XML: UTF-8, indented elements (a document that
// would be indented deeper than kMaxIndent, xmldepth.h, is written without indentation), written
// atomically (see WriteFileAtomic). The declaration is the document's own; a document without one gets
// <?xml version="1.0"?> from pugixml unless the flags say otherwise.
#pragma once

#include <filesystem>
#include <pugixml.hpp>
#include <string>
#include <system_error>

// The document as the bytes that SaveXmlFile writes.
std::string XmlToString(const pugi::xml_document& doc, const char* indent = "\t",
                        unsigned flags = pugi::format_default);

[[nodiscard]] std::error_code SaveXmlFile(const pugi::xml_document& doc, const std::filesystem::path& file,
                                          const char* indent = "\t", unsigned flags = pugi::format_default);
