// Rewriting a file that is the user's, such as a file of a converted project that the address update changes:
// the user's links, names, owners and permissions hold, as they do for a drawing saved by the drawing
// library.
#pragma once

#include <filesystem>
#include <string_view>
#include <system_error>

// Writes `bytes` as the new content of `file`, as far as the user may write it: a symbolic link stays a link
// and the file it leads to is written (see LinkedFile); a file the user may not write (by its modes, on a
// read-only file system) is not written, nor is anything that is no regular file, and the error says why
// (permission_denied, read_only_file_system, NotRegularFileError()). A file that is not there yet is made.
// The file is replaced as WriteFileAtomic does where a new file is the same to its users; where it is not (a
// second name shares the file, its owner or group would change) or its folder takes no new file, it is
// written in place, and only where that can be undone (see mavo::posixfile::WriteInPlace): a content past
// the file size limit, or a file the user may write but not read (its old content could not be put back),
// fails before the file is touched (file_too_large, permission_denied), and the old content is written back
// when the new one cannot be written whole.
[[nodiscard]] std::error_code WriteUserFile(const std::filesystem::path& file, std::string_view bytes);
