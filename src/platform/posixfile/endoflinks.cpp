/*
 * Follows a name link by link with lstat and readlink, joining relative link text to the folder of
 * the link, until it reaches a name that is no link.
 */
#include "posixfile/endoflinks.h"

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace mavo::posixfile {

std::string EndOfLinks(const char* path) {
    std::string at = path;
    // As many links as the system follows in one path.
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return at;
        std::string text(PATH_MAX, '\0');
        const ssize_t n = ::readlink(at.c_str(), text.data(), text.size());
        // A text that fills the whole buffer may be cut short, so it fails like a read error.
        if (n <= 0 || static_cast<std::size_t>(n) >= text.size())
            return {};
        text.resize(static_cast<std::size_t>(n));
        const std::size_t slash = at.rfind('/');
        // A link named without any folder lies in the working directory, so its text is used as it
        // stands.
        at = text[0] == '/' || slash == std::string::npos ? text : at.substr(0, slash + 1) + text;
    }
    return {};
}

} // namespace mavo::posixfile
