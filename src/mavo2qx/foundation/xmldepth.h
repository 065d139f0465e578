// How deep the elements of a parsed XML tree nest, measured without recursion: a document may come from a
// hostile file, and nothing that follows its levels may cost a stack frame or an indentation per level
// before its depth is known.
#pragma once

#include <cstddef>
#include <pugixml.hpp>

// The first element, in document order, that lies more than `levels` levels below `root` (a child of
// `root` lies one level below it); an empty node when none does.
pugi::xml_node FirstElementBelow(const pugi::xml_node& root, std::size_t levels);

// The most indentation (levels of it, each an indent string) that one line of an indented save gets. Each
// level of elements indents every line below it once more, so a deep tree written indented grows with the
// square of its depth: a piece that would be indented deeper than this (only a damaged or hostile source
// has one; real files nest fewer than ten levels) is written without indentation, on one line, and what is
// written stays linear in what was read. Anything shallower is written as pugixml indents it, byte for
// byte.
inline constexpr std::size_t kMaxIndent = 16;

// The pugixml format `flags` for writing `node` at `depth` levels of indentation (a document: 0): `flags`
// as given, or with format_raw when its indented form would indent an element deeper than kMaxIndent.
unsigned BoundedIndentFormat(const pugi::xml_node& node, unsigned flags, std::size_t depth = 0);
