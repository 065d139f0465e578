// The target screen files: per screen its script, its converted parts and its part groups, one XML file
// in the screens folder of the new project.
#include "driver/converprj.h"
#include "foundation/fileio.h"
#include "foundation/format.h"
#include "foundation/language.h"
#include "foundation/log.h"
#include "foundation/pathjoin.h"
#include "foundation/reportitem.h"
#include "foundation/xmlsave.h"

#include <string_view>

namespace {

// Element name of a node: the numbered label and channel nodes (and a bar's alarm areas) are written as
// repeated elements of one name, in the order of their numbers.
std::string NodeElementName(const std::string& node, std::string_view partType) {
    if (node.starts_with("Label"))
        return "Label";
    if (node.starts_with("Channel"))
        return "Channel";
    if (partType == "Bar" && node.starts_with("AlarmArea"))
        return "AlarmArea";
    return node;
}

void AppendPart(CConverPrj& conv, pugi::xml_node parent, const _qxPartInfo& part) {
    conv.CurPartType = part.PartType;
    pugi::xml_node element = parent.append_child("PartInfo");
    element.append_attribute("PartName") = part.PartName.c_str();
    element.append_attribute("PartType") = part.PartType.c_str();
    element.append_attribute("PartClassifyType") = part.PartClassifyType.c_str();
    conv.WritePartNodes(element, part.Nodes);
}

} // namespace

int CConverPrj::WriteScrernFile(CQxProject& qx) {
    for (const auto& [screenFile, parts] : qx.m_parts) {
        pugi::xml_document doc;
        pugi::xml_node declaration = doc.append_child(pugi::node_declaration);
        declaration.append_attribute("version") = "1.0";
        declaration.append_attribute("encoding") = "utf-8";
        pugi::xml_node scrInfo = doc.append_child("ScrInfo");
        bool empty = true;

        if (const auto script = qx.m_scripts.find(screenFile); script != qx.m_scripts.end()) {
            empty = false;
            WriteScreenScript(scrInfo, script->second);
        }
        for (const _qxPartInfo& part : parts) {
            if (part.PartClassifyType.empty())
                continue;
            empty = false;
            AppendPart(*this, scrInfo, part);
        }
        if (const auto groups = qx.m_groups.find(screenFile); groups != qx.m_groups.end()) {
            for (const QxPartList& group : groups->second) {
                if (group.empty())
                    continue;
                empty = false;
                if (group.size() == 1) {
                    AppendPart(*this, scrInfo, group.front());
                    continue;
                }
                pugi::xml_node groupNode = scrInfo.append_child("PartInfo");
                groupNode.append_attribute("PartType") = "GroupPart";
                groupNode.append_attribute("PartName") = qx.m_groupPartName.c_str();
                for (const _qxPartInfo& member : group)
                    AppendPart(*this, groupNode, member);
            }
        }

        std::string text = XmlToString(doc, "\t", pugi::format_indent);
        // The editor reads a screen without content only when its root is written with an end tag.
        if (empty)
            FixScrInfoEndTag(text);

        const std::optional<std::filesystem::path> path =
            JoinChecked(std::filesystem::path(TargetDir) / "screens", screenFile);
        if (!path) {
            MAVO_LOG_ERROR("画面文件名不安全: " << screenFile);
            AddReportError(kReportRootLevel, kReportLevel1, -1, std::nullopt, screenFile,
                           LangText("STR_9002"));
            continue;
        }
        if (const std::error_code ec = WriteFileAtomic(*path, text)) {
            MAVO_LOG_ERROR(FormatWString("保存%s失败", path->string()) << ": " << ec.message());
            return -4;
        }
    }
    return 0;
}

void CConverPrj::WriteScreenScript(pugi::xml_node scrInfo, const _ScriptInfo& script) {
    pugi::xml_node node = scrInfo.append_child("Script");
    if (!script.InitialAction.empty())
        node.append_child("InitialAction").text() = script.InitialAction.c_str();
    if (!script.CloseAction.empty())
        node.append_child("CloseAction").text() = script.CloseAction.c_str();
    if (!script.Timers.empty()) {
        pugi::xml_node timers = node.append_child("TimerAction");
        for (const auto& timer : script.Timers) {
            pugi::xml_node element = timers.append_child("Timer");
            element.append_attribute("Interval") = timer.Interval > 0 ? timer.Interval : 1;
            element.text() = timer.Text.c_str();
        }
    }
    if (!script.Triggers.empty()) {
        pugi::xml_node triggers = node.append_child("TrigAction");
        for (const auto& trigger : script.Triggers) {
            pugi::xml_node element = triggers.append_child("Trigger");
            element.append_attribute("Action") = trigger.Action;
            element.append_attribute("BitAddr") = trigger.BitAddr.c_str();
            element.text() = trigger.Text.c_str();
        }
    }
}

int CConverPrj::WritePartNodes(pugi::xml_node partInfo, const NodeMap& nodes) {
    for (const auto& [name, attrs] : nodes) {
        pugi::xml_node element;
        for (const auto& [attr, value] : attrs) {
            if (value.empty())
                continue;
            if (!element)
                element = partInfo.append_child(NodeElementName(name, CurPartType).c_str());
            element.append_attribute(attr.c_str()) = value.c_str();
        }
    }
    return 0;
}

void CConverPrj::FixScrInfoEndTag(std::string& text) {
    constexpr std::string_view kEmpty = "<ScrInfo />";
    for (std::size_t pos = text.find(kEmpty); pos != std::string::npos; pos = text.find(kEmpty, pos))
        text.replace(pos, kEmpty.size(), "<ScrInfo ></ScrInfo>");
}
