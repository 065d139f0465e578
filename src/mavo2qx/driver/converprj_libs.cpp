// The address library (named PLC addresses, their register types renumbered for the target) and the string
// library (texts in up to eight languages) of the target project.
#include "driver/converprj.h"
#include "driver/sectioncopy.h"
#include "driver/sectionreport.h"
#include "foundation/format.h"
#include "foundation/language.h"
#include "foundation/numtext.h"
#include "foundation/reportitem.h"

#include <string>

std::string CConverPrj::GetLibAddrType(const std::string& typeLetter, const std::string& number,
                                       int& errCode) {
    // errCode stays 0 on every path except a register number that matches no row of the map, which
    // sets 5.
    errCode = 0;
    // Without a number or a register map there is nothing to look up: the entry keeps its type letter.
    const std::vector<_RegisterMapInfo>& rows = AddrConver.GetRegisterMap();
    if (number.empty() || rows.empty())
        return typeLetter;
    // The first row whose SrcIndex equals the number decides. Example: number "3" and a row with
    // SrcIndex 3, kind 1 and Type 2 give "D"; kind 0 gives "X" whatever the Type.
    const int index = TextToInt(number);
    for (const _RegisterMapInfo& row : rows) {
        if (row.SrcIndex != index)
            continue;
        if (row.kind == 0)
            return "X";
        switch (row.Type) {
        case 0:
            return "W";
        case 1:
            return "B";
        case 2:
            return "D";
        default:
            // An unknown Type keeps the caller's letter without an error code.
            return typeLetter;
        }
    }
    // No row matched: the letter is kept and the caller files an error for the entry.
    errCode = 5;
    return typeLetter;
}

int CConverPrj::ConverAddressLib() {
    // The heading and the count are added even when the target has no AddressLib, and the result
    // is 0 either way.
    AddSectionInfo(2, "AddressLib", LangText("STR_4021"));
    CountConvertedItem();
    pugi::xml_node target = DstPrjDoc.select_node("/project/AddressLib").node();
    if (!target)
        return 0;
    for (const pugi::xpath_node& hit : SrcPrjDoc.select_nodes("/project/AddressLib/Address")) {
        const pugi::xml_node source = hit.node();
        pugi::xml_node entry = target.append_child("Address");
        AppendAttrCopy(source, entry, "Index");
        // Only an exact "W" is a word entry; everything else is taken for a bit entry.
        const std::string type = std::string_view(source.attribute("AddrType").value()) == "W" ? "W" : "X";
        const std::string number = source.attribute("TypeIndex").value();
        int libCode = 0;
        // TypeIndex and AddrType are both derived from the normalised letter and the source
        // TypeIndex, and are written in that order after Index.
        entry.append_attribute("TypeIndex") = AddrConver.ConverLibAddr(type, number, libCode).c_str();
        int errCode = 0;
        entry.append_attribute("AddrType") = GetLibAddrType(type, number, errCode).c_str();
        if (errCode != 0) {
            // The error names the entry by its source Index and Name, separated by three spaces.
            const std::string which =
                FormatWString("%s   %s", source.attribute("Index").value(), source.attribute("Name").value());
            AddSectionError(3, "AddressLib", FormatLangText("STR_4023", which));
        }
        for (const char* name : {"AddrVal", "ConnIndex", "StatNO", "BitVal", "Name"})
            AppendAttrCopy(source, entry, name);
    }
    return 0;
}

int CConverPrj::ConverStringLib() {
    AddSectionInfo(2, "----", LangText("STR_4025"));
    CountConvertedItem();
    pugi::xml_node target = DstPrjDoc.select_node("/project/StringLib").node();
    const pugi::xml_node source = SrcPrjDoc.select_node("/project/StringLib").node();
    if (!target || !source)
        return 0;
    // Language overwrites the template's attribute, while String entries are appended after any
    // the template already has.
    SetAttrCopy(source, target, "Language");
    for (const pugi::xpath_node& hit : SrcPrjDoc.select_nodes("/project/StringLib/String")) {
        const pugi::xml_node text = hit.node();
        pugi::xml_node entry = target.append_child("String");
        for (const char* name : {"Index", "Content0", "Content1", "Content2", "Content3", "Content4",
                                 "Content5", "Content6", "Content7"})
            AppendAttrCopy(text, entry, name);
    }
    return 0;
}
