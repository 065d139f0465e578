// The opening lines of every conversion report, and the panel section of the target project file.
#include "driver/converprj.h"
#include "driver/sectioncopy.h"
#include "driver/sectionreport.h"
#include "foundation/language.h"

namespace {

// The preamble: what the report is and how to read it. All items go to the full report only (option 1).
constexpr std::string_view kPreambleInfos[] = {"STR_4000", "STR_4001", "STR_4002", "STR_4003", "STR_4004",
                                               "STR_4007", "STR_4008", "STR_4009", "STR_4012", "STR_4010"};
constexpr int kPreambleOption = 1;

} // namespace

void CConverPrj::AddReportPreamble() {
    for (std::string_view id : kPreambleInfos)
        AddSectionInfo(1, "Report", LangText(id), kPreambleOption);
    AddSectionError(2, "Report", LangText("STR_4054"), kPreambleOption);
    AddSectionInfo(1, "Report", LangText("STR_4013"), kPreambleOption);
}

int CConverPrj::ConverHmiSet(_HMIINFO& hmiInfo) {
    const pugi::xml_node target = DstPrjDoc.select_node("/project/HmiSet").node();
    const pugi::xml_node source = SrcPrjDoc.select_node("/project/HmiSet").node();
    if (!target || !source)
        return -1;
    // The size the dialog chose for the target model, as it is: a portrait source keeps the target's
    // landscape size here (the parts are turned by the converter's own panel size).
    SetAttrValue(target, "Width", static_cast<long long>(hmiInfo.Width));
    SetAttrValue(target, "Height", static_cast<long long>(hmiInfo.Height));
    SetAttrValue(target, "StartScrNo", source.attribute("StartScrNo").value());
    SetAttrValue(target, "Style", "");

    AddSectionInfo(2, "", LangText("STR_4015"));
    AddSectionInfo(3, "", FormatLangText("STR_4055", std::string(source.attribute("Type").value())));
    AddSectionInfo(3, "", FormatLangText("STR_4056", std::string(target.attribute("Type").value())));
    // A model the panel model table does not know got a target by the family rules: the user must see
    // which, as nothing else says the new project may be made for another panel.
    const std::string sourceModel = source.attribute("Type").value();
    if (_ConHmiTypeInfo row; !GetConHmiType(sourceModel, row))
        AddSectionWarning(3, "",
                          FormatLangText("STR_4071", sourceModel,
                                         std::string(target.attribute("Type").value()), hmiInfo.Width,
                                         hmiInfo.Height));
    return 0;
}
