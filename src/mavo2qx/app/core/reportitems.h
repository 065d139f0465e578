// The items of a report being built by a conversion, kept compact: a project of tens of thousands of parts
// gives several items per part, and an XML element per item would hold far more than the items say.
//
// Each item is one fixed record; its caption and part name are kept in a text arena, in the escaped form
// they are written in, and shared with a recent item of the same text (a part's items share its name; a
// message repeats for many parts of a type). The records link to their parents, first children and next
// siblings, so the items are written in document order however they arrived.
#pragma once

#include "foundation/attrtext.h"
#include "foundation/reportitem.h"
#include "foundation/xmlwriter.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The attribute that keeps an item's report option in the file, after the others. It is written only for
// an option that keeps the item to the full view (FullViewOnly), so that a report read back is shown as
// the conversion showed it.
inline constexpr const char* kReportOptionAttr = "ReportOption";

class CReportItemStore {
public:
    CReportItemStore() = default;
    CReportItemStore(const CReportItemStore&) = delete;
    CReportItemStore& operator=(const CReportItemStore&) = delete;
    // The texts stay in their arena, where the records point.
    CReportItemStore(CReportItemStore&&) = default;
    CReportItemStore& operator=(CReportItemStore&&) = default;

    // A header element at the first level (parentTypeID "-1", id "true" and the caption): the report's
    // first two elements, which name the projects.
    void AddHeader(std::string_view caption);
    // Gives the header `index` (0 the first) a new caption; false when there is no such header.
    bool SetHeaderCaption(std::size_t index, std::string_view caption);
    // Stores a first-, second- or third-level item (ids 1100001, 1200002, 1300003) under the last stored
    // item of the level above (a header counts as a first-level item); false for another id, or when the
    // level above has no item yet. An item's report option is kept where it keeps the item out of the
    // filtered views (WriteReportAttr).
    bool Add(const _ReportItemInfo& item, std::optional<int> option = std::nullopt);

    std::size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    void Clear();

    // Writes the items as children of the open element: `pLevel` for the first level with its `nLevel1`
    // and their `nLevel2` inside, each with the attributes of WriteReportAttr in its order.
    void Write(CXmlTextWriter& out) const;

    // The items as a tree, in document order: an item is named by its position + 1, 0 is none. The first
    // item of the first level (parent 0) or the first child of `parent`, and the item after `item` under
    // the same parent.
    std::size_t FirstChild(std::size_t parent) const {
        return Handle(parent == 0 ? m_firstTop : m_items[parent - 1].firstChild);
    }
    std::size_t NextSibling(std::size_t item) const { return Handle(m_items[item - 1].nextSibling); }
    // The caption as the item was given it (a header's too), and its ErrorType (0 for a header).
    std::string_view Caption(std::size_t item) const { return m_items[item - 1].plainCaption.view(); }
    int ErrorType(std::size_t item) const { return m_items[item - 1].errorType; }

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
        AttrText caption; // escaped, as written
        AttrText plainCaption;
        AttrText partName;
        std::uint32_t firstChild = kNone;
        std::uint32_t lastChild = kNone;
        std::uint32_t nextSibling = kNone;
        std::int32_t option = 0;
        bool hasOption = false;
    };

    static std::size_t Handle(std::uint32_t index) { return index == kNone ? 0 : std::size_t{index} + 1; }
    // The text as written in an attribute value, stored once; `plain` receives it as given.
    AttrText Intern(std::string_view text, AttrText* plain = nullptr);
    void Link(std::uint32_t parent, std::uint32_t child);
    void WriteItem(CXmlTextWriter& out, std::uint32_t index) const;

    // In blocks that never move: a large report's records are neither copied on growing nor touched twice.
    std::deque<Record> m_items;
    std::uint32_t m_firstTop = kNone;
    std::uint32_t m_lastTop = kNone;
    // The last stored item of each level, as the levels below attach to it.
    std::uint32_t m_last[3] = {kNone, kNone, kNone};
    std::unique_ptr<CTextArena> m_texts = std::make_unique<CTextArena>();
    // Recently stored texts by a hash of their plain form: the plain form (kept in the arena) and the escaped
    // one (the same text when nothing needed escaping). A small table that stays in the processor's caches,
    // where an index of every text of a large report would miss them at every item.
    struct RecentText {
        AttrText plain;
        AttrText escaped;
    };
    std::array<RecentText, 4096> m_recent{};
    std::string m_escaped;
};
