// User functions, the project script, the background script and the screen scripts. The script language
// is carried over as text; what changes is how scripts name registers (see converprj_script.cpp) and the
// timer intervals: project and screen timers are written with 50 times their source value, background
// timers, which become project timers of the target, with a tenth of it rounded up.
#include "driver/converprj.h"
#include "driver/sectioncopy.h"
#include "driver/sectionreport.h"
#include "foundation/language.h"
#include "foundation/numtext.h"
#include "foundation/reportitem.h"

#include <algorithm>
#include <string>

namespace {

// Project timer: 50 times the source value, at least 50.
long long ProjectInterval(int source) {
    return ClampToInt(50LL * std::max(source, 1));
}

// Background timer: the source value divided by 10, rounded up, at least 1.
long long BackgroundInterval(int source) {
    return (static_cast<long long>(std::max(source, 1)) + 9) / 10;
}

pugi::xml_node ChildOrAppend(pugi::xml_node parent, const char* name) {
    pugi::xml_node child = parent.child(name);
    return child ? child : parent.append_child(name);
}

// Replaces the element's text; an element without text gets none for an empty one.
void SetElementText(pugi::xml_node element, const std::string& text) {
    if (!text.empty() || element.text())
        element.text().set(text.c_str());
}

} // namespace

int CConverPrj::ConverFunctionSet() {
    CountConvertedItem();
    const pugi::xml_node sourceProject = SrcPrjDoc.child("project");
    pugi::xml_node targetProject = DstPrjDoc.child("project");
    if (!sourceProject || !targetProject)
        return 0;

    if (sourceProject.child("FunctionSet")) {
        AddSectionInfo(2, "FunctionScript", LangText("STR_4050"));
        pugi::xml_node functions = ChildOrAppend(targetProject, "FunctionSet");
        for (const pugi::xpath_node& hit : SrcPrjDoc.select_nodes("/project/FunctionSet/Function")) {
            const pugi::xml_node source = hit.node();
            pugi::xml_node function = functions.append_child("Function");
            for (const char* name : {"FuncName", "RetType", "ParamName0", "ParamType0", "ParamName1",
                                     "ParamType1", "ParamName2", "ParamType2", "ParamName3", "ParamType3"})
                AppendAttrCopy(source, function, name);
            SetElementText(function, ConverScriptText(source.text().get()));
        }
    }

    if (const pugi::xml_node script = sourceProject.child("Script")) {
        AddSectionInfo(2, "Script", LangText("STR_4051"));
        pugi::xml_node target = ChildOrAppend(targetProject, "Script");
        for (const char* name : {"InitialAction", "CloseAction"})
            if (const pugi::xml_node action = script.child(name))
                SetElementText(ChildOrAppend(target, name), ConverScriptText(action.text().get()));
        if (const pugi::xml_node timers = script.child("TimerAction")) {
            pugi::xml_node targetTimers = ChildOrAppend(target, "TimerAction");
            for (const pugi::xml_node& timer : timers.children("Timer")) {
                pugi::xml_node converted = targetTimers.append_child("Timer");
                converted.append_attribute("Interval") = ProjectInterval(AttrInt(timer, "Interval"));
                SetElementText(converted, ConverScriptText(timer.text().get()));
            }
        }
        if (const pugi::xml_node triggers = script.child("TrigAction")) {
            pugi::xml_node targetTriggers = ChildOrAppend(target, "TrigAction");
            for (const pugi::xml_node& trigger : triggers.children("Trigger")) {
                pugi::xml_node converted = targetTriggers.append_child("Trigger");
                AppendAttrCopy(trigger, converted, "Action");
                AppendAttrCopy(trigger, converted, "BitAddr");
                SetElementText(converted, ConverScriptText(trigger.text().get()));
            }
        }
    }

    // The target has no background script: its timers become project timers after the project's own.
    if (const pugi::xml_node background = sourceProject.child("BackGroundScript")) {
        AddSectionInfo(2, "BackGroundScript", LangText("STR_4052"));
        pugi::xml_node target = ChildOrAppend(targetProject, "Script");
        if (const pugi::xml_node timers = background.child("TimerAction")) {
            pugi::xml_node targetTimers = ChildOrAppend(target, "TimerAction");
            for (const pugi::xml_node& timer : timers.children("Timer")) {
                pugi::xml_node converted = targetTimers.append_child("Timer");
                converted.append_attribute("Interval") = BackgroundInterval(AttrInt(timer, "Interval"));
                SetElementText(converted, ConverScriptText(timer.text().get()));
            }
        }
    }
    return 0;
}

void CConverPrj::ConverScreenScript(ScriptsByScreen& scripts) {
    for (auto& [screenFile, script] : scripts) {
        if (script.ScriptFlag != 1)
            continue;
        script.InitialAction = ConverScriptText(std::move(script.InitialAction));
        script.CloseAction = ConverScriptText(std::move(script.CloseAction));
        for (_ScriptTimer& timer : script.Timers) {
            timer.Interval = static_cast<int>(ClampToInt(50LL * timer.Interval));
            timer.Text = ConverScriptText(std::move(timer.Text));
        }
        for (_ScriptTrigger& trigger : script.Triggers)
            trigger.Text = ConverScriptText(std::move(trigger.Text));
    }
}
