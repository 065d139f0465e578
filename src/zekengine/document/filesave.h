// Writing a saved drawing's text to its file. The name is opened for writing as the system resolves it (links
// followed by the system, with its protections), so a save writes only where its caller may write, and only
// into a regular file. The text then goes to a temporary file beside the resolved file and replaces it whole;
// where that folder takes no new file, the file is written in place, as a plain save would.
#pragma once

#include <cstdint>
#include <string_view>

// XML_OK, XML_E_OPEN_WRITE when the name cannot be opened for writing or is not a regular file (nothing is
// changed), or XML_E_WRITE when the text could not be written whole.
uint32_t WriteDrawingFile(const char* path, std::string_view text);
