// Attribute copies of the project sections, from an element of the source project file to one of the
// target project file.
#pragma once

#include <pugixml.hpp>

// Appends an attribute of that name with the source attribute's text (empty when the source lacks it),
// also when the target already has one.
void AppendAttrCopy(pugi::xml_node source, pugi::xml_node target, const char* name);
