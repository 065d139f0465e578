#include "foundation/userfilewrite.h"

#include "foundation/filedescriptor.h"
#include "foundation/fileio.h"

#include <cerrno>
#include <fcntl.h>

std::error_code WriteUserFile(const std::filesystem::path& file, std::string_view bytes) {
    const std::filesystem::path target = LinkedFile(file);
    if (const std::error_code problem = RegularFileProblem(target);
        problem && problem != std::errc::no_such_file_or_directory)
        return problem;
    // The system says whether the user may write the file: it is opened for writing, as a save in place
    // opens it, and nothing is written through it. O_NONBLOCK: a FIFO put there meanwhile would wait for a
    // reader.
    const CFileDescriptor fd(::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.IsOpen() && errno != ENOENT)
        return {errno, std::generic_category()};
    return WriteFileAtomic(target, bytes);
}
