#include "app/core/xml2json.h"

#include "foundation/fileio.h"
#include "foundation/log.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace {

// Report.xml as the page walks it: `pLevel` under `Report`, `nLevel1` under a `pLevel`, `nLevel2` under an
// `nLevel1`; only direct children count, so an item nested where it does not belong is not shown twice.
class CDocumentTree final : public CReportTree {
public:
    explicit CDocumentTree(const pugi::xml_document& doc) : m_report(doc.child("Report")) {}

    Item FirstChild(Item parent) const override {
        if (parent == 0)
            return Handle(m_report.child("pLevel"));
        const pugi::xml_node node = Node(parent);
        const std::string_view name = node.name();
        return name == "pLevel"    ? Handle(node.child("nLevel1"))
               : name == "nLevel1" ? Handle(node.child("nLevel2"))
                                   : 0;
    }
    Item NextSibling(Item item) const override {
        const pugi::xml_node node = Node(item);
        return Handle(node.next_sibling(node.name()));
    }
    std::string_view Caption(Item item) const override { return Node(item).attribute("caption").value(); }
    int ErrorType(Item item) const override { return Node(item).attribute("ErrorType").as_int(0); }

private:
    static Item Handle(pugi::xml_node node) { return reinterpret_cast<Item>(node.internal_object()); }
    static pugi::xml_node Node(Item item) {
        return pugi::xml_node(reinterpret_cast<pugi::xml_node_struct*>(item));
    }

    pugi::xml_node m_report;
};

// The items of a report that a conversion is building.
class CStoreTree final : public CReportTree {
public:
    explicit CStoreTree(const CReportItemStore& items) : m_items(items) {}

    Item FirstChild(Item parent) const override { return m_items.FirstChild(parent); }
    Item NextSibling(Item item) const override { return m_items.NextSibling(item); }
    std::string_view Caption(Item item) const override { return m_items.Caption(item); }
    int ErrorType(Item item) const override { return m_items.ErrorType(item); }

private:
    const CReportItemStore& m_items;
};

enum class Colour : std::uint8_t { Black, Blue, Red };

Colour ColourOf(int errorType) {
    const std::string_view name = ErrorTypeColor(errorType);
    return name == "red" ? Colour::Red : name == "blue" ? Colour::Blue : Colour::Black;
}

// A parent shows its worst child: red before blue; a parent of black children (or of none) keeps its own
// colour.
struct ColourRise {
    bool red = false;
    bool blue = false;
    void Child(Colour c) {
        red = red || c == Colour::Red;
        blue = blue || c == Colour::Blue;
    }
    Colour Of(Colour own) const { return red ? Colour::Red : blue ? Colour::Blue : own; }
};

// The text of data.js, in the styled form the page has always read (three spaces a level, " : " between
// key and value, an object or array that is not empty opened on a line of its own), handed to the file a
// piece at a time. A report of many thousand items makes data.js of many megabytes: the text goes into
// one buffer, reserved once, in runs as long as the form allows.
class CDataText {
public:
    explicit CDataText(CAtomicFileWriter& file) : m_file(file) {
        m_text.reserve(kPieceBytes + kPieceBytes / 4);
    }

    void Raw(std::string_view text) { m_text += text; }
    // A line break and the indentation of the next line.
    static std::string Line(int indent) { return '\n' + std::string(static_cast<std::size_t>(indent), ' '); }
    // A string as jsoncpp writes it with UTF-8 kept: the quotation mark, the backslash and the control
    // characters escaped, the latter with upper-case hex digits.
    void Quoted(std::string_view text) {
        m_text += '"';
        const char* run = text.data();
        const char* const end = run + text.size();
        for (const char* p = run; p != end; ++p) {
            // Captions are mostly text to copy as it stands: eight such bytes are passed at once.
            while (end - p >= 8 && !AnyToEscape(p))
                p += 8;
            if (p == end)
                break;
            const auto c = static_cast<unsigned char>(*p);
            if (c >= 0x20 && c != '"' && c != '\\')
                continue;
            m_text.append(run, p);
            run = p + 1;
            switch (c) {
            case '"':
                m_text += "\\\"";
                break;
            case '\\':
                m_text += "\\\\";
                break;
            case '\b':
                m_text += "\\b";
                break;
            case '\f':
                m_text += "\\f";
                break;
            case '\n':
                m_text += "\\n";
                break;
            case '\r':
                m_text += "\\r";
                break;
            case '\t':
                m_text += "\\t";
                break;
            default: {
                static constexpr char kHex[] = "0123456789ABCDEF";
                const char escaped[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
                m_text.append(escaped, sizeof escaped);
            }
            }
        }
        m_text.append(run, end);
        m_text += '"';
    }
    // Hands the text over once a piece is full. A failed write is kept by the file, which its commit gives.
    void EndPiece() {
        if (m_text.size() >= kPieceBytes)
            Flush();
    }
    // False once the file has failed: nothing more is worth making.
    bool Flush() {
        if (!m_failed && m_file.Write(m_text))
            m_failed = true;
        m_text.clear();
        return !m_failed;
    }

private:
    static constexpr std::size_t kPieceBytes = std::size_t{1} << 20;

    // Whether any of the eight bytes at `at` is a control character, a quotation mark or a backslash.
    static bool AnyToEscape(const char* at) {
        constexpr std::uint64_t kOnes = 0x0101010101010101u;
        constexpr std::uint64_t kHighs = 0x8080808080808080u;
        std::uint64_t w;
        std::memcpy(&w, at, sizeof w);
        const auto anyBelow = [&](std::uint64_t x, std::uint64_t n) { return (x - kOnes * n) & ~x & kHighs; };
        return (anyBelow(w, 0x20) | anyBelow(w ^ (kOnes * '"'), 1) | anyBelow(w ^ (kOnes * '\\'), 1)) != 0;
    }

    CAtomicFileWriter& m_file;
    std::string m_text;
    bool m_failed = false;
};

// The page's tree, node by node. A node's colour depends on the items below it, which are walked for it
// before the node is written: the colours of a top-level node's children are kept from that walk, so each
// item is visited a fixed number of times and the cost is linear.
class CTreeWriter {
public:
    CTreeWriter(const CReportTree& tree, CDataText& out) : m_tree(tree), m_out(out) {
        // What stands between the values of a node of each level, as the indentation of its level makes it.
        for (int level = 1; level <= 3; ++level) {
            const int indent = 3 + 6 * (level - 1);
            Texts& t = m_texts[static_cast<std::size_t>(level - 1)];
            t.head = CDataText::Line(indent) + "{" + CDataText::Line(indent + 3) +
                     "\"a_attr\" : " + CDataText::Line(indent + 3) + "{" + CDataText::Line(indent + 6) +
                     "\"style\" : ";
            t.styleEnd = CDataText::Line(indent + 3) + "},";
            t.childrenKey = CDataText::Line(indent + 3) + "\"children\" : ";
            t.childrenOpen = CDataText::Line(indent + 3) + "[";
            t.childrenClose = CDataText::Line(indent + 3) + "],";
            t.textKey = CDataText::Line(indent + 3) + "\"text\" : ";
            t.close = CDataText::Line(indent) + "}";
        }
    }

    void Root() {
        const CReportTree::Item first = m_tree.FirstChild(0);
        if (first == 0) {
            m_out.Raw("null");
            return;
        }
        m_out.Raw("[");
        for (CReportTree::Item item = first; item != 0;) {
            const CReportTree::Item next = m_tree.NextSibling(item);
            m_childColours.clear();
            ColourRise rise;
            for (CReportTree::Item child = m_tree.FirstChild(item); child != 0;
                 child = m_tree.NextSibling(child))
                rise.Child(m_childColours.emplace_back(ColourOfItem(child, 2)));
            Node(item, 1, next == 0, rise.Of(OwnColour(item)));
            item = next;
        }
        m_out.Raw(CDataText::Line(0));
        m_out.Raw("]");
    }

private:
    struct Texts {
        std::string head, styleEnd, childrenKey, childrenOpen, childrenClose, textKey, close;
    };

    Colour OwnColour(CReportTree::Item item) const { return ColourOf(m_tree.ErrorType(item)); }

    // The colour of an item of `level` with the items below it.
    Colour ColourOfItem(CReportTree::Item item, int level) const {
        if (level == 3)
            return OwnColour(item);
        ColourRise rise;
        for (CReportTree::Item child = m_tree.FirstChild(item); child != 0; child = m_tree.NextSibling(child))
            rise.Child(ColourOfItem(child, level + 1));
        return rise.Of(OwnColour(item));
    }

    // One node of `level` as an element of its array, in the colour it shows.
    void Node(CReportTree::Item item, int level, bool last, Colour colour) {
        static constexpr std::array<std::string_view, 3> kStyles = {"\"color:black\"", "\"color:blue\"",
                                                                    "\"color:red\""};
        const Texts& t = m_texts[static_cast<std::size_t>(level - 1)];
        m_out.Raw(t.head);
        m_out.Raw(kStyles[static_cast<std::size_t>(colour)]);
        m_out.Raw(t.styleEnd);
        if (level < 3) {
            m_out.Raw(t.childrenKey);
            const CReportTree::Item first = m_tree.FirstChild(item);
            bool& hadChildren = m_hadChildren[static_cast<std::size_t>(level - 1)];
            if (first == 0) {
                // A leaf above the last level: null until a node of its level has had children, an empty
                // array after that. The page shows both as a leaf.
                m_out.Raw(hadChildren ? "[]," : "null,");
            } else {
                hadChildren = true;
                m_out.Raw(t.childrenOpen);
                std::size_t index = 0;
                for (CReportTree::Item child = first; child != 0;) {
                    const CReportTree::Item next = m_tree.NextSibling(child);
                    // The colours of a top-level node's children came with its own; those of the last level
                    // are their own.
                    Node(child, level + 1, next == 0,
                         level == 1 ? m_childColours[index++] : OwnColour(child));
                    child = next;
                }
                m_out.Raw(t.childrenClose);
            }
        }
        m_out.Raw(t.textKey);
        m_out.Quoted(m_tree.Caption(item));
        m_out.Raw(t.close);
        if (!last)
            m_out.Raw(",");
        m_out.EndPiece();
    }

    const CReportTree& m_tree;
    CDataText& m_out;
    std::array<Texts, 3> m_texts;
    std::array<bool, 2> m_hadChildren{};
    // The colours of the children of the top-level node being written, in order.
    std::vector<Colour> m_childColours;
};

} // namespace

const char* ErrorTypeColor(int errorType) {
    switch (errorType) {
    case 1:
    case 3:
        return "blue";
    case 2:
    case 4:
    case 5:
        return "red";
    default:
        return "black";
    }
}

CXml2Json::CXml2Json() = default;
CXml2Json::~CXml2Json() = default;

void CXml2Json::ReadReport(const pugi::xml_document& report) {
    const pugi::xml_node root = report.child("Report");
    const pugi::xml_node summary = root.child("Summary");
    m_counts = Counts{CountReportItems(root), summary.attribute("Alarm").as_int(0),
                      summary.attribute("Error").as_int(0)};
    m_tree = std::make_unique<CDocumentTree>(report);
}

void CXml2Json::ReadReport(const CReportDocument& report) {
    const CReportItemStore* items = report.BuildingItems();
    if (items == nullptr) {
        ReadReport(report.Document());
        return;
    }
    const pugi::xml_node summary = report.SummaryNode();
    m_counts = Counts{report.ItemCounts(), summary.attribute("Alarm").as_int(0),
                      summary.attribute("Error").as_int(0)};
    m_tree = std::make_unique<CStoreTree>(*items);
}

std::error_code CXml2Json::ToJsFile(const std::filesystem::path& dataFile) const {
    CAtomicFileWriter file(dataFile);
    try {
        CDataText text(file);
        text.Raw("var data = ");
        if (m_tree)
            CTreeWriter(*m_tree, text).Root();
        else
            text.Raw("null");
        text.Raw("\n");
        if (m_counts) {
            // Five numbers, written here: a JSON library that runs out of memory throws its own error,
            // which nothing here could tell from a fault of its own.
            const std::pair<const char*, long long> counts[] = {
                {"error_items", m_counts->Items.ErrorItems},
                {"items", m_counts->Items.Items},
                {"summary_errors", m_counts->SummaryErrors},
                {"summary_warnings", m_counts->SummaryWarnings},
                {"warning_items", m_counts->Items.WarningItems},
            };
            std::string line = "var counts = {";
            for (const auto& [name, value] : counts)
                line +=
                    (line.back() == '{' ? "\"" : ",\"") + std::string(name) + "\":" + std::to_string(value);
            text.Raw(line + "}\n");
        }
        text.Flush();
    } catch (const std::bad_alloc&) {
        // The writer, destroyed without its commit, leaves no part of a file behind.
        const std::error_code ec = std::make_error_code(std::errc::not_enough_memory);
        MAVO_LOG_ERROR("data.js: " << dataFile.string() << ": " << ec.message());
        return ec;
    }
    if (const std::error_code ec = file.Commit()) {
        MAVO_LOG_ERROR("data.js: " << dataFile.string() << ": " << ec.message());
        return ec;
    }
    return {};
}
