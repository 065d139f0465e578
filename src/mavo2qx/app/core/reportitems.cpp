/*
 * Keeps report items as records in one vector, tied into a tree by indices (first child, last
 * child, next sibling) rather than pointers. The last record stored at each level becomes the
 * parent of the next item one level down. Texts are interned in an arena, and each record keeps
 * the XML-escaped form of its texts, so Write can walk the tree depth-first and emit elements
 * without escaping again. Clear resets all of this.
 */
#include "app/core/reportitems.h"

#include "app/core/reportviews.h"

// A new arena drops every earlier text, and resetting m_last means a level-2 or level-3 item is
// refused until a new parent is stored.
void CReportItemStore::Clear() {
    m_items.clear();
    m_firstTop = m_lastTop = kNone;
    m_last[0] = m_last[1] = m_last[2] = kNone;
    m_recent.fill({});
    m_texts = std::make_unique<CTextArena>();
}

// Returns the escaped form and, through `plain`, the raw one. A slot whose text differs is
// overwritten, so a text that returns after a collision is added to the arena again. For example,
// "a<b" (3 chars) escapes to "a&lt;b" (6) and is stored twice, while "abc" is stored once.
AttrText CReportItemStore::Intern(std::string_view text, AttrText* plain) {
    // Texts stop at a NUL character, as the attribute values they become do.
    text = text.substr(0, text.find('\0'));
    // An empty slot holds the empty text, which is its own escaped form.
    RecentText& slot = m_recent[std::hash<std::string_view>()(text) % m_recent.size()];
    if (slot.plain.view() != text) {
        slot.plain = m_texts->Add(text);
        m_escaped.clear();
        AppendEscapedAttribute(m_escaped, text);
        // Escaping only lengthens a text: one of the same length is the text itself.
        slot.escaped = m_escaped.size() == text.size() ? slot.plain : m_texts->Add(m_escaped);
    }
    if (plain != nullptr)
        *plain = slot.plain;
    return slot.escaped;
}

// Appends in constant time through the parent's last-child index; kNone selects the top-level
// list.
void CReportItemStore::Link(std::uint32_t parent, std::uint32_t child) {
    std::uint32_t& first = parent == kNone ? m_firstTop : m_items[parent].firstChild;
    std::uint32_t& last = parent == kNone ? m_lastTop : m_items[parent].lastChild;
    if (first == kNone)
        first = child;
    else
        m_items[last].nextSibling = child;
    last = child;
}

void CReportItemStore::AddHeader(std::string_view caption) {
    Record record{};
    record.header = true;
    record.caption = Intern(caption, &record.plainCaption);
    record.firstChild = record.lastChild = record.nextSibling = kNone;
    const auto index = static_cast<std::uint32_t>(m_items.size());
    m_items.push_back(record);
    Link(kNone, index);
    // A header also becomes the parent for a following level-2 item.
    m_last[0] = index;
}

bool CReportItemStore::SetHeaderCaption(std::size_t index, std::string_view caption) {
    for (std::uint32_t at = m_firstTop; at != kNone; at = m_items[at].nextSibling) {
        if (!m_items[at].header)
            continue;
        // `index` counts headers only, so 1 names the second header even when items lie between
        // them.
        if (index-- == 0) {
            m_items[at].caption = Intern(caption, &m_items[at].plainCaption);
            return true;
        }
    }
    return false;
}

bool CReportItemStore::Add(const _ReportItemInfo& item, std::optional<int> option) {
    int level = 0;
    switch (item.id) {
    case kReportLevel1:
        level = 0;
        break;
    case kReportLevel2:
        level = 1;
        break;
    case kReportLevel3:
        level = 2;
        break;
    default:
        return false;
    }
    // A level-3 item hangs under m_last[1], the last level-2 item, even when a newer level-1 item
    // followed it.
    const std::uint32_t parent = level == 0 ? kNone : m_last[level - 1];
    if (level > 0 && parent == kNone)
        return false;
    Record record{};
    record.parentTypeID = item.parentTypeID;
    record.id = item.id;
    record.capType = item.CapType;
    record.errorType = item.ErrorType;
    record.screenId = item.ScreenID;
    record.isModify = item.IsModify;
    record.header = false;
    record.caption = Intern(item.caption, &record.plainCaption);
    record.partName = Intern(item.PartName);
    record.firstChild = record.lastChild = record.nextSibling = kNone;
    // The option attribute is written only when FullViewOnly accepts it.
    record.hasOption = FullViewOnly(option);
    record.option = option.value_or(0);
    const auto index = static_cast<std::uint32_t>(m_items.size());
    m_items.push_back(record);
    Link(parent, index);
    m_last[level] = index;
    return true;
}

void CReportItemStore::Write(CXmlTextWriter& out) const {
    for (std::uint32_t index = m_firstTop; index != kNone; index = m_items[index].nextSibling)
        WriteItem(out, index);
}

void CReportItemStore::WriteItem(CXmlTextWriter& out, std::uint32_t index) const {
    const Record& r = m_items[index];
    if (r.header) {
        out.StartElement("pLevel");
        out.Attribute("parentTypeID", "-1");
        out.Attribute("id", "true");
        out.EscapedAttribute("caption", r.caption.view());
    } else {
        // Add accepts only these three ids, so any non-header record is one of them.
        out.StartElement(r.id == kReportLevel1 ? "pLevel" : r.id == kReportLevel2 ? "nLevel1" : "nLevel2");
        out.Attribute("parentTypeID", r.parentTypeID);
        out.Attribute("id", r.id);
        out.EscapedAttribute("caption", r.caption.view());
        out.Attribute("CapType", r.capType);
        out.BoolAttribute("IsModify", r.isModify);
        out.Attribute("ErrorType", r.errorType);
        out.Attribute("ScreenID", r.screenId);
        out.EscapedAttribute("PartName", r.partName.view());
        if (r.hasOption)
            out.Attribute(kReportOptionAttr, r.option);
    }
    // Recursion is at most three elements deep, one per level.
    for (std::uint32_t child = r.firstChild; child != kNone; child = m_items[child].nextSibling)
        WriteItem(out, child);
    out.EndElement();
}
