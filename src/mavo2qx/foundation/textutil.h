// Small text services: cutting a text at the matches of a regular expression, and the check of an
// address text typed by the user.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Cuts `text` at every match of the ECMAScript expression `pattern` and replaces `pieces` with what lies
// between the matches: the text before the first match (possibly empty), the pieces between matches
// (possibly empty), and the rest after the last match when it is not empty. A text without a match is
// its own only piece; an empty text gives none. The expression works on characters, not bytes.
// Returns the number of pieces, or -1 (and no pieces) when the pattern does not compile.
int SplitByRegex(std::string_view text, std::string_view pattern, std::vector<std::string>& pieces);

// True when the text holds only the letters A-Z and a-z, the digits and "." (the empty text included).
bool IsValidAddrText(std::string_view text);
