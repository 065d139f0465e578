// Combined-function parts: every action node of the source part becomes a numbered step of the target part,
// with the target's function codes and converted addresses; the General node gets the step count and the
// timer, trigger and loop settings that go with the steps.
#include "driver/converprj.h"
#include "foundation/format.h"
#include "parts/partvalue.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// The interval that the source and the target both take for "no timer".
constexpr int kTimerNever = 300000000;

// Builds one step: the default step, then the attributes of the action's function.
class CStepBuilder {
public:
    CStepBuilder(CConverPrj& conv, const MavoAttrMap& action)
        : m_conv(conv), m_action(action), m_step(conv.CmpFuncLabels) {}

    std::string_view Text(std::string_view name) const {
        const auto it = m_action.find(name);
        return it == m_action.end() ? std::string_view() : it->second.view();
    }
    int Number(std::string_view name) const { return IntOf(m_action, name); }
    // The number of a source attribute limited to low .. high.
    int64_t Clamped(std::string_view name, int64_t low, int64_t high) const {
        return std::clamp<int64_t>(Number(name), low, high);
    }

    void Set(const char* name, std::string value) { m_step.insert_or_assign(name, std::move(value)); }
    void Set(const char* name, int64_t value) { Set(name, std::to_string(value)); }
    // A target address from a source attribute, converted under the name the target gives it.
    void Address(const char* target, std::string_view from, const char* convertAs) {
        std::string addr(Text(from));
        m_conv.ConverCmpFuncAddr(convertAs, addr);
        Set(target, std::move(addr));
    }
    // The settings of a timed action; the target counts the interval in units a hundredth of the source's.
    void Timed() {
        Set("Len", "1");
        Set("Times", "0");
        Set("Advanced1", "1");
        Set("Timer", Clamped("Timer", 1, 3000000) * 100);
    }

    AttrMap Take() { return std::move(m_step); }

private:
    CConverPrj& m_conv;
    const MavoAttrMap& m_action;
    AttrMap m_step;
};

} // namespace

int CConverPrj::ConverCmpFuncDataFormat(int wordCount, int& format, int64_t& low, int64_t& high) {
    const bool twoWords = wordCount == 1;
    low = 0;
    high = 65535;
    switch (format) {
    case 2:
        format = 105;
        if (twoWords)
            high = 4294967295LL;
        break;
    case 5:
        format = 206;
        low = -8388608;
        high = 8388608;
        break;
    case 6:
        format = 104;
        low = twoWords ? -2147483648LL : -32768;
        high = twoWords ? 2147483647LL : 32767;
        break;
    default:
        break;
    }
    return 0;
}

int CConverPrj::ConverCmpFuncFunc(const MavoNodeMap& srcNodes, NodeMap& nodes) {
    if (const AttrMap* general = FindNode(nodes, "General");
        general != nullptr && !general->contains("TotalStep"))
        return -1;

    int k = 0;
    for (const auto& [nodeName, action] : srcNodes) {
        if (nodeName.find("Label") == std::string::npos)
            continue;
        const int ft = IntOf(action, "FunType");
        if (ft < 0 || ft > 12)
            continue;
        if (ft == 7 || ft == 8) {
            AddPartError(ft == 7 ? "STR_4717" : "STR_4718");
            continue;
        }
        CStepBuilder step(*this, action);
        switch (ft) {
        case 0:
        case 1:
        case 2:
            step.Set("FunType", "1");
            step.Set("OpType", ft == 0 ? "1" : ft == 1 ? "3" : "4");
            step.Set("Len", "1");
            step.Address("DstBitAddr", "DstBitAddr", "DstBitAddr");
            break;
        case 3:
            step.Set("FunType", "1");
            step.Set("OpType", "0");
            step.Set("Len", step.Clamped("CopyBitLen", 1, 1024));
            step.Address("SrcBitAddr", "SrcBitAddr", "SrcBitAddr");
            step.Address("DstBitAddr", "DstBitAddr", "DstBitAddr");
            break;
        case 4: {
            step.Set("FunType", "4");
            step.Set("OpType", step.Number("SubType"));
            int screen = step.Number("ScreenNo");
            if (screen == 1002) {
                // The common window is no screen of its own in the target.
                screen = 0;
                AddPartError("STR_4522");
            }
            step.Set("ScreenNo", screen);
            break;
        }
        case 5: {
            int format = step.Number("DataFormat");
            int64_t low = 0;
            int64_t high = 0;
            ConverCmpFuncDataFormat(step.Number("nNuCount"), format, low, high);
            step.Set("FunType", "2");
            step.Set("OpType", "1");
            step.Set("DataFormat", format);
            step.Set("IsLOperandConst", "1");
            step.Address("DstAddr", "AimAddr", "DstAddr");
            step.Set("Len", step.Clamped("CopyWordLen", 1, 1024));
            step.Set("LConst", step.Clamped("LConst", low, high));
            break;
        }
        case 6:
            step.Set("FunType", "2");
            step.Set("OpType", "0");
            step.Set("DataFormat", "105");
            step.Set("Len", step.Clamped("Len", 1, 1024));
            step.Address("DstAddr", "DstAddr", "DstAddr");
            step.Address("SrcAddr1", "SrcAddr", "SrcAddr1");
            break;
        case 9: {
            // Arithmetic always works on single words.
            int format = step.Number("DataFormat");
            int64_t low = 0;
            int64_t high = 0;
            ConverCmpFuncDataFormat(0, format, low, high);
            step.Set("FunType", "3");
            step.Set("OpType", step.Number("OpType"));
            step.Address("DstAddr", "AimAddr", "AimAddr");
            step.Set("DataFormat", format);
            if (step.Text("IsLOperandConst") == "1") {
                step.Set("IsLOperandConst", "1");
                step.Set("LConst", step.Clamped("LConst", low, high));
            } else {
                step.Address("SrcAddr1", "LPerandAddr", "SrcAddr1");
            }
            if (step.Text("IsROperandConst") == "1") {
                step.Set("IsROperandConst", "1");
                step.Set("RConst", step.Clamped("RConst", low, high));
            } else {
                step.Address("SrcAddr2", "RPerandAddr", "SrcAddr2");
            }
            break;
        }
        case 10:
        case 11:
            step.Set("FunType", "1");
            step.Set("OpType", ft == 10 ? "1" : "3");
            step.Timed();
            step.Address("DstBitAddr", "DstBitAddr", "DstBitAddr");
            break;
        case 12:
            step.Set("FunType", "2");
            step.Set("OpType", "1");
            step.Timed();
            step.Address("DstAddr", "AimAddr", "AimAddr");
            step.Set("LConst", step.Clamped("LConst", 0, 65535));
            step.Set("DataFormat", "105");
            break;
        default:
            break;
        }
        step.Set("Status", k);
        nodes.insert_or_assign(FormatWString("Label%03d", k), step.Take());
        ++k;
    }

    // A target part without a General node has nowhere to keep the step count: the steps alone are written.
    AttrMap* general = FindNode(nodes, "General");
    if (general == nullptr)
        return k;
    general->insert_or_assign("TotalStep", std::to_string(k));

    const auto timer = general->find("Timer");
    if (timer == general->end())
        return -1;
    bool timerOn = false;
    switch (TextToInt(timer->second)) {
    case 0:
        timer->second = "1";
        break;
    case kTimerNever:
        timer->second = std::to_string(kTimerNever);
        break;
    default:
        timerOn = true;
        break;
    }

    bool triggerOn = false;
    const auto trigAddr = general->find("TriggAddr");
    const auto trigger = general->find("Trigger");
    if (trigAddr != general->end() && trigger != general->end()) {
        if (trigAddr->second.empty())
            trigger->second = "0";
        else
            triggerOn = trigger->second == "1";
    }
    if (const auto loop = general->find("IsLoop"); loop != general->end())
        loop->second = timerOn ? "1" : "0";
    if (const auto advanced = general->find("Advanced"); advanced != general->end() && !timerOn && !triggerOn)
        advanced->second = "0";
    return k;
}
