// Reading and writing a drawing file's bytes. Only regular files are read or written, and none is opened that
// is known to be something else: opening a device may act by itself, and a FIFO would wait for its peer.
//
// A save opens the name for writing as the system resolves it (links followed by the system, with its
// protections), so it writes only where its caller may write. The text then goes to a temporary file beside
// the resolved file and replaces it whole; where that folder takes no new file, the file is written in
// place, as a plain save would, but only where a failed write could be undone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

// Why a drawing file could not be read, for the callers that say so.
struct DrawingReadFault {
    enum class Kind { None, Open, NotRegular, TooLarge, Read };
    Kind kind = Kind::None;
    std::error_code error; // Open, Read: what the system said
};

// The whole file into `bytes`: XML_OK, XML_E_OPEN_READ when it cannot be opened, is not a regular file or is
// larger than `maxSize`, XML_E_READ when it could not be read whole. `fault`, when given, says which.
uint32_t ReadDrawingFile(const char* path, uint64_t maxSize, std::string& bytes,
                         DrawingReadFault* fault = nullptr);

// XML_OK, XML_E_OPEN_WRITE when the name cannot be opened for writing or is not a regular file, or when
// the file could only be written in place and cannot be read, so that its old text could not be put back
// (errno EACCES; nothing is changed), or XML_E_WRITE when the text could not be written whole.
uint32_t WriteDrawingFile(const char* path, std::string_view text);

// A fresh name for a temporary file beside the file `name` (a name without its folder): the name's start and
// a random suffix, at most `limit` bytes in all.
std::string TemporaryNameFor(std::string_view name, size_t limit);
