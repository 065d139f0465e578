/*
 * Implements the attribute copy and set helpers of the project sections, plus integer reading and
 * ASCII upper-casing. All of them work on pugixml handles into documents the caller owns.
 */
#include "driver/sectioncopy.h"

#include "foundation/numtext.h"

#include <string>

void AppendAttrCopy(pugi::xml_node source, pugi::xml_node target, const char* name) {
    target.append_attribute(name) = source.attribute(name).value();
}

void SetAttrCopy(pugi::xml_node source, pugi::xml_node target, const char* name, const char* sourceName) {
    // A null target would make the append below return an empty attribute, so it is rejected up
    // front.
    if (!target)
        return;
    const char* value = source.attribute(sourceName != nullptr ? sourceName : name).value();
    pugi::xml_attribute attr = target.attribute(name);
    if (!attr)
        attr = target.append_attribute(name);
    attr = value;
}

void SetAttrValue(pugi::xml_node element, const char* name, std::string_view value) {
    // The length-taking set_value stores the view exactly, even when it is not null-terminated.
    if (pugi::xml_attribute attr = element.attribute(name))
        attr.set_value(value.data(), value.size());
}

void SetAttrValue(pugi::xml_node element, const char* name, long long value) {
    if (pugi::xml_attribute attr = element.attribute(name))
        attr = value;
}

int AttrInt(pugi::xml_node element, const char* name) {
    return TextToInt(element.attribute(name).value());
}

std::string AsciiUpper(std::string_view text) {
    std::string upper(text);
    // Only bytes 'a' to 'z' change, so "d100" becomes "D100". Bytes of multibyte UTF-8 lie above
    // 0x7F and pass through untouched.
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return upper;
}
