// Checks of source part settings that the target family cannot reproduce: each setting in use becomes a
// warning or an error in the report, before the part is mapped. A few checks also act on the source record:
// they cap trend scales the target cannot show, and mark parts drawn transparently, which get no picture.
#include "driver/converprj.h"
#include "parts/partvalue.h"

#include <initializer_list>
#include <string_view>

namespace {

// The check list of one part over its source nodes. Each check names the node it reads; once a named node
// is missing, the rest of the list is skipped (the checks below it report nothing).
class CCheckList {
public:
    // Keeps references only, so `nodes` must outlive the list. Nothing is skipped until the first
    // In.
    CCheckList(CConverPrj& conv, MavoNodeMap& nodes) : m_conv(conv), m_nodes(nodes) {}

    // Makes `node` the node of the checks that follow; false, and the rest of the list skipped, when the
    // part lacks it.
    bool In(std::string_view node) {
        // Once skipped, the list stays skipped even for nodes that exist, so every later In, Set
        // and report is a no-op.
        if (m_skipped)
            return false;
        // A mutable pointer into the part's nodes, so Cap can rewrite the source record in place.
        m_node = FindNode(m_nodes, node);
        m_skipped = m_node == nullptr;
        return !m_skipped;
    }

    // The attribute exists and its integer is not 0.
    bool Set(std::string_view attr) const {
        const AttrText* value = Find(attr);
        return value != nullptr && TextToInt(*value) != 0;
    }
    // Present is true even for an empty value. A missing attribute makes Filled and Blank both
    // false.
    bool Present(std::string_view attr) const { return Find(attr) != nullptr; }
    bool Filled(std::string_view attr) const {
        const AttrText* value = Find(attr);
        return value != nullptr && !value->empty();
    }
    bool Blank(std::string_view attr) const {
        const AttrText* value = Find(attr);
        return value != nullptr && value->empty();
    }

    // Reports given before any In are never suppressed, since m_skipped starts false. That is why
    // a type's unconditional reports precede its lookups.
    void Warn(std::string_view strId) const {
        if (!m_skipped)
            m_conv.AddPartWarning(strId);
    }
    void Error(std::string_view strId) const {
        if (!m_skipped)
            m_conv.AddPartError(strId);
    }

    // The target draws at most ten scale divisions on a trend axis; the mapping then copies the capped
    // value.
    void ScaleCaps() {
        // For example, an XScale of "12" becomes "10" and reports STR_4576. Values of 10 or less
        // are untouched.
        Cap("XScale", "STR_4576");
        Cap("YScale", "STR_4668");
    }

    // A fill pattern other than none, solid or the background: the target has no hatch patterns.
    void PatternCheck() const {
        // Values 0 and 1 pass; 2 and above report the error.
        const AttrText* pattern = Find("Pattern");
        if (pattern != nullptr && TextToInt(*pattern) > 1)
            Error("STR_4549");
    }

private:
    // Returns null before any In as well as after a skip, so the tests read missing attributes as
    // false.
    AttrText* Find(std::string_view attr) const {
        if (m_skipped || m_node == nullptr)
            return nullptr;
        const auto it = m_node->find(attr);
        return it == m_node->end() ? nullptr : &it->second;
    }

    // Writes the cap into the source attribute itself, so later reads see "10".
    void Cap(std::string_view attr, std::string_view strId) {
        AttrText* value = Find(attr);
        if (value != nullptr && TextToInt(*value) > 10) {
            *value = "10";
            Error(strId);
        }
    }

    CConverPrj& m_conv;
    MavoNodeMap& m_nodes;
    MavoAttrMap* m_node = nullptr;
    bool m_skipped = false;
};

} // namespace

// One branch per source type; a type listed nowhere gets no checks. A branch that returns early
// leaves the rest of its own checks unrun.
void CConverPrj::CheckPartAttrs(const std::string& srcPartType, MavoNodeMap& srcNodes) {
    CCheckList c(*this, srcNodes);
    const std::string_view t = srcPartType;
    if (IsOneOf(t, {"BitSwitch", "WordSwitch", "keystoke", "IndicatorLamp", "FunctionSwitch", "Text"})) {
        if (c.In("General") && c.Set("DispDirect"))
            c.Warn("STR_4503");
    } else if (t == "WordShow") {
        // Without an Extension node only its first check is left out.
        if (FindNode(srcNodes, "Extension") != nullptr && c.In("Extension") && c.Present("TriggMode"))
            c.Warn("STR_4701");
        // If Extension exists but General does not, the list is skipped here, and the Lockmate
        // check below reports nothing either.
        if (c.In("General") && c.Set("DispDirect"))
            c.Warn("STR_4503");
        if (c.In("Extension") && c.Set("Lockmate"))
            c.Warn("STR_4516");
    } else if (t == "Numeric" || t == "String") {
        if (c.In("General")) {
            if (c.Set("DispDirect"))
                c.Warn("STR_4503");
            // Marks the part instead of reporting, as the transparency check does for date and
            // time displays.
            if (c.Set("Transparent"))
                IsTransparent = true;
            if (c.Set("IsPopKeyBrod"))
                c.Warn("STR_4667");
            if (t == "String" && c.Set("IsInputDefault"))
                c.Warn("STR_4539");
            if (c.Set("UseGlint"))
                c.Warn("STR_4534");
        }
        // Runs only if General was found, because a missing General has already skipped the list.
        if (t == "Numeric" && c.In("DispFormat") && c.Set("IsInputDefault"))
            c.Warn("STR_4539");
        if (t == "String" && c.In("Extension") && c.Set("IsCheck"))
            c.Warn("STR_4505");
    } else if (t == "BroadcastBar" || t == "AlarmBar") {
        // No node is read, so the error is always reported for these types.
        c.Error("STR_4563");
    } else if (t == "TrendGraph") {
        // Reported before the lookup, so even a part without General gets it.
        c.Warn("STR_4573");
        if (!c.In("General"))
            return;
        for (auto [attr, strId] :
             {std::pair{"IsShowScroll", "STR_4566"}, {"ShowYScale", "STR_4702"}, {"UseSlider", "STR_4703"}})
            if (c.Set(attr))
                c.Warn(strId);
        if (c.Filled("SliderCurStartAddr"))
            c.Warn("STR_4590");
        if (c.Filled("SliderCurTimeAddr"))
            c.Warn("STR_4591");
        if (c.Set("IsVar"))
            c.Error("STR_4704");
        if (c.Set("ShowAlarm")) {
            c.Warn("STR_4567");
            c.Warn("STR_4572");
        }
        // IsuseTrd appears twice, so a set IsuseTrd reports both STR_4570 and STR_4675.
        for (auto [attr, strId] : {std::pair{"IsTrigClr", "STR_4568"},
                                   {"UseOpenMode", "STR_4569"},
                                   {"IsuseTrd", "STR_4570"},
                                   {"SliderShowText", "STR_4571"},
                                   {"IsuseTrd", "STR_4675"}})
            if (c.Set(attr))
                c.Warn(strId);
        c.ScaleCaps();
    } else if (t == "HisTrend") {
        if (!c.In("General"))
            return;
        if (c.Set("MoveSpan"))
            c.Warn("STR_4589");
        if (c.Filled("SliderCurStartAddr"))
            c.Warn("STR_4590");
        if (c.Filled("SliderCurTimeAddr"))
            c.Warn("STR_4591");
        // The address errors need the attribute present and empty; a missing YMaxAddr or YMinAddr
        // reports nothing.
        if (c.Set("IsVar")) {
            c.Error("STR_4704");
            if (c.Blank("YMaxAddr"))
                c.Error("STR_4708");
            if (c.Blank("YMinAddr"))
                c.Error("STR_4709");
        }
        c.ScaleCaps();
        // A missing attribute counts as not filled, so it reports STR_4705 just as an empty one
        // does.
        if (!c.Filled("OpenModeStartAddr"))
            c.Error("STR_4705");
        c.Error("STR_4672");
    } else if (t == "LogDisp") {
        if (!c.In("General"))
            return;
        for (auto [attr, strId] : {std::pair{"IsColor2", "STR_4594"}, {"UseStatistics", "STR_4595"}})
            if (c.Set(attr))
                c.Warn(strId);
        if (c.Filled("AutoRefresh"))
            c.Warn("STR_4596");
        for (auto [attr, strId] : {std::pair{"IsNPOPUP", "STR_4597"}, {"PrintButtonType", "STR_4598"}})
            if (c.Set(attr))
                c.Warn(strId);
        c.Error("STR_4672");
        c.Error("STR_4710");
    } else if (t == "XYGraph" || t == "RtXYGraph") {
        // All three warnings come before the node lookup, so they are reported for every such
        // part.
        for (const char* strId : {"STR_4575", "STR_4577", "STR_4676"})
            c.Warn(strId);
        if (!c.In("General"))
            return;
        if (t == "XYGraph" && c.Set("Transparent"))
            c.Warn("STR_4677");
        c.ScaleCaps();
        if (t == "XYGraph" && c.Set("IsXScaleFix"))
            c.Warn("STR_4578");
        if (t == "RtXYGraph" && c.Set("IsTrigClr"))
            c.Warn("STR_4582");
        if (c.Set("IsVarShow"))
            c.Warn("STR_4579");
        if (c.In("Guard") && c.Set("UseGuard"))
            c.Warn("STR_4580");
    } else if (t == "BarGraph") {
        c.Warn("STR_4607");
        // If General is missing, the Graphics checks below are skipped too.
        if (c.In("General")) {
            for (auto [attr, strId] : {std::pair{"ShowAlarm", "STR_4603"},
                                       {"Transparent", "STR_4533"},
                                       {"ShowReverse", "STR_4604"}})
                if (c.Set(attr))
                    c.Warn(strId);
        }
        if (c.In("Graphics")) {
            if (c.Set("ShowMark"))
                c.Warn("STR_4605");
            if (c.Set("MetersFontSize"))
                c.Warn("STR_4606");
        }
    } else if (t == "MeterGraph") {
        if (c.In("General")) {
            if (c.Set("ShowReverse"))
                c.Warn("STR_4604");
            // Either attribute gives the single STR_4629 warning; the second is not read once the
            // first is set.
            if (c.Set("UseShowHide") || c.Set("IsHideAllTime"))
                c.Warn("STR_4629");
        }
        if (c.In("Graphics") && c.Set("ShowScope"))
            c.Warn("STR_4611");
        // Whatever the list found: the target's meters look different.
        AddPartError("STR_4612");
    } else if (t == "ClockGraph") {
        c.Error("STR_4614");
    } else if (t == "InShow" || t == "DirShow") {
        if (!c.In("General"))
            return;
        if (c.Set("IsWindow"))
            c.Warn("STR_4616");
        if (c.Set("SetModuelWnw"))
            c.Warn("STR_4617");
        if (t == "InShow" && c.Set("DataFormat"))
            c.Warn("STR_4621");
        if (t == "DirShow" && c.Set("IsTop"))
            c.Warn("STR_4618");
        if (t == "DirShow" && c.Set("TriggerMode"))
            c.Warn("STR_4619");
    } else if (t == "DateDisplay" || t == "TimeDisplay") {
        if (c.In("General") && c.Set("Transparent"))
            IsTransparent = true;
    } else if (t == "DownList") {
        if (!c.In("General"))
            return;
        if (c.Set("LineSpace"))
            c.Warn("STR_4625");
        if (c.Set("TriggMode"))
            c.Warn("STR_4627");
        if (c.Set("IsUseUserAuthority"))
            c.Error("STR_4685");
        if (c.Set("IsCtrlStaTextByAddr"))
            c.Warn("STR_4630");
    } else if (t == "ListFile") {
        c.Error("STR_4632");
    } else if (t == "Custom") {
        c.Error("STR_4636");
    } else if (t == "Circle") {
        if (!c.In("General"))
            return;
        if (c.Set("AutoCircle"))
            c.Warn("STR_4551");
        // Reads Pattern from General, the node selected just above.
        c.PatternCheck();
    } else if (t == "AlarmTable") {
        if (c.In("General") && c.Set("IsShowRect"))
            c.Warn("STR_4671");
    } else if (t == "AlLogDisp") {
        if (c.In("General") && c.Set("UseOpenMode"))
            c.Error("STR_4672");
    } else if (t == "Grid") {
        // Reported before GridHead is looked up; the header warnings need that node.
        c.Warn("STR_4680");
        if (!c.In("GridHead"))
            return;
        for (auto [attr, strId] :
             {std::pair{"HasRowHead", "STR_4681"}, {"HasColHead", "STR_4682"}, {"CustomWidth", "STR_4683"}})
            if (c.Set(attr))
                c.Warn(strId);
    } else if (t == "Polygon" || t == "Rect" || t == "Arc") {
        if (c.In("General"))
            c.PatternCheck();
    }
}
