// The read of a mapped attribute's source value from the source node, once the node is found: the
// mapping finds the node of a label or channel once for all its attributes, the others through the
// node's place in the last part of the type.
#pragma once

#include "driver/converprj.h"

#include <string>

// As CConverPrj::ReadSourceValue, from the source node (null when the part lacks it).
std::string ReadSourceNodeValue(CConverPrj& conv, const std::string& srcPartType, const MavoAttrMap* node,
                                const std::string& attr, const _SourceRule& rule);
