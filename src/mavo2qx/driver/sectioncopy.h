// Attribute copies of the project sections, from an element of the source project file to one of the
// target project file, and the "set" of a target attribute.
//
// The sections only "set" what the target element already has (from the project template or an earlier
// step): a setting the template lacks stays absent, so that the target editor falls back to its own
// default. "Append" adds a new attribute at the end of the element.
#pragma once

#include <pugixml.hpp>
#include <string>
#include <string_view>

// Appends an attribute of that name with the source attribute's text (empty when the source lacks it),
// also when the target already has one.
void AppendAttrCopy(pugi::xml_node source, pugi::xml_node target, const char* name);

// Gives the target attribute `name` the text of the source attribute `sourceName` (or `name` when none is
// given; empty when the source lacks it), appending the attribute when the target lacks it.
void SetAttrCopy(pugi::xml_node source, pugi::xml_node target, const char* name,
                 const char* sourceName = nullptr);

// Gives an attribute that the element already has a new value; an element without it stays as it is.
void SetAttrValue(pugi::xml_node element, const char* name, std::string_view value);
void SetAttrValue(pugi::xml_node element, const char* name, long long value);

// The integer at the start of an attribute's text, as the sections read numbers (0 when the attribute is
// absent or does not begin with a number).
int AttrInt(pugi::xml_node element, const char* name);

// The text with its ASCII letters in upper case; register names in script and protocol texts are matched so.
std::string AsciiUpper(std::string_view text);
