// The items of a report being built by a conversion, kept compact: a project of tens of thousands of parts
// gives several items per part, and an XML element per item would hold far more than the items say.
//
// Each item is one fixed record; its caption and part name are kept once in a text arena, shared by every
// item with the same text (a part's items share its name; the notes about pieces not converted yet repeat
// for every part of a type), and kept in the escaped form they are written in. The records link to their
// parents, first children and next siblings, so the items are written in document order however they arrived.
#pragma once

#include "foundation/attrtext.h"
#include "foundation/reportitem.h"
#include "foundation/xmlwriter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CReportItemStore {
public:
    CReportItemStore() = default;
    CReportItemStore(const CReportItemStore&) = delete;
    CReportItemStore& operator=(const CReportItemStore&) = delete;

    // A header element at the first level (parentTypeID "-1", id "true" and the caption): the report's
    // first two elements, which name the projects.
    void AddHeader(std::string_view caption);
    // Stores a first-, second- or third-level item (ids 1100001, 1200002, 1300003) under the last stored
    // item of the level above (a header counts as a first-level item); false for another id, or when the
    // level above has no item yet.
    bool Add(const _ReportItemInfo& item);

    std::size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    void Clear();

    // Writes the items as children of the open element: `pLevel` for the first level with its `nLevel1`
    // and their `nLevel2` inside, each with the attributes of WriteReportAttr in its order.
    void Write(CXmlTextWriter& out) const;

private:
    static constexpr std::uint32_t kNone = UINT32_MAX;

    struct Record {
        std::int32_t parentTypeID;
        std::int32_t id;
        std::int32_t capType;
        std::int32_t errorType;
        std::int32_t screenId;
        bool isModify;
        bool header;
        AttrText caption;
        AttrText partName;
        std::uint32_t firstChild = kNone;
        std::uint32_t lastChild = kNone;
        std::uint32_t nextSibling = kNone;
    };

    // The text as written in an attribute value, stored once.
    AttrText Intern(std::string_view text);
    void Link(std::uint32_t parent, std::uint32_t child);
    void WriteItem(CXmlTextWriter& out, std::uint32_t index) const;

    std::vector<Record> m_items;
    std::uint32_t m_firstTop = kNone;
    std::uint32_t m_lastTop = kNone;
    // The last stored item of each level, as the levels below attach to it.
    std::uint32_t m_last[3] = {kNone, kNone, kNone};
    std::unique_ptr<CTextArena> m_texts = std::make_unique<CTextArena>();
    // The stored texts: plain form (kept in the arena) to the escaped form (the same text when nothing
    // needed escaping).
    std::unordered_map<std::string_view, AttrText> m_textIndex;
    std::string m_escaped;
};
