#include "foundation/xmldepth.h"

pugi::xml_node FirstElementBelow(const pugi::xml_node& root, std::size_t levels) {
    std::size_t depth = 1; // levels below `root` of `node`
    for (pugi::xml_node node = root.first_child(); node;) {
        if (node.type() == pugi::node_element) {
            if (depth > levels)
                return node;
            if (const pugi::xml_node child = node.first_child()) {
                node = child;
                ++depth;
                continue;
            }
        }
        while (!node.next_sibling() && depth > 1) {
            node = node.parent();
            --depth;
        }
        node = node.next_sibling();
    }
    return {};
}

unsigned BoundedIndentFormat(const pugi::xml_node& node, unsigned flags, std::size_t depth) {
    if ((flags & (pugi::format_indent | pugi::format_indent_attributes)) == 0 ||
        (flags & pugi::format_raw) != 0)
        return flags;
    // Indented attributes go one level deeper than their element.
    const std::size_t start = depth + ((flags & pugi::format_indent_attributes) != 0 ? 1 : 0);
    const unsigned raw = flags | pugi::format_raw;
    switch (node.type()) {
    case pugi::node_document:
        // Its children are written at `depth`: an element k levels below it at depth + k - 1.
        if (start > kMaxIndent + 1)
            return raw;
        return FirstElementBelow(node, kMaxIndent + 1 - start) ? raw : flags;
    case pugi::node_element:
        // Written at `depth`, an element k levels below it at depth + k.
        if (start > kMaxIndent)
            return raw;
        return FirstElementBelow(node, kMaxIndent - start) ? raw : flags;
    default:
        return flags;
    }
}
