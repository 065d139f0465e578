// Writing the generated files: whole files only, and untouched when their content is already right, so that a
// rebuild leaves the template tree (and whatever copies it) alone.
#pragma once

#include <cstdint>
#include <filesystem>
#include <pugixml.hpp>
#include <string>
#include <vector>

namespace qxtemplate {

using Bytes = std::vector<std::uint8_t>;

// Writes the bytes to the path (creating its folder) through a temporary file in the same folder.
// Throws std::runtime_error when the file cannot be written.
void WriteFileIfChanged(const std::filesystem::path& path, const Bytes& bytes);

// The document as the QX editor saves it: declaration version "1.0", encoding "utf-8", one tab per level.
Bytes SaveXml(const pugi::xml_document& doc);

// Loads an XML file of the template source; throws std::runtime_error with the reason when it does not parse.
void LoadXml(pugi::xml_document& doc, const std::filesystem::path& path);

Bytes ReadFile(const std::filesystem::path& path);

} // namespace qxtemplate
