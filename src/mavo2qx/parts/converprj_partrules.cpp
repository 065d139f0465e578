// Small rules on the converted record of one part type: line widths of shapes, XY sampling, blinking of bit
// switches, the buzzer and state values of word lamps and the constant of recipe transfers.
#include "driver/converprj.h"
#include "foundation/format.h"
#include "foundation/textutil.h"
#include "parts/partvalue.h"

#include <string_view>

// Adjusts the converted nodes of single part types after the generic mapping: shape line types
// become line widths, XY sampling settings and the timer are clamped and made consistent,
// bit-switch blinking is limited, the word lamp's buzzer follows its touch state, state values are
// clamped to the data format, and recipe transfers get their constant. Attributes are looked up by
// node and name, and only existing ones are changed. Changes are reported through AddPartError,
// which tags each item with CurScreenNo and CurPartName, so both must be set before these run.
void CConverPrj::ConverShapeLineType(NodeMap& nodes) {
    std::string* lineType = FindAttr(nodes, "General", "LineType");
    std::string* lineWidth = FindAttr(nodes, "General", "LineWidth");
    if (lineType == nullptr || lineWidth == nullptr)
        return;
    // The source draws its wider lines as line types; the target has a width of its own.
    const int type = TextToInt(*lineType);
    // Type 0 becomes line type 5 with its width unchanged, 7 keeps its type and gets width "2",
    // and 12 gets "5"; types 1 to 4 and negatives change nothing.
    if (type == 0)
        *lineType = "5";
    else if (type >= 5 && type <= 9)
        *lineWidth = "2";
    else if (type == 10)
        *lineWidth = "3";
    else if (type > 10)
        *lineWidth = "5";
}

// The same bands as ConverShapeLineType, but only the width is returned: 0 or a negative gives
// "1", 7 gives "2", 10 gives "3" and 11 gives "5".
std::string CConverPrj::LineTypeToWidth(int lineType) {
    if (lineType <= 4)
        return "1";
    if (lineType <= 9)
        return "2";
    return lineType == 10 ? "3" : "5";
}

void CConverPrj::ConverXYSampling(NodeMap& nodes, bool xyChannelFlag) {
    AttrMap* general = FindNode(nodes, "General");
    if (general == nullptr)
        return;
    // Absent settings are not added: the target then keeps its own defaults for them.
    const auto set = [general](std::string_view attr, const char* value) {
        if (const auto it = general->find(attr); it != general->end())
            it->second = value;
    };
    const auto intOf = [general](std::string_view attr) {
        const auto it = general->find(attr);
        return it != general->end() ? TextToInt(it->second) : 0;
    };
    bool changed = false;
    if (const auto timer = general->find(std::string_view("Timer1")); timer != general->end()) {
        const int interval = TextToInt(timer->second);
        // An interval outside 1..36000 goes to the nearer bound: 0 becomes "1" and 50000 becomes
        // "36000".
        if (interval < 1 || interval > 36000) {
            timer->second = interval < 1 ? "1" : "36000";
            changed = true;
        }
    }
    const int sampleVar = intOf("IsSampleVar");
    const int trigSample = intOf("IsTrigSample");
    const auto trigAddr = general->find(std::string_view("TriggAddr"));
    const bool noTrigAddr = trigAddr == general->end() || trigAddr->second.empty();
    // Exactly one sampling mode must be on. Both off or both on fall back to trigger sampling.
    // Trigger sampling without a trigger address switches to variable sampling. `changed` is set
    // even when `set` finds neither attribute to write.
    if ((sampleVar == 0 && trigSample == 0) || (sampleVar == 1 && trigSample == 1)) {
        set("IsTrigSample", "1");
        set("IsSampleVar", "0");
        changed = true;
    } else if (trigSample == 1 && sampleVar != 1 && noTrigAddr) {
        set("IsTrigSample", "0");
        set("IsSampleVar", "1");
        changed = true;
    }
    // This is reported whenever the flag is given, whether or not anything was changed.
    if (xyChannelFlag)
        AddPartError("STR_4697");
    if (changed)
        AddPartError("STR_4696");
}

void CConverPrj::ConverBitSwitchGlint(NodeMap& nodes) {
    AttrMap* glint = FindNode(nodes, "Glint");
    if (glint == nullptr)
        return;
    const auto use = glint->find(std::string_view("UseGlint"));
    // Blinking is reported as soon as it is enabled. The frequency is then clamped to 1..65535, so
    // 70000 becomes "65535".
    if (use == glint->end() || TextToInt(use->second) == 0)
        return;
    AddPartError("STR_4698");
    const auto frequency = glint->find(std::string_view("Glintfrq"));
    if (frequency == glint->end())
        return;
    const int value = TextToInt(frequency->second);
    if (value <= 0 || value >= 65536) {
        frequency->second = value <= 0 ? "1" : "65535";
        AddPartError("STR_4699");
    }
}

void CConverPrj::ConverWordShowBuzzer(NodeMap& nodes) {
    AttrMap* extension = FindNode(nodes, "Extension");
    if (extension == nullptr)
        return;
    const auto buzzer = extension->find(std::string_view("Buzzer"));
    if (buzzer == extension->end())
        return;
    const auto touch = extension->find(std::string_view("TouchState"));
    const bool touchSet = touch != extension->end() && TextToInt(touch->second) != 0;
    // A missing TouchState or a TouchState of 0 turns the buzzer off.
    buzzer->second = touchSet ? "1" : "0";
}

// Returns -1 without a General node and -2 when no state value is found; otherwise returns 0 with
// `states` replaced.
int CConverPrj::ConverWordShowStates(const MavoNodeMap& srcNodes, std::vector<std::string>& states) {
    const MavoAttrMap* general = FindNode(srcNodes, "General");
    if (general == nullptr)
        return -1;
    int format = 2;
    if (const auto it = general->find(std::string_view("DataFormat")); it != general->end())
        format = TextToInt(it->second);
    // Any other format is treated as 2, which gives the range 0..65535.
    if (format != 2 && format != 4 && format != 6)
        format = 2;

    std::string joined;
    // The four lists are joined with no separator before the split at commas, so a value cut
    // across two lists comes back whole.
    for (std::string_view attr : {"Statulista", "Statulistb", "Statulistc", "Statulistd"})
        if (const auto it = general->find(attr); it != general->end())
            joined += it->second.view();
    states.clear();
    if (!joined.empty())
        SplitByRegex(joined, ",", states);
    if (states.empty())
        return -2;

    // A state value the word's data format cannot hold becomes the nearest one it can.
    const int low = format == 6 ? -32768 : 0;
    // With format 4, "12000" becomes "9999"; with format 6, "-40000" becomes "-32768".
    const int high = format == 6 ? 32767 : format == 4 ? 9999 : 65535;
    for (std::string& state : states) {
        const int value = TextToInt(state);
        if (value < low)
            state = FormatWString("%d", low);
        else if (value > high)
            state = FormatWString("%d", high);
    }
    return 0;
}

void CConverPrj::ConverRecipeTrans(const MavoNodeMap& srcNodes, NodeMap& nodes) {
    const auto* transType = FindAttr(srcNodes, "General", "TransType");
    std::string* constant = FindAttr(nodes, "General", "Const");
    // Only a TransType of exactly "1" sets Const; otherwise Const keeps its mapped value.
    if (transType != nullptr && constant != nullptr && transType->view() == "1")
        *constant = "1";
}
