// The source project reader: one screen file into part records, group parts and scripts.
#include "foundation/fileio.h"
#include "foundation/language.h"
#include "foundation/log.h"
#include "foundation/mavo.h"
#include "foundation/numtext.h"
#include "foundation/pathjoin.h"
#include "foundation/readlimits.h"
#include "foundation/strconv.h"
#include "foundation/systemreason.h"
#include "foundation/xmlload.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kGroupPart = "GroupPart";
const CPartShapes::Name kPartInfoName = CPartShapes::NameOf("PartInfo");
const CPartShapes::Name kPartTypeName = CPartShapes::NameOf("PartType");
const CPartShapes::Name kPartNameName = CPartShapes::NameOf("PartName");
const CPartShapes::Name kScriptName = CPartShapes::NameOf("Script");

void AppendInt(std::string& out, int value) {
    out += std::to_string(value);
}

} // namespace

// Where the text lies inside the current screen's readable range it is compared through the
// precomputed name; anywhere else it falls back to a plain comparison with the literal, so both
// paths give the same answer.
inline bool CMavo::IsName(const char* text, const CPartShapes::Name& name, std::string_view literal) const {
    return m_screenText.Fast(text) ? CPartShapes::Matches(name, text) : text == literal;
}

// Text and other nodes have an empty name, so they never match and are never taken for parts.
inline bool CMavo::IsPartNode(pugi::xml_node node) const {
    return IsName(node.name(), kPartInfoName, "PartInfo"); // only elements have a name
}

// The views point into the parsed document, so they stay valid only while the document and its
// buffer live; a missing attribute gives an empty view, which callers treat as a part they cannot
// read.
std::pair<std::string_view, std::string_view> CMavo::PartIdentity(pugi::xml_node partNode) const {
    // The first attribute of that name counts. Parts write the two first, in this order.
    const pugi::xml_attribute first = partNode.first_attribute();
    // Fast path: when the first attribute is PartType and the second is PartName, no attribute
    // search is needed; otherwise each is looked up by name.
    if (!IsName(first.name(), kPartTypeName, "PartType")) {
        return {partNode.attribute("PartType").value(), partNode.attribute("PartName").value()};
    }
    const pugi::xml_attribute second = first.next_attribute();
    return {first.value(), IsName(second.name(), kPartNameName, "PartName")
                               ? second.value()
                               : partNode.attribute("PartName").value()};
}

// The buffer is local and dies on return, and no read error is passed back; callers that read many
// files pass their own buffer to LoadScreenFile instead.
int CMavo::LoadHscFile(const fs::path& file, PartList& parts, _ScriptInfo& script, GroupList& groups) {
    std::string buffer;
    return LoadScreenFile(file, parts, script, groups, buffer);
}

// Returns -1 when the file cannot be read or parsed, or when a part has no type or name, and 0
// otherwise; the parts, groups and script read before a failure stay in the caller's lists.
int CMavo::LoadScreenFile(const fs::path& file, PartList& parts, _ScriptInfo& script, GroupList& groups,
                          std::string& buffer, std::error_code* readError) {
    // Parsed in place: the names and values the part records copy are read straight from the file's bytes.
    pugi::xml_document doc;
    const std::error_code ec = ReadFileBytes(file, buffer, kMaxScreenFileBytes);
    // Written on success too, so a caller always sees this file's outcome, with an empty code when
    // the read worked.
    if (readError != nullptr)
        *readError = ec;
    if (ec) {
        NoteLoadFailure(file, SystemReason(ec));
        MAVO_LOG_ERROR("画面文件加载失败: " << m_loadFailure);
        return -1;
    }
    // The parse writes into the buffer, which must outlive every view taken from the document.
    if (const pugi::xml_parse_result loaded = LoadXmlInPlaceAnyEncoding(doc, buffer);
        loaded.status != pugi::status_ok) {
        NoteLoadFailure(file, XmlLoadFailure(loaded, {}));
        MAVO_LOG_ERROR("画面文件加载失败: " << m_loadFailure);
        return -1;
    }
    // The file's bytes, with the NUL after them, may be read by words while its parts are read.
    struct ScreenText {
        textwords::ReadableRange& current;
        ~ScreenText() { current = {}; }
    } screenText{m_screenText = textwords::ReadableRange(buffer.data(), buffer.size())};

    // The document element is the first element child of the document.
    const pugi::xml_node root = doc.document_element();
    // "/ScrInfo/PartInfo": only a document element named ScrInfo has parts. The script is read in any case,
    // and the screen converts without parts; the report says why it has none.
    if (std::string_view(root.name()) != "ScrInfo") {
        MAVO_LOG_ERROR("画面文件的根元素不是ScrInfo: " << file.string() << ": " << root.name());
        m_skippedScreenMsgs.push_back(
            FormatLangText("STR_9768", MixedToUtf8(NameBelow(file, m_srcDir)), std::string(root.name())));
        if (const pugi::xml_node scriptNode = root.child("Script")) {
            ReadScreenScript(scriptNode, script);
        }
        return 0;
    }
    // The first pass counts parts for the reserve and keeps only the first Script node; later
    // Script nodes are ignored.
    std::size_t partCount = 0;
    pugi::xml_node scriptNode;
    for (pugi::xml_node node = root.first_child(); node; node = node.next_sibling()) {
        const char* const name = node.name();
        if (IsName(name, kPartInfoName, "PartInfo")) {
            ++partCount;
        } else if (!scriptNode && IsName(name, kScriptName, "Script")) {
            scriptNode = node;
        }
    }
    // The script is read before any part, so it is kept even when a part later ends the load with
    // -1.
    if (scriptNode) {
        ReadScreenScript(scriptNode, script);
    }
    // GroupPart nodes are counted too, so this can reserve a few more slots than the flat list
    // needs.
    parts.reserve(parts.size() + partCount);
    for (pugi::xml_node partNode = root.first_child(); partNode; partNode = partNode.next_sibling()) {
        if (!IsPartNode(partNode)) {
            continue;
        }
        const auto [type, name] = PartIdentity(partNode);
        if (type.empty() || name.empty()) {
            NoteLoadFailure(file, LangText("STR_1094"));
            return -1;
        }
        // A group's members go into their own list, with nested groups flattened into it; its
        // ReadGroupParts result is not checked, and m_groupPartName holds the name of the last
        // group read.
        if (type == kGroupPart) {
            PartList members;
            ReadGroupParts(partNode, members);
            m_groupPartName = name;
            groups.push_back(std::move(members));
        } else {
            ReadPart(partNode, type, name, parts);
        }
    }
    return 0;
}

// Each section present sets ScriptFlag to 1, and nothing here clears it; timers and triggers are
// appended to what the script already holds.
void CMavo::ReadScreenScript(pugi::xml_node scriptNode, _ScriptInfo& script) {
    if (const pugi::xml_node initial = scriptNode.child("InitialAction")) {
        script.InitialAction = initial.text().get();
        script.ScriptFlag = 1;
    }
    if (const pugi::xml_node close = scriptNode.child("CloseAction")) {
        script.CloseAction = close.text().get();
        script.ScriptFlag = 1;
    }
    // A missing TimerAction gives an empty node with no children, so the loop does not run; the
    // same holds for TrigAction below.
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

// A part without type or name adds no record and returns -1.
int CMavo::ReadPartInfo(pugi::xml_node partNode, PartList& parts) {
    m_nLabelIndex = 1;
    m_nChannelIndex = 1;
    const auto [type, name] = PartIdentity(partNode);
    if (type.empty() || name.empty()) {
        return -1;
    }
    ReadPart(partNode, type, name, parts);
    return 0;
}

// The label and channel counters restart for each part, so every part numbers its own Label and
// Channel nodes from 001.
void CMavo::ReadPart(pugi::xml_node partNode, std::string_view type, std::string_view name, PartList& parts) {
    m_nLabelIndex = 1;
    m_nChannelIndex = 1;
    _mavoPartInfo& part = parts.emplace_back();
    part.PartType = type;
    part.PartName = name;
    ReadPartNodes(partNode, part);
}

// Each part type has one remembered shape; when the part does not fit it, the sorting read builds
// the nodes and learns the shape afresh.
void CMavo::ReadPartNodes(pugi::xml_node partNode, _mavoPartInfo& part) {
    CPartShapes::Shape& shape = m_partShapes.Slot(part.PartType);
    if (!ReadPartByShape(partNode, shape, part)) {
        ReadPartSorting(partNode, part, shape);
    }
}

// First pass: every element and attribute name is checked in document order against the shape, and
// the value pointers are stored in m_shapeValues at each node's firstValue. Second pass: the nodes
// are built in key order and the attributes in name order, so no sort is needed. Any mismatch
// returns false before anything is copied.
bool CMavo::ReadPartByShape(pugi::xml_node partNode, const CPartShapes::Shape& shape, _mavoPartInfo& part) {
    // Every name is compared before anything is copied: a part that differs late costs no text.
    const textwords::ReadableRange screen = m_screenText;
    const std::size_t nodeCount = shape.nodes.size();
    // An empty shape has not been learned yet, or was dropped after a part that could not be
    // remembered.
    if (nodeCount == 0) {
        return false;
    }
    std::size_t n = 0;
    for (pugi::xml_node node = partNode.first_child(); node; node = node.next_sibling()) {
        // Of the nodes pugixml keeps by default, only elements have a name.
        const char* const element = node.name();
        if (*element == '\0') {
            continue;
        }
        // The part has more elements than the shape.
        if (n == nodeCount) {
            return false;
        }
        const CPartShapes::Node& expected = shape.nodes[n++];
        // An element outside the readable range cannot take the word comparison, so the part takes
        // the sorting read instead.
        if (!screen.Fast(element) || !CPartShapes::Matches(expected.element, element)) {
            return false;
        }
        // The attributes expected, then none: past the last one, name() is "", which matches no name.
        const char** values = m_shapeValues.data() + expected.firstValue;
        pugi::xml_attribute attr = node.first_attribute();
        for (const CPartShapes::Name& name : expected.names) {
            const char* const text = attr.name();
            if (!screen.Fast(text) || !CPartShapes::Matches(name, text)) {
                return false;
            }
            *values++ = attr.value();
            attr = attr.next_attribute();
        }
        // An attribute beyond those expected means the part differs from the shape.
        if (attr) {
            return false;
        }
    }
    // The part has fewer elements than the shape.
    if (n != nodeCount) {
        return false;
    }

    // Built in key and name order, each entry written once.
    MavoNodeMap::container_type nodes;
    nodes.reserve(nodeCount);
    // nodeOrder lists the node indices in sorted key order, as recorded by ReadPartSorting.
    for (const std::uint8_t at : shape.nodeOrder) {
        const CPartShapes::Node& expected = shape.nodes[at];
        // As in the sorting read, only the General node's geometry attributes are rescaled.
        const bool rescale = m_bScale && expected.general;
        const char* const* const values = m_shapeValues.data() + expected.firstValue;
        MavoAttrMap::container_type list;
        list.reserve(expected.names.size());
        for (const std::uint8_t f : expected.nameOrder) {
            const CPartShapes::Name& name = expected.names[f];
            const char* const value = values[f];
            if (rescale && name.geometry) {
                std::string scaled = value;
                RescaleGeometry(name.text.view(), scaled);
                list.emplace_back(name.text, m_texts.Add(scaled));
            } else if (screen.Fast(value)) {
                list.emplace_back(name.text, m_texts.AddText(value, textwords::ReadableRange::kFastBytes));
            } else {
                list.emplace_back(name.text, m_texts.AddText(value, screen.From(value)));
            }
        }
        nodes.emplace_back(expected.key, MavoAttrMap::FromSorted(std::move(list)));
    }
    part.Nodes = MavoNodeMap::FromSorted(std::move(nodes));
    // The counters are set to where the learning read left them, as if NodeKey had numbered each
    // Label and Channel of this part.
    m_nLabelIndex = shape.labelsEnd;
    m_nChannelIndex = shape.channelsEnd;
    return true;
}

// Builds the nodes in the general way while trying to learn the part's shape. Learning stops for
// good once there are more than kMaxNodes elements, or an element or attribute name cannot be made
// a Name, or an attribute repeats; the shape is also dropped when two nodes share a key or the
// part has too many attributes.
void CMavo::ReadPartSorting(pugi::xml_node partNode, _mavoPartInfo& part, CPartShapes::Shape& shape) {
    shape.nodes.clear();
    shape.attributes = 0;
    bool remember = true;
    m_nodeScratch.clear();
    for (pugi::xml_node node = partNode.first_child(); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_element) {
            continue;
        }
        const std::string_view element = node.name();
        std::string key = NodeKey(element);
        const bool general = key == "General";
        CPartShapes::Node* expected = nullptr;
        // Once remember is false it stays false for the rest of the part.
        remember = remember && shape.nodes.size() < CPartShapes::kMaxNodes;
        if (remember) {
            expected = &shape.nodes.emplace_back();
            expected->key = key;
            expected->general = general;
            expected->firstValue = shape.attributes;
            remember = CPartShapes::MakeName(element, expected->element);
        }
        MavoAttrMap::container_type attrs;
        // ReadAttributes comes first in the condition, so the attributes are read even after
        // learning has stopped.
        remember =
            ReadAttributes(node, m_bScale && general, remember ? expected : nullptr, attrs) && remember;
        if (remember) {
            // The running total becomes the next node's firstValue, so each node's values get
            // their own stretch of m_shapeValues.
            shape.attributes += expected->names.size();
        }
        m_nodeScratch.emplace_back(std::move(key), MavoAttrMap::FromSorted(std::move(attrs)));
    }
    // A later node under the same key replaces the earlier one whole.
    part.Nodes.AssignUnsorted(MavoNodeMap::container_type(std::make_move_iterator(m_nodeScratch.begin()),
                                                          std::make_move_iterator(m_nodeScratch.end())),
                              true);

    // Remembered when every node keeps a key of its own and the names fit.
    if (!remember || part.Nodes.size() != shape.nodes.size() ||
        shape.attributes > CPartShapes::kMaxPartAttributes) {
        shape = {};
        return;
    }
    // For each learned node, its place in the sorted map is found by key. For example, nodes
    // learned as Label001 and then General sort to General and then Label001, giving nodeOrder {1,
    // 0}.
    shape.nodeOrder.resize(shape.nodes.size());
    for (std::size_t at = 0; at < shape.nodes.size(); ++at) {
        const auto place = part.Nodes.lower_bound(shape.nodes[at].key) - part.Nodes.begin();
        shape.nodeOrder[static_cast<std::size_t>(place)] = static_cast<std::uint8_t>(at);
    }
    // Stored so that ReadPartByShape can leave the counters where this read left them.
    shape.labelsEnd = m_nLabelIndex;
    shape.channelsEnd = m_nChannelIndex;
}

// Returns whether the node's attribute names were recorded into shape; attrs gets each distinct
// name once, in sorted order.
bool CMavo::ReadAttributes(pugi::xml_node node, bool rescale, CPartShapes::Node* shape,
                           MavoAttrMap::container_type& attrs) {
    // The attributes are put in name order first and then copied once, straight into their place.
    m_attrScratch.clear();
    for (pugi::xml_attribute attr = node.first_attribute(); attr; attr = attr.next_attribute()) {
        const char* const name = attr.name();
        // The table returns shared name text, so equal names give the same pointer, and the
        // comparisons below can stop at that pointer check.
        const CAttrNameTable::Name shared = m_attrNames.Get(name, m_screenText.From(name), m_texts);
        // The index keeps the attribute's document position, which sets where its name is stored
        // in the shape.
        m_attrScratch.push_back({shared.prefix, shared.text.c_str(), attr.value(), shared.length,
                                 static_cast<std::uint32_t>(m_attrScratch.size())});
    }
    // Equal prefixes mean equal names, or names that go on beyond eight bytes.
    const auto sameName = [](const AttrRef& a, const AttrRef& b) {
        // When the prefix's low byte is zero, equal prefixes settle it; otherwise the text after
        // the first eight bytes is compared, unless both share one pointer.
        return a.prefix == b.prefix &&
               ((a.prefix & 0xFF) == 0 || a.name == b.name || std::strcmp(a.name + 8, b.name + 8) == 0);
    };
    // The sort is stable, so repeated names stay in document order and the first one comes first.
    MavoAttrMap::StableSort(m_attrScratch.begin(), m_attrScratch.end(),
                            [](const AttrRef& a, const AttrRef& b) {
                                return a.prefix != b.prefix ? a.prefix < b.prefix
                                                            : (a.prefix & 0xFF) != 0 && a.name != b.name &&
                                                                  std::strcmp(a.name + 8, b.name + 8) < 0;
                            });

    // Not remembered: too many attributes, a name too long, or a repeated name.
    bool remember = shape != nullptr && m_attrScratch.size() <= CPartShapes::kMaxNodeAttributes;
    if (remember) {
        // Names are stored by document position, the order in which ReadPartByShape meets them;
        // nameOrder then lists those positions in sorted order.
        shape->names.resize(m_attrScratch.size());
    }
    attrs.reserve(m_attrScratch.size());
    const AttrRef* previous = nullptr;
    for (const AttrRef& attr : m_attrScratch) {
        // A repeated attribute is not well-formed XML; should one come, the first counts, as for pugixml.
        if (previous != nullptr && sameName(*previous, attr)) {
            remember = false;
            continue;
        }
        previous = &attr;
        const AttrText name(attr.name);
        // The geometry lookup is done only when the result is used.
        const bool geometry = (remember || rescale) && m_geometryNames.contains(name.view());
        if (remember) {
            CPartShapes::Name& remembered = shape->names[attr.index];
            // A name that cannot be made a Name stops learning for this attribute and every later
            // one.
            remember = CPartShapes::MakeName(std::string_view(attr.name, attr.length), remembered);
            remembered.text = name;
            remembered.geometry = geometry;
            shape->nameOrder.push_back(static_cast<std::uint8_t>(attr.index));
        }
        if (rescale && geometry) {
            std::string value = attr.value;
            RescaleGeometry(name.view(), value);
            attrs.emplace_back(name, m_texts.Add(value));
        } else {
            // Values that are not rescaled are copied from the document without change.
            attrs.emplace_back(name, m_texts.AddText(attr.value, m_screenText.From(attr.value)));
        }
    }
    return remember;
}

// Returns -1 when a member has no type. In the outermost group this stops the walk at once; in a
// nested group, the rest of that group is skipped and the walk goes on after it. Members with a
// type but no name are left out.
int CMavo::ReadGroupParts(pugi::xml_node groupNode, PartList& parts) {
    // Nested groups are flattened into the outermost one in document order. The walk keeps its own stack
    // of open groups, so a hostile file with groups nested thousands deep cannot exhaust the thread's stack.
    std::vector<pugi::xml_node> open;
    pugi::xml_node member = groupNode.first_child();
    int result = 0;
    for (;;) {
        // When a level runs out, the walk resumes after the group node that opened it.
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
        const auto [type, name] = PartIdentity(member);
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
            // The nested group itself adds no record; only its members are read.
            open.push_back(member);
            member = member.first_child();
            continue;
        }
        if (!name.empty()) {
            ReadPart(member, type, name, parts);
        } else {
            // Skipped, as a part it starts its own node counts.
            m_nLabelIndex = 1;
            m_nChannelIndex = 1;
        }
        member = member.next_sibling();
    }
}

// The node's element name is given to NodeKey, so a Label or Channel node advances its counter.
std::string CMavo::GetPartNodeKey(pugi::xml_node node) {
    return NodeKey(node.name());
}

// Label and Channel keys take their counter's value, which then goes up by one: a counter at 7
// gives Label007, and one at 1234 gives Label1234. Every other name is returned unchanged.
std::string CMavo::NodeKey(std::string_view name) {
    int* counter = name == "Label" ? &m_nLabelIndex : name == "Channel" ? &m_nChannelIndex : nullptr;
    if (counter == nullptr) {
        return std::string(name);
    }
    // "%03d": at least three digits, zero-padded.
    std::array<char, 16> digits{};
    // to_chars writes no terminating NUL; count is the number of characters written, and 16 bytes
    // hold any int.
    const std::size_t count = static_cast<std::size_t>(
        std::to_chars(digits.data(), digits.data() + digits.size(), (*counter)++).ptr - digits.data());
    std::string key;
    key.reserve(name.size() + std::max<std::size_t>(count, 3));
    key.append(name);
    if (count < 3) {
        key.append(3 - count, '0');
    }
    key.append(digits.data(), count);
    return key;
}

// The value is rewritten as decimal integers separated by spaces: x values scale by m_fScaleX and
// y values by m_fScaleY. For example, Area "10 20 30 40" becomes the ScaleInt results for 10 and
// 30 with the horizontal scale and for 20 and 40 with the vertical one. Names not listed keep
// their value unchanged.
void CMavo::RescaleGeometry(std::string_view name, std::string& value) const {
    const float h = m_fScaleX;
    const float v = m_fScaleY;
    std::string out;
    if (name == "Area") {
        // n starts zeroed, so any number ScanInts does not set is written as 0.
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
        // A PtArray with no space, such as a lone count, is left as it is.
        if (value.find(' ') == std::string::npos) {
            return;
        }
        // The count, then as many complete points as the count asks for and the text holds; a count too
        // large for the points stays as it was read.
        IntScanner scanner(value);
        // Given "3 1 2 3 4", the count 3 is written unchanged, then only the two complete points
        // follow, each scaled.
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
    // The value is replaced only when one of the listed names was handled.
    value = std::move(out);
}
