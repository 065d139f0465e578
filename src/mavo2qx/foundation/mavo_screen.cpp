// The source project reader: one screen file into part records, group parts and scripts.
#include "foundation/log.h"
#include "foundation/mavo.h"
#include "foundation/numtext.h"
#include "foundation/xmlload.h"

#include <array>
#include <cstring>
#include <iterator>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kGroupPart = "GroupPart";

void AppendInt(std::string& out, int value) {
    out += std::to_string(value);
}

} // namespace

int CMavo::LoadHscFile(const fs::path& file, PartList& parts, _ScriptInfo& script, GroupList& groups) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file, ec);
    if (!ec && size > kMaxScreenFileBytes) {
        MAVO_LOG_ERROR("画面文件加载失败: " << file.string() << " (" << size << " bytes)");
        return -1;
    }
    pugi::xml_document doc;
    if (LoadXmlAnyEncoding(doc, file).status != pugi::status_ok) {
        MAVO_LOG_ERROR("画面文件加载失败: " << file.string());
        return -1;
    }
    const pugi::xml_node root = doc.document_element();
    if (const pugi::xml_node scriptNode = root.child("Script")) {
        ReadScreenScript(scriptNode, script);
    }
    // "/ScrInfo/PartInfo": only a document element named ScrInfo has parts.
    if (std::string_view(root.name()) != "ScrInfo") {
        return 0;
    }
    const auto partNodes = root.children("PartInfo");
    parts.reserve(parts.size() + static_cast<std::size_t>(std::distance(partNodes.begin(), partNodes.end())));
    for (pugi::xml_node partNode : partNodes) {
        const std::string_view type = partNode.attribute("PartType").value();
        const std::string_view name = partNode.attribute("PartName").value();
        if (type.empty() || name.empty()) {
            return -1;
        }
        if (type == kGroupPart) {
            PartList members;
            ReadGroupParts(partNode, members);
            m_groupPartName = name;
            groups.push_back(std::move(members));
        } else {
            ReadPartInfo(partNode, parts);
        }
    }
    return 0;
}

void CMavo::ReadScreenScript(pugi::xml_node scriptNode, _ScriptInfo& script) {
    if (const pugi::xml_node initial = scriptNode.child("InitialAction")) {
        script.InitialAction = initial.text().get();
        script.ScriptFlag = 1;
    }
    if (const pugi::xml_node close = scriptNode.child("CloseAction")) {
        script.CloseAction = close.text().get();
        script.ScriptFlag = 1;
    }
    for (pugi::xml_node timer : scriptNode.child("TimerAction").children("Timer")) {
        script.Timers.push_back({TextToInt(timer.attribute("Interval").value()), timer.text().get()});
        script.ScriptFlag = 1;
    }
    for (pugi::xml_node trigger : scriptNode.child("TrigAction").children("Trigger")) {
        script.Triggers.push_back({TextToInt(trigger.attribute("Action").value()),
                                   trigger.attribute("BitAddr").value(), trigger.text().get()});
        script.ScriptFlag = 1;
    }
}

int CMavo::ReadPartInfo(pugi::xml_node partNode, PartList& parts) {
    m_nLabelIndex = 1;
    m_nChannelIndex = 1;
    const std::string_view type = partNode.attribute("PartType").value();
    const std::string_view name = partNode.attribute("PartName").value();
    if (type.empty() || name.empty()) {
        return -1;
    }
    _mavoPartInfo& part = parts.emplace_back();
    part.PartType = type;
    part.PartName = name;
    ReadPartNodes(partNode, part);
    return 0;
}

namespace {

// The first eight bytes of a name as a big-endian number, zero after its end: comparing two of them orders
// the names as strcmp does as far as they reach, without a call per comparison.
std::uint64_t NamePrefix(const char* name) {
    std::uint64_t prefix = 0;
    int i = 0;
    for (; i < 8 && name[i] != '\0'; ++i) {
        prefix = prefix << 8 | static_cast<unsigned char>(name[i]);
    }
    return i == 0 ? 0 : prefix << (8 * (8 - i));
}

} // namespace

void CMavo::ReadPartNodes(pugi::xml_node partNode, _mavoPartInfo& part) {
    MavoNodeMap::container_type nodes;
    for (pugi::xml_node node = partNode.first_child(); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_element) {
            continue;
        }
        std::string key = GetPartNodeKey(node);
        const bool rescale = m_bScale && key == "General";

        // The attributes are put in name order first and then copied once, straight into their place.
        m_attrScratch.clear();
        for (pugi::xml_attribute attr = node.first_attribute(); attr; attr = attr.next_attribute()) {
            const char* name = attr.name();
            m_attrScratch.push_back({NamePrefix(name), name, attr.value()});
        }
        MavoAttrMap::StableSort(m_attrScratch.begin(), m_attrScratch.end(),
                                [](const AttrRef& a, const AttrRef& b) {
                                    // Equal prefixes mean equal names, or names that go on beyond eight
                                    // bytes.
                                    return a.prefix != b.prefix ? a.prefix < b.prefix
                                                                : (a.prefix & 0xFF) != 0 &&
                                                                      std::strcmp(a.name + 8, b.name + 8) < 0;
                                });
        MavoAttrMap::container_type attrs;
        attrs.reserve(m_attrScratch.size());
        const AttrRef* previous = nullptr;
        for (const AttrRef& attr : m_attrScratch) {
            // A repeated attribute is not well-formed XML; should one come, the first counts, as for pugixml.
            if (previous != nullptr && previous->prefix == attr.prefix &&
                ((attr.prefix & 0xFF) == 0 || std::strcmp(previous->name + 8, attr.name + 8) == 0)) {
                continue;
            }
            previous = &attr;
            const AttrText name = m_texts.Add(attr.name);
            if (rescale && m_geometryNames.find(name.view()) != m_geometryNames.end()) {
                std::string value = attr.value;
                RescaleGeometry(name.view(), value);
                attrs.emplace_back(name, m_texts.Add(value));
            } else {
                attrs.emplace_back(name, m_texts.Add(attr.value));
            }
        }
        nodes.emplace_back(std::move(key), MavoAttrMap::FromSorted(std::move(attrs)));
    }
    // A later node under the same key replaces the earlier one whole.
    part.Nodes.AssignUnsorted(std::move(nodes), true);
}

int CMavo::ReadGroupParts(pugi::xml_node groupNode, PartList& parts) {
    // Nested groups are flattened into the outermost one in document order. The walk keeps its own stack
    // of open groups, so a hostile file with groups nested thousands deep cannot exhaust the thread's stack.
    std::vector<pugi::xml_node> open;
    pugi::xml_node member = groupNode.first_child();
    int result = 0;
    for (;;) {
        while (!member) {
            if (open.empty()) {
                return result;
            }
            member = open.back().next_sibling();
            open.pop_back();
        }
        if (member.type() != pugi::node_element) {
            member = member.next_sibling();
            continue;
        }
        const std::string_view type = member.attribute("PartType").value();
        if (type.empty()) {
            // Ends the group this member belongs to; an enclosing group goes on after it.
            if (open.empty()) {
                return -1;
            }
            result = -1;
            member = open.back().next_sibling();
            open.pop_back();
            continue;
        }
        if (type == kGroupPart) {
            open.push_back(member);
            member = member.first_child();
            continue;
        }
        ReadPartInfo(member, parts); // a member without a name is skipped
        member = member.next_sibling();
    }
}

std::string CMavo::GetPartNodeKey(pugi::xml_node node) {
    const std::string_view name = node.name();
    int* counter = name == "Label" ? &m_nLabelIndex : name == "Channel" ? &m_nChannelIndex : nullptr;
    if (counter == nullptr) {
        return std::string(name);
    }
    // "%03d": at least three digits, zero-padded.
    std::string number = std::to_string((*counter)++);
    if (number.size() < 3) {
        number.insert(0, 3 - number.size(), '0');
    }
    return std::string(name) + number;
}

void CMavo::RescaleGeometry(std::string_view name, std::string& value) const {
    const float h = m_fScaleX;
    const float v = m_fScaleY;
    std::string out;
    if (name == "Area") {
        std::array<int, 4> n{};
        ScanInts(value, n);
        AppendInt(out, ScaleInt(n[0], h));
        out += ' ';
        AppendInt(out, ScaleInt(n[1], v));
        out += ' ';
        AppendInt(out, ScaleInt(n[2], h));
        out += ' ';
        AppendInt(out, ScaleInt(n[3], v));
    } else if (name == "StartPt" || name == "Point" || name == "EndPt" || name == "Center") {
        std::array<int, 2> n{};
        ScanInts(value, n);
        AppendInt(out, ScaleInt(n[0], h));
        out += ' ';
        AppendInt(out, ScaleInt(n[1], v));
    } else if (name == "Rx" || name == "Width") {
        AppendInt(out, ScaleInt(TextToInt(value), h));
    } else if (name == "Ry" || name == "Height") {
        AppendInt(out, ScaleInt(TextToInt(value), v));
    } else if (name == "PtArray") {
        if (value.find(' ') == std::string::npos) {
            return;
        }
        // The count, then as many complete points as the count asks for and the text holds; a count too
        // large for the points stays as it was read.
        IntScanner scanner(value);
        int count = 0;
        scanner.Next(count);
        AppendInt(out, count);
        for (int i = 0; i < count; ++i) {
            int x = 0;
            int y = 0;
            if (!scanner.Next(x) || !scanner.Next(y)) {
                break;
            }
            out += ' ';
            AppendInt(out, ScaleInt(x, h));
            out += ' ';
            AppendInt(out, ScaleInt(y, v));
        }
    } else {
        return;
    }
    value = std::move(out);
}
