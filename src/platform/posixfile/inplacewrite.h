// Writing new content into a user's file through the descriptor open on it, "in place": where the file
// cannot be replaced by a new one (a second name shares it, a new file would not keep its owner, or its
// folder takes no new file), it is the only way to write it. Such a write is made only where it can be
// undone: the old content is at hand before anything is touched, and is written back when the new one cannot
// be written whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <sys/stat.h>
#include <system_error>

namespace mavo::posixfile {

// Whether this process may write a file of `size` bytes: a write past the file size limit (RLIMIT_FSIZE)
// stops part way, and ends the process with SIGXFSZ unless the process ignores it.
bool FitsSizeLimit(std::uint64_t size);

// Reads `size` bytes from the start of the file into `data`, however many calls it takes; false (errno
// set) when they cannot all be read.
bool ReadFromStart(int fd, char* data, std::size_t size);

// Writes `bytes` from the start of the file, however many calls it takes; false (errno set) when they
// cannot all be written.
bool WriteFromStart(int fd, std::string_view bytes);

// `bytes` from the start of the file, the file cut to their size and synced: the file is whole only once
// this succeeds. False (errno set) otherwise.
bool WriteWhole(int fd, std::string_view bytes);

// Writes `bytes` as the whole content of the regular file open as `fd` for writing (and for reading where
// `readable`), whose state before is `file`. Nothing is touched, and the error says why, when the write
// could not be undone: permission_denied when the file holds content but cannot be read (without its old
// content nothing could be put back), file_too_large when the new content or the old one (which a failed
// write puts back) passes the file size limit, or the reason the old content could not be read or room for
// the new one not be taken (a full disk fails here, while the file is still whole). When the new content
// then cannot be written whole, the old one is written back and the write's error returned.
[[nodiscard]] std::error_code WriteInPlace(int fd, bool readable, const struct stat& file,
                                           std::string_view bytes);

} // namespace mavo::posixfile
