// The keyboard screens of a new QX project (keyboards.xml): one screen file of key parts per keyboard, laid
// out on the screen size of the template variant, and its entry for the project's screen list.
#pragma once

#include "output.h"

#include <pugixml.hpp>
#include <string>
#include <vector>

namespace qxtemplate {

struct KeyboardScreen {
    int number = 0;
    std::string file; // "%d.hsc" in screens/
    std::string name; // screen name in the variant's language
    int width = 0;    // screen size
    int height = 0;
    Bytes content; // the screen file
};

// language is "CH" or "EN"; screenWidth x screenHeight is the size of the project's screens.
// Throws std::runtime_error for a keyboard description that cannot be laid out.
std::vector<KeyboardScreen> BuildKeyboards(const pugi::xml_document& keyboards, const std::string& language,
                                           int screenWidth, int screenHeight);

} // namespace qxtemplate
