#include "driver/sectioncopy.h"

void AppendAttrCopy(pugi::xml_node source, pugi::xml_node target, const char* name) {
    target.append_attribute(name) = source.attribute(name).value();
}
