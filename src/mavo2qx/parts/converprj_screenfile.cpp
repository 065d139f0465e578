// The target screen files: per screen its script, its converted parts and its part groups, one XML file
// in the screens folder of the new project. A file is written as text while its screen is converted, each
// part as soon as it is converted: a project's screens hold tens of thousands of parts, and neither a
// document of each file nor the converted parts of the whole project are ever held.
#include "driver/converprj.h"
#include "foundation/fileio.h"
#include "foundation/format.h"
#include "foundation/language.h"
#include "foundation/log.h"
#include "foundation/pathjoin.h"
#include "foundation/reportitem.h"
#include "foundation/systemreason.h"
#include "foundation/xmlwriter.h"

#include <string_view>

namespace {

// Element name of a node: the numbered label and channel nodes (and a bar's alarm areas) are written as
// repeated elements of one name, in the order of their numbers.
std::string_view NodeElementName(std::string_view node, std::string_view partType) {
    if (node.starts_with("Label"))
        return "Label";
    if (node.starts_with("Channel"))
        return "Channel";
    if (partType == "Bar" && node.starts_with("AlarmArea"))
        return "AlarmArea";
    return node;
}

} // namespace

bool CConverPrj::BeginScreenFile(CXmlTextWriter& out, const CQxProject& qx, const std::string& screenFile) {
    out.Clear();
    out.Declaration();
    out.StartElement("ScrInfo");
    const auto script = qx.m_scripts.find(screenFile);
    if (script == qx.m_scripts.end())
        return false;
    WriteScreenScript(out, script->second);
    return true;
}

bool CConverPrj::AppendScreenPart(CXmlTextWriter& out, const _qxPartInfo& part, bool inGroup) {
    // A part of a type that has no target type is left out of the screen (in a group it is left out
    // of its group when converted).
    if (!inGroup && part.PartClassifyType.empty())
        return false;
    CurPartType = part.PartType;
    out.StartElement("PartInfo");
    out.Attribute("PartName", part.PartName);
    out.Attribute("PartType", part.PartType);
    out.Attribute("PartClassifyType", part.PartClassifyType);
    WritePartNodes(out, part.Nodes);
    out.EndElement();
    return true;
}

int CConverPrj::WriteScrernFile(CXmlTextWriter& out, const CQxProject& qx, const std::string& screenFile,
                                bool hasContent) {
    if (const auto groups = qx.m_groups.find(screenFile); groups != qx.m_groups.end()) {
        for (const QxPartList& group : groups->second) {
            if (group.empty())
                continue;
            hasContent = true;
            if (group.size() == 1) {
                AppendScreenPart(out, group.front(), true);
                continue;
            }
            out.StartElement("PartInfo");
            out.Attribute("PartType", "GroupPart");
            out.Attribute("PartName", qx.m_groupPartName);
            for (const _qxPartInfo& member : group)
                AppendScreenPart(out, member, true);
            out.EndElement();
        }
    }
    out.EndElement();
    std::string emptyScreen;
    std::string_view text = out.View();
    // The editor reads a screen without content only when its root is written with an end tag.
    if (!hasContent) {
        emptyScreen = text;
        FixScrInfoEndTag(emptyScreen);
        text = emptyScreen;
    }

    const std::optional<std::filesystem::path> path =
        JoinChecked(std::filesystem::path(TargetDir) / "screens", TargetScreenFile(screenFile));
    if (!path) {
        MAVO_LOG_ERROR("画面文件名不安全: " << screenFile);
        AddReportError(kReportRootLevel, kReportLevel1, -1, std::nullopt, screenFile, LangText("STR_9002"));
        return 0;
    }
    if (const std::error_code ec = WriteFileAtomic(*path, text)) {
        MAVO_LOG_ERROR(FormatWString("保存%s失败", path->string()) << ": " << ec.message());
        FailureText = FormatLangText("STR_9414", TargetFileName(*path), SystemReason(ec));
        return -4;
    }
    return 0;
}

void CConverPrj::WriteScreenScript(CXmlTextWriter& out, const _ScriptInfo& script) {
    out.StartElement("Script");
    if (!script.InitialAction.empty()) {
        out.StartElement("InitialAction");
        out.TextAndEnd(script.InitialAction);
    }
    if (!script.CloseAction.empty()) {
        out.StartElement("CloseAction");
        out.TextAndEnd(script.CloseAction);
    }
    if (!script.Timers.empty()) {
        out.StartElement("TimerAction");
        for (const auto& timer : script.Timers) {
            out.StartElement("Timer");
            out.Attribute("Interval", timer.Interval > 0 ? timer.Interval : 1);
            out.TextAndEnd(timer.Text);
        }
        out.EndElement();
    }
    if (!script.Triggers.empty()) {
        out.StartElement("TrigAction");
        for (const auto& trigger : script.Triggers) {
            out.StartElement("Trigger");
            out.Attribute("Action", trigger.Action);
            out.Attribute("BitAddr", trigger.BitAddr);
            out.TextAndEnd(trigger.Text);
        }
        out.EndElement();
    }
    out.EndElement();
}

int CConverPrj::WritePartNodes(CXmlTextWriter& out, const NodeMap& nodes) {
    for (const auto& [name, attrs] : nodes) {
        bool started = false;
        for (const auto& [attr, value] : attrs) {
            if (value.empty())
                continue;
            if (!started) {
                out.StartElement(NodeElementName(name, CurPartType));
                started = true;
            }
            out.Attribute(attr, value);
        }
        if (started)
            out.EndElement();
    }
    return 0;
}

void CConverPrj::FixScrInfoEndTag(std::string& text) {
    constexpr std::string_view kEmpty = "<ScrInfo />";
    for (std::size_t pos = text.find(kEmpty); pos != std::string::npos; pos = text.find(kEmpty, pos))
        text.replace(pos, kEmpty.size(), "<ScrInfo ></ScrInfo>");
}
