// The file a name leads to through its symbolic links, found as the system follows them. A writer that
// replaces a file by a new one must replace the file at the end of the links, or the user's link would
// become a file of its own.
#pragma once

#include <string>

namespace mavo::posixfile {

// The name at the end of the links that `path` is (the path itself when it is no link, or when it cannot
// be looked at): each link's text read relative to the folder that holds it. Empty when the links go round
// or are more than the system follows in one path.
std::string EndOfLinks(const char* path);

} // namespace mavo::posixfile
