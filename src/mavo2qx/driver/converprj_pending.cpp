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

void CConverPrj::AddReportPreamble() {
    NoteSectionNotConverted("STR_9201");
}

void CConverPrj::ConverScreenScript(ScriptsByScreen& scripts) {
    if (!scripts.empty())
        NoteSectionNotConverted("STR_9202");
}

int CConverPrj::ConverHmiSet(_HMIINFO& /*hmiInfo*/) {
    NoteSectionNotConverted("STR_9204");
    return 0;
}

int CConverPrj::ConverPlcSet() {
    NoteSectionNotConverted("STR_9205");
    return 0;
}

int CConverPrj::ConvertUserDefindedProtocol() {
    if (std::filesystem::exists(std::filesystem::path(SourceDir) / "UserProtoInfo.xml"))
        NoteSectionNotConverted("STR_9206");
    return 0;
}

int CConverPrj::ConverPrnSet() {
    NoteSectionNotConverted("STR_9207");
    return 0;
}

int CConverPrj::ConverPlcDebug() {
    return 0; // noted with the PLC settings
}

int CConverPrj::ConverSysSet() {
    NoteSectionNotConverted("STR_9209");
    return 0;
}

int CConverPrj::ConverFunctionSet() {
    NoteSectionNotConverted("STR_9210");
    return 0;
}

int CConverPrj::ConverAddressLib() {
    NoteSectionNotConverted("STR_9211");
    return 0;
}

int CConverPrj::ConverStringLib() {
    NoteSectionNotConverted("STR_9212");
    return 0;
}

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
