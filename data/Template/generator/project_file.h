// The project file HMIProject.qx of one template variant, from the template source's project file.
#pragma once

#include "keyboards.h"
#include "output.h"
#include "panel_models.h"

#include <pugixml.hpp>

namespace qxtemplate {

// rotated: a portrait project on a landscape panel (screens are panel height wide and panel width high).
Bytes BuildProjectFile(const pugi::xml_document& source, const PanelSize& panel, bool rotated,
                       const std::vector<KeyboardScreen>& screens);

} // namespace qxtemplate
