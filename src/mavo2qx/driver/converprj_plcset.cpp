// The PLC connections of the target project: every source connection with its protocol translated into
// the target family's and its serial port renamed the way the target panel model numbers its ports.
#include "driver/converprj.h"
#include "driver/sectioncopy.h"
#include "driver/sectionreport.h"
#include "foundation/language.h"
#include "foundation/numtext.h"

#include <string>
#include <string_view>

namespace {

// How the target panel numbers its serial ports (PortDeal of the panel model map).
constexpr int kPortsAllCom1 = 20;   // every serial link on COM1, told apart by ComType
constexpr int kPortsCom1Only = 1;   // one serial port
constexpr int kPortsRenumbered = 2; // COM1 to COM3 by the order of the links
constexpr int kPortsComType = 3;    // ports as in the source, ComType by port

void CopyAllAttributes(pugi::xml_node source, pugi::xml_node target) {
    for (const pugi::xml_attribute& attr : source.attributes())
        AppendAttrCopy(source, target, attr.name());
}

// Port rules of one serial link; `counter` is the number of serial links before it plus one, `links` the
// number of links of the source that have port settings.
void RenamePort(pugi::xml_node commSet, std::string_view port, int portDeal, int counter, std::size_t links) {
    if (portDeal == kPortsAllCom1) {
        SetAttrValue(commSet, "Port", "COM1");
        SetAttrValue(commSet, "ComType", counter == 1 ? 1LL : 6LL);
    } else if (links == 1 || portDeal == kPortsCom1Only) {
        SetAttrValue(commSet, "Port", "COM1");
    } else if (portDeal == kPortsRenumbered) {
        if (counter == 1) {
            SetAttrValue(commSet, "Port", "COM1");
            SetAttrValue(commSet, "ComType", 0LL);
        } else if (counter == 2) {
            SetAttrValue(commSet, "Port", "COM2");
            SetAttrValue(commSet, "ComType", 1LL);
        } else if (counter == 3) {
            SetAttrValue(commSet, "Port", "COM3");
        }
    } else if (portDeal == kPortsComType) {
        if (port == "COM1")
            SetAttrValue(commSet, "ComType", 0LL);
        else if (port == "COM2" || port == "COM3")
            SetAttrValue(commSet, "ComType", 1LL);
    }
}

} // namespace

int CConverPrj::ConverPlcSet() {
    const std::string model = SrcProjectElement().child("HmiSet").attribute("Type").value();
    _ConHmiTypeInfo hmiType;
    const bool knownModel = GetConHmiType(model, hmiType);
    const int portDeal = knownModel ? hmiType.PortDeal : -1;
    QueuedMessages.clear();

    pugi::xml_node target = DstPrjDoc.select_node("/project/PlcSet").node();
    const pugi::xml_node source = SrcPrjDoc.select_node("/project/PlcSet").node();
    if (!target || !source)
        return -1;
    const std::size_t links = SrcPrjDoc.select_nodes("/project/PlcSet/Connection/CommSet").size();

    AddSectionInfo(2, "----", LangText("STR_4016"));
    if (AttrInt(source, "IsUseMultiLinkyle") != 0)
        AddSectionError(3, "", LangText("STR_4017"));

    SetAttrValue(target, "Count", source.attribute("Count").value());
    target.remove_child("Connection");
    int portCounter = 1;
    for (pugi::xml_node link = source.child("Connection"); link; link = link.next_sibling("Connection")) {
        pugi::xml_node converted = target.append_child("Connection");
        if (const pugi::xml_node plc = link.child("PLC")) {
            pugi::xml_node newPlc = converted.append_child("PLC");
            CopyAllAttributes(plc, newPlc);
            pugi::xml_attribute type = newPlc.attribute("Type");
            pugi::xml_attribute driver = newPlc.attribute("Driver");
            std::string typeText = type.value();
            std::string driverText = driver.value();
            if (type && driver && AddrConver.FindPlcProtocol(typeText, driverText) == 0) {
                type = typeText.c_str();
                driver = driverText.c_str();
            } else {
                QueuedMessages.push_back(FormatLangText("STR_1039", std::string(type.value())));
            }
        }
        if (const pugi::xml_node commSet = link.child("CommSet")) {
            pugi::xml_node newCommSet = converted.append_child("CommSet");
            CopyAllAttributes(commSet, newCommSet);
            const std::string_view port = commSet.attribute("Port").value();
            if (port != "CAN" && port != "Ethernet") {
                RenamePort(newCommSet, port, portDeal, portCounter, links);
                ++portCounter;
            }
        }
    }

    // Three serial links or more are more than the target panels of the older models have ports for. A
    // fourth one and later keep their source port (nothing renames them), so they call for the same check
    // as the third: the count is tested from three links on, not at three alone.
    const bool tooManySerialLinks = portCounter >= 4 && SourceModels.contains(model);
    if (!QueuedMessages.empty() || !knownModel || tooManySerialLinks)
        AddSectionError(3, "", LangText("STR_4018"));
    return 0;
}
