// The label and channel nodes of converted parts, and the general value rules that every part attribute
// passes last: PLC addresses through the address converter, picture numbers, font sizes, drawing names
// and keyboard screens.
#include "driver/converprj.h"
#include "foundation/convhelpers.h"
#include "foundation/format.h"
#include "foundation/numtext.h"
#include "foundation/reportitem.h"
#include "foundation/strconv.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>

namespace {

// The name of the k-th numbered node, as "%s%03d" formats it: "Label002", "Channel1000".
std::string NumberedNode(std::string_view prefix, int k) {
    char digits[16];
    const auto length =
        static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, k).ptr - digits);
    std::string name;
    name.reserve(prefix.size() + std::max<std::size_t>(length, 3));
    name.append(prefix);
    if (length < 3)
        name.append(3 - length, '0');
    name.append(digits, length);
    return name;
}

// Caption limit of a part-level report item, in characters.
constexpr std::size_t kPartCaptionMax = 259;

// The target's keyboard screen for the source keyboard screen `value` of a part of type `partType`; the
// second member is true when the target has no counterpart and the default keyboard stands in.
std::pair<std::string, bool> TargetKbdScreen(const std::string& value, std::string_view partType) {
    const int screen = TextToInt(value);
    const bool inputPart = partType == "Numeric" || partType == "String";
    if (screen == -1) {
        return {"1001", false};
    }
    if (screen == -6) {
        return {"1000", false};
    }
    if (screen < 1000 || screen > 1013 || screen == 1002 || !inputPart || screen == 1000 || screen == 1001) {
        return {value, false};
    }
    if (partType == "String" && screen == 1004) {
        return {"1003", false};
    }
    if (partType == "String" && screen == 1005) {
        return {value, false};
    }
    return {"1000", true};
}

} // namespace

void CConverPrj::ConverPartLabels(const _mavoPartInfo& src, _qxPartInfo& part) {
    if (part.PartType == "CmpFuncFunc") {
        return; // the combined-function part builds its steps from the source labels itself
    }
    // Label001 comes from the rule map; every further source label gets its own node, up to the first gap.
    std::optional<AttrMap> label;
    for (int k = 2;; ++k) {
        std::string name = NumberedNode("Label", k);
        if (!src.Nodes.contains(name)) {
            break;
        }
        if (!label) {
            label = LabelTemplate;
            if (part.PartType == "WordShow") {
                label->emplace("keyValue", "");
            }
        }
        part.Nodes.insert_or_assign(std::move(name), *label);
    }
}

void CConverPrj::ConverPartChannels(const _mavoPartInfo& src, _qxPartInfo& part) {
    // Only the trend-like part types have a channel template; other parts get no further channels.
    const auto channel = ChannelTemplates.find(part.PartType);
    for (int k = 2;; ++k) {
        std::string name = NumberedNode("Channel", k);
        if (!src.Nodes.contains(name)) {
            break;
        }
        if (channel != ChannelTemplates.end()) {
            part.Nodes.insert_or_assign(std::move(name), channel->second);
        }
    }
}

// The address step of every part attribute that holds an address, and of the steps of combined-function
// parts, whose attributes hold addresses under their own names.
int CConverPrj::ConverCmpFuncAddr(std::string attr, std::string& addr) {
    if (ConverSysRegAddr(addr) == 0) {
        return 0;
    }
    int errCode = 0;
    std::string errText;
    addr = ConverAddrByName(errCode, errText, std::move(attr), addr);
    if (errCode != 0) {
        const std::string caption = FormatWString(PartCaptionFormat, errText);
        AddReportError(kReportLevel2, kReportLevel3, CurScreenNo, std::nullopt, CurPartName,
                       TruncateCodePoints(caption, kPartCaptionMax));
    }
    return 0;
}

void CConverPrj::ConverAttrValue(const std::string& attr, std::string& value) {
    ApplyGeneralRule(IsAddressAttr(attr) ? _GeneralRule::Address : GeneralRuleOf(attr), attr, value);
}

_GeneralRule CConverPrj::GeneralRuleOf(std::string_view attr) {
    if (attr == "BmpIndex")
        return _GeneralRule::BmpIndex;
    if (attr == "CharSize")
        return _GeneralRule::CharSize;
    if (attr == "DataFormatMZ")
        return _GeneralRule::DataFormatMZ;
    if (attr == "FigureFile")
        return _GeneralRule::FigureFile;
    if (attr == "KbdScreen")
        return _GeneralRule::KbdScreen;
    return _GeneralRule::None;
}

_GeneralRule CConverPrj::GeneralRuleOf(const _AttrSource& source) const {
    const std::pair<std::size_t, std::size_t> from(AddrConver.GetWordTagNames().size(),
                                                   AddrConver.GetBitTagNames().size());
    if (source.AddressFrom != from) {
        source.Address = IsAddressAttr(source.SrcAttr);
        source.AddressFrom = from;
    }
    return source.Address ? _GeneralRule::Address : source.General;
}

void CConverPrj::ApplyGeneralRule(_GeneralRule rule, const std::string& attr, std::string& value) {
    switch (rule) {
    case _GeneralRule::None:
        break;
    case _GeneralRule::Address:
        ConverCmpFuncAddr(attr, value);
        break;
    case _GeneralRule::BmpIndex: {
        // The target gallery keeps the source pictures under their number plus 100.
        const int index = TextToInt(value);
        CurGalleryIndex = index;
        value = index == -1 ? "-1" : std::to_string(ClampToInt(static_cast<long long>(index) + 100));
        break;
    }
    case _GeneralRule::CharSize:
        ParseCharSizeList(value);
        break;
    case _GeneralRule::DataFormatMZ:
        value = "4";
        break;
    case _GeneralRule::FigureFile:
        value = GalleryNames().Apply(value);
        break;
    case _GeneralRule::KbdScreen: {
        auto [screen, defaulted] = TargetKbdScreen(value, CurPartType);
        value = std::move(screen);
        if (defaulted)
            AddPartError("STR_4706");
        break;
    }
    }
}

std::string CConverPrj::GetAddrShowName(std::string attr) {
    const auto& words = AddrConver.GetWordTagNames();
    if (const auto word = words.find(attr); word != words.end()) {
        return word->second;
    }
    const auto& bits = AddrConver.GetBitTagNames();
    if (const auto bit = bits.find(attr); bit != bits.end()) {
        return bit->second;
    }
    return {};
}

// Every attribute value passes here: the answer per name is kept, and read again only when the address
// converter's name tables have changed.
bool CConverPrj::IsAddressAttr(std::string_view attr) const {
    const auto& words = AddrConver.GetWordTagNames();
    const auto& bits = AddrConver.GetBitTagNames();
    if (m_addressAttrsFrom != std::pair(words.size(), bits.size())) {
        m_addressAttrs.clear();
        m_addressAttrsFrom = {words.size(), bits.size()};
    }
    if (const auto known = m_addressAttrs.find(attr); known != m_addressAttrs.end())
        return known->second;
    bool address = false;
    if (const auto word = words.find(attr); word != words.end())
        address = !word->second.empty();
    else if (const auto bit = bits.find(attr); bit != bits.end())
        address = !bit->second.empty();
    m_addressAttrs.emplace(attr, address);
    return address;
}

std::string CConverPrj::ConverAddrByType(std::string addr, int kind, int& errCode, std::string& errText,
                                         std::string_view subject) {
    return AddrConver.ConverAddr(errCode, errText, kind, "", addr, subject);
}

std::string CConverPrj::ConverAddrByName(int& errCode, std::string& errText, std::string attr,
                                         std::string addr, std::string_view subject) {
    return AddrConver.ConverAddr(errCode, errText, -1, attr, addr, subject);
}
