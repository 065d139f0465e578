#include "foundation/xmlwriter.h"

#include "foundation/xmldepth.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <new>
#include <utility>

namespace {

// The characters pugixml replaces by references: in attribute values every control character, '"', '&'
// and '<'; in texts the control characters other than tab, line feed and carriage return, '&', '<' and
// '>'. NUL is marked too: a value ends there.
constexpr std::array<bool, 256> EscapeTable(bool attribute) {
    std::array<bool, 256> table{};
    for (int c = 0; c < 32; ++c)
        table[c] = attribute || (c != '\t' && c != '\n' && c != '\r');
    table['&'] = true;
    table['<'] = true;
    table[attribute ? '"' : '>'] = true;
    return table;
}

constexpr std::array<bool, 256> kAttributeEscapes = EscapeTable(true);
constexpr std::array<bool, 256> kTextEscapes = EscapeTable(false);

// Appends `value` escaped through `append(std::string_view)`.
template <typename Append>
void Escape(std::string_view value, const std::array<bool, 256>& escapes, Append&& append) {
    const char* run = value.data();
    const char* const end = run + value.size();
    for (const char* p = run; p != end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (!escapes[c])
            continue;
        append(std::string_view(run, static_cast<std::size_t>(p - run)));
        run = p + 1;
        switch (c) {
        case '\0':
            return;
        case '&':
            append("&amp;");
            break;
        case '<':
            append("&lt;");
            break;
        case '>':
            append("&gt;");
            break;
        case '"':
            append("&quot;");
            break;
        default: { // a control character, as two decimal digits
            const char reference[] = {'&', '#', static_cast<char>('0' + c / 10),
                                      static_cast<char>('0' + c % 10), ';'};
            append(std::string_view(reference, sizeof reference));
            break;
        }
        }
    }
    append(std::string_view(run, static_cast<std::size_t>(end - run)));
}

} // namespace

// Receives what pugixml prints of a node.
class CXmlTextSink final : public pugi::xml_writer {
public:
    explicit CXmlTextSink(CXmlTextWriter& out) : m_out(out) {}
    void write(const void* data, std::size_t size) override {
        m_out.Append(std::string_view(static_cast<const char*>(data), size));
    }

private:
    CXmlTextWriter& m_out;
};

void AppendEscapedAttribute(std::string& out, std::string_view value) {
    Escape(value, kAttributeEscapes, [&out](std::string_view piece) { out += piece; });
}

void AppendEscapedText(std::string& out, std::string_view text) {
    Escape(text, kTextEscapes, [&out](std::string_view piece) { out += piece; });
}

void CXmlTextWriter::Grow(std::size_t n) {
    const std::size_t capacity = std::max(m_capacity * 2, m_size + n + 4096);
    char* grown = static_cast<char*>(std::realloc(m_buffer.get(), capacity));
    if (grown == nullptr)
        throw std::bad_alloc();
    (void)m_buffer.release();
    m_buffer.reset(grown);
    m_capacity = capacity;
}

std::string CXmlTextWriter::Take() {
    std::string text(View());
    Clear();
    return text;
}

void CXmlTextWriter::FlushTo(std::function<bool(std::string_view)> flush, std::size_t chunk) {
    m_flush = std::move(flush);
    m_flushChunk = chunk;
    m_flushFailed = false;
}

bool CXmlTextWriter::Flush() {
    if (m_flush && !m_flushFailed && m_size > 0)
        m_flushFailed = !m_flush(View());
    m_size = 0;
    return !m_flushFailed;
}

void CXmlTextWriter::Clear() {
    m_size = 0;
    m_depth = 0;
    m_startTagOpen = false;
}

void CXmlTextWriter::Declaration() {
    Append("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n");
}

void CXmlTextWriter::StartElement(std::string_view name) {
    CloseStartTag();
    Indent(m_depth);
    Append('<');
    Append(name);
    if (m_names.size() <= m_depth)
        m_names.emplace_back();
    m_names[m_depth].assign(name);
    ++m_depth;
    m_startTagOpen = true;
}

char* CXmlTextWriter::AttributeStart(std::string_view name, std::size_t valueRoom) {
    char* at = Extend(name.size() + valueRoom + 4);
    *at++ = ' ';
    at = std::copy(name.begin(), name.end(), at);
    *at++ = '=';
    *at++ = '"';
    return at;
}

void CXmlTextWriter::Attribute(std::string_view name, std::string_view value) {
    // Most values (numbers, addresses, names) need no escaping: each byte is copied as it is checked,
    // into room taken once for the name and the whole value. A screen file has tens of thousands.
    char* at = AttributeStart(name, value.size());
    const char* from = value.data();
    const char* const end = from + value.size();
    for (; from != end; ++from, ++at) {
        if (kAttributeEscapes[static_cast<unsigned char>(*from)])
            break;
        *at = *from;
    }
    if (from == end) {
        *at = '"';
        return;
    }
    // The rest is escaped after what was copied; the room taken for it goes back first.
    m_size -= static_cast<std::size_t>(end - from) + 1;
    Escape(std::string_view(from, static_cast<std::size_t>(end - from)), kAttributeEscapes,
           [this](std::string_view piece) { Append(piece); });
    Append('"');
}

void CXmlTextWriter::EscapedAttribute(std::string_view name, std::string_view escapedValue) {
    char* at = AttributeStart(name, escapedValue.size());
    at = std::copy(escapedValue.begin(), escapedValue.end(), at);
    *at = '"';
}

void CXmlTextWriter::Attribute(std::string_view name, long long value) {
    // The digits are written in place, into room for the longest number; what they leave goes back.
    constexpr std::size_t kMaxDigits = 20; // "-9223372036854775808"
    char* const digits = AttributeStart(name, kMaxDigits);
    char* const end = std::to_chars(digits, digits + kMaxDigits, value).ptr;
    *end = '"';
    m_size -= kMaxDigits - static_cast<std::size_t>(end - digits);
}

void CXmlTextWriter::BoolAttribute(std::string_view name, bool value) {
    EscapedAttribute(name, value ? "true" : "false");
}

void CXmlTextWriter::TextAndEnd(std::string_view text) {
    --m_depth;
    m_startTagOpen = false;
    Append('>');
    Escape(text, kTextEscapes, [this](std::string_view piece) { Append(piece); });
    Append("</");
    Append(m_names[m_depth]);
    Append(">\n");
    FlushIfFull();
}

void CXmlTextWriter::EndElement() {
    --m_depth;
    if (m_startTagOpen) {
        m_startTagOpen = false;
        Append(" />\n");
    } else {
        Indent(m_depth);
        Append("</");
        Append(m_names[m_depth]);
        Append(">\n");
    }
    FlushIfFull();
}

void CXmlTextWriter::Node(const pugi::xml_node& node) {
    CloseStartTag();
    CXmlTextSink sink(*this);
    const unsigned format = BoundedIndentFormat(node, pugi::format_default, m_depth);
    if ((format & pugi::format_raw) == 0) {
        node.print(sink, "\t", format, pugi::encoding_utf8, static_cast<unsigned>(m_depth));
        return;
    }
    // On one line of its own, as the lines around it are.
    Indent(m_depth);
    node.print(sink, "\t", format, pugi::encoding_utf8);
    Append('\n');
}

void CXmlTextWriter::Document(const pugi::xml_document& doc) {
    CloseStartTag();
    CXmlTextSink sink(*this);
    doc.save(sink, "\t", BoundedIndentFormat(doc, pugi::format_default), pugi::encoding_utf8);
}

void CXmlTextWriter::CloseStartTag() {
    if (m_startTagOpen) {
        m_startTagOpen = false;
        Append(">\n");
    }
}

void CXmlTextWriter::Indent(std::size_t depth) {
    std::memset(Extend(depth), '\t', depth);
}
