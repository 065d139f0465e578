// Project sections, fonts, pictures and record sets that are not converted yet. Each one adds a warning
// to the report where its own findings would stand, so that a project is never reported as converted in
// full when a section of it was not. A section that gets built replaces its entry here.
#include "driver/converprj.h"
#include "foundation/language.h"
#include "foundation/reportitem.h"

namespace {

void NoteSectionNotConverted(std::string_view strId) {
    AddReportAlarm(kReportRootLevel, kReportLevel1, -1, "", LangText(strId));
}

} // namespace

int CConverPrj::ConverRecipe(std::string srcRecipeFile) {
    if (std::filesystem::exists(srcRecipeFile))
        NoteSectionNotConverted("STR_9215");
    return 0;
}

int CConverPrj::ConverAddrMap(std::string srcAddrMapFile) {
    if (std::filesystem::exists(srcAddrMapFile))
        NoteSectionNotConverted("STR_9216");
    return 0;
}
