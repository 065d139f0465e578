// Looking up nodes and attributes of a part, in the node maps of source parts and of converted parts alike.
#pragma once

#include "foundation/numtext.h"
#include "foundation/partinfo.h"

#include <initializer_list>
#include <string>
#include <string_view>

// The node of that name, or nullptr.
template <typename Nodes>
auto FindNode(Nodes& nodes, std::string_view node) -> decltype(&nodes.begin()->second) {
    const auto it = nodes.find(node);
    return it == nodes.end() ? nullptr : &it->second;
}

// The attribute of that node, or nullptr when the node or the attribute is missing.
template <typename Nodes>
auto FindAttr(Nodes& nodes, std::string_view node, std::string_view attr)
    -> decltype(&nodes.begin()->second.begin()->second) {
    const auto attrs = FindNode(nodes, node);
    if (attrs == nullptr)
        return nullptr;
    const auto it = attrs->find(attr);
    return it == attrs->end() ? nullptr : &it->second;
}

// The integer of an attribute of one node (as TextToInt reads it); 0 when the attribute is missing.
template <typename Attrs>
int IntOf(const Attrs& attrs, std::string_view attr) {
    const auto it = attrs.find(attr);
    return it != attrs.end() ? TextToInt(it->second) : 0;
}

inline bool IsOneOf(std::string_view text, std::initializer_list<std::string_view> candidates) {
    for (std::string_view candidate : candidates)
        if (text == candidate)
            return true;
    return false;
}
