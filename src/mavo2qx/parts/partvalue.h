// Looking up nodes and attributes of a part, in the node maps of source parts and of converted parts alike.
#pragma once

#include "foundation/numtext.h"
#include "foundation/partinfo.h"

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

// Keeps only what the screen file writes of a converted part: its attributes with a value, and the nodes
// that keep at least one. A project's converted parts are held until every screen is converted, and most of
// the template attributes of a part stay empty.
inline void DropUnwrittenAttributes(NodeMap& nodes) {
    NodeMap::container_type kept;
    kept.reserve(nodes.size());
    for (auto& [name, attrs] : nodes) {
        AttrMap::container_type values;
        for (auto& [attr, value] : attrs)
            if (!value.empty())
                values.emplace_back(std::move(attr), std::move(value));
        if (!values.empty())
            kept.emplace_back(std::move(name), AttrMap::FromSorted(std::move(values)));
    }
    nodes = NodeMap::FromSorted(std::move(kept));
}
