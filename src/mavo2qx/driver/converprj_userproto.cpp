// The user-defined protocol file, and the printer and PLC debug settings, which the target family does not
// have: a project that used them is told so.
#include "driver/converprj.h"
#include "driver/sectioncopy.h"
#include "driver/sectionreport.h"
#include "foundation/fileio.h"
#include "foundation/format.h"
#include "foundation/language.h"
#include "foundation/log.h"
#include "foundation/numtext.h"
#include "foundation/qxproject.h"
#include "foundation/systemreason.h"
#include "foundation/xmlload.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace {

constexpr const char* kUserProtoFile = "UserProtoInfo.xml";
constexpr std::string_view kUserProtoPart = "UserProtoInfo";

// Reports one error when the setting of a source section is on. -1 no such section, -2 reported, else 0.
int CheckUnsupportedSection(const pugi::xml_node& source, const char* xpath, const char* attr, int level,
                            std::string_view partName, std::string_view strId) {
    const pugi::xml_node section = source.select_node(xpath).node();
    if (!section)
        return -1;
    if (TextToInt(section.attribute(attr).value()) == 0)
        return 0;
    AddSectionError(level, partName, LangText(strId));
    return -2;
}

} // namespace

std::string CConverPrj::ConverUserProtoAddr(int linkId, std::string partAddr) {
    if (partAddr.empty())
        return partAddr;
    partAddr = AsciiUpper(partAddr);
    // A part address of the protocol names a bit ("_X_") or word ("_W_") register by its number; the target
    // reaches it through the register area of the link the protocol runs on.
    for (const auto& [marker, form] : {std::pair{"_X_", "Conn:Stat:Reg:Addr_X_%d:0:Data:%d"},
                                       std::pair{"_W_", "Conn:Stat:Reg:Addr_W_%d:0:Data:%d"}}) {
        const std::size_t at = partAddr.find(marker);
        if (at != std::string::npos)
            return FormatWString(form, linkId, TextToInt(std::string_view(partAddr).substr(at + 3)));
    }
    return partAddr;
}

int CConverPrj::ConvertUserDefindedProtocol() {
    if (IsAbsent(SourceUserProtoFile))
        return -1;
    // A protocol file that is not copied leaves the new project's connection without its protocol: an
    // error of the project settings, naming the file and what was wrong.
    const auto notConverted = [](int result, const std::string& caption) {
        AddSectionError(2, kUserProtoPart, caption);
        return result;
    };
    const std::string sourceFile = SourceFileName(SourceUserProtoFile);
    pugi::xml_document doc;
    if (const std::string reason = LoadXmlOrReason(doc, SourceUserProtoFile); !reason.empty())
        return notConverted(-2, FormatLangText("STR_9408", sourceFile, reason));
    const pugi::xml_attribute linkIdAttr = doc.document_element().child("Link").attribute("LinkId");
    if (!linkIdAttr)
        return notConverted(-3, FormatLangText("STR_9409", sourceFile));
    const int linkId = TextToInt(linkIdAttr.value());
    for (const pugi::xpath_node& hit : doc.select_nodes("/protoset/Link/Instructor/@PartAddr")) {
        pugi::xml_attribute attr = hit.attribute();
        attr = ConverUserProtoAddr(linkId, attr.value()).c_str();
    }

    const std::filesystem::path targetFile = std::filesystem::path(TargetDir2) / kUserProtoFile;
    if (const std::error_code saved = SaveQxProjectFile(doc, targetFile, true)) {
        MAVO_LOG_ERROR(FormatWString("保存%s失败", targetFile.string()) << ": " << saved.message());
        return notConverted(-4, FormatLangText("STR_9410", TargetFileName(targetFile), SystemReason(saved)));
    }
    return 0;
}

int CConverPrj::ConverPrnSet() {
    return CheckUnsupportedSection(SrcPrjDoc, "/project/SysSet/PrnSet", "IsPrint", 2, "----", "STR_4019");
}

int CConverPrj::ConverPlcDebug() {
    return CheckUnsupportedSection(SrcPrjDoc, "/project/PlcDebug", "CanDebug", 2, "", "STR_4020");
}
