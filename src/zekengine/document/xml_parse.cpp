// The lenient reader. It walks the text once, without recursion: nesting is followed by the cursor, so a
// text nested ten thousand levels deep costs no stack.
#include "document/chars.h"
#include "document/xml.h"

#include <cstring>

namespace {

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Any byte with the high bit set counts, so a UTF-8 name passes byte by byte without being
// checked. Digits, '-', '.' and ':' may only follow the first byte.
bool IsNameStart(char c) {
    return IsAsciiLetter(c) || static_cast<unsigned char>(c) >= 0x80 || c == '_';
}

bool IsNameChar(char c) {
    return IsNameStart(c) || IsDigitByte(c) || c == '-' || c == '.' || c == ':';
}

// The whole reference as written, '&' and ';' included, and the single byte it decodes to.
struct NamedEntity {
    std::string_view text;
    char value;
};
constexpr NamedEntity kEntities[] = {
    {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};

// Reads into the handle it is given. m_p is the only position and every reader advances it;
// element nesting is followed by the handle's cursor together with m_depth.
class Parser {
public:
    Parser(XmlHandle& h, std::string_view text) : m_h(h), m_s(text) {}

    void Walk();

private:
    bool AtEnd() const { return m_p >= m_s.size(); }
    // Past the end it returns '\0', so lookahead such as Peek(1) needs no bounds check. The walked
    // text holds no NUL, since both entry points stop at the first one.
    char Peek(size_t k = 0) const { return m_p + k < m_s.size() ? m_s[m_p + k] : '\0'; }
    bool StartsWith(std::string_view prefix) const { return m_s.substr(m_p).starts_with(prefix); }
    void SkipSpace() {
        while (!AtEnd() && IsSpaceByte(m_s[m_p])) {
            ++m_p;
        }
    }
    // Can return an empty view when the byte under the cursor cannot appear in a name; the cursor
    // then stays where it was.
    std::string_view ReadName() {
        const size_t start = m_p;
        while (!AtEnd() && IsNameChar(m_s[m_p])) {
            ++m_p;
        }
        return m_s.substr(start, m_p - start);
    }

    // A failure inside an element's content is reported as that element's failure (21): only the errors
    // of outermost elements keep their own code.
    void Fail(uint32_t code, int enclosing) {
        m_h.lastError = enclosing > 0 ? XML_E_CONTENT : code;
        // The offset is where reading stopped, which can lie past the start of the faulty
        // construct.
        m_h.errorOffset = m_p;
        m_h.errorCause = code;
    }

    // Value means a quoted value, decoded. NoValue means an unquoted value, skipped and not
    // stored. Malformed means no name start, no '=', or the text ending after it.
    enum class AttrResult { Value, NoValue, Malformed };
    AttrResult ReadAttribute(std::string_view& name, std::string& value);

    bool Declaration();
    bool Element();
    bool EndTag();
    void TextRun();
    void SkipThrough(std::string_view terminator);

    XmlHandle& m_h;
    std::string_view m_s;
    size_t m_p = 0;
    int m_depth = 0; // elements whose content is being read
};

// Character references: the five named ones and "&#x" with one or two hexadecimal digits. Anything else
// stays as written. A decoded NUL ends the string, as it would end a C string.
std::string Decode(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    size_t i = 0;
    while (i < raw.size()) {
        const char c = raw[i];
        if (c != '&') {
            out.push_back(c);
            ++i;
            continue;
        }
        const std::string_view rest = raw.substr(i);
        bool decoded = false;
        for (const NamedEntity& e : kEntities) {
            if (rest.starts_with(e.text)) {
                out.push_back(e.value);
                i += e.text.size();
                decoded = true;
                break;
            }
        }
        // Example: "&#x41;" has digits 4 and 1 and ';' at index 5, so it becomes the byte 0x41 and
        // six bytes are consumed. "&#x4e2d;" has no ';' at index 5 and is copied as written.
        if (!decoded && rest.starts_with("&#x")) {
            const int d1 = rest.size() > 3 ? HexDigitValue(rest[3]) : -1;
            const int d2 = rest.size() > 4 ? HexDigitValue(rest[4]) : -1;
            // The one-digit form is tried first: in "&#x9;" index 4 is ';', so the byte is 9 and
            // five bytes are consumed.
            if (d1 >= 0 && rest.size() > 4 && rest[4] == ';') {
                out.push_back(static_cast<char>(d1));
                i += 5;
                decoded = true;
            } else if (d1 >= 0 && d2 >= 0 && rest.size() > 5 && rest[5] == ';') {
                out.push_back(static_cast<char>(d1 * 16 + d2));
                i += 6;
                decoded = true;
            }
        }
        // An unrecognised '&' is copied alone, and the bytes after it are read again as input, so
        // "&&amp;" gives "&&".
        if (!decoded) {
            out.push_back(c);
            ++i;
        }
    }
    // Example: "a&#x0;b" decodes to 'a', a NUL and 'b', and is cut to "a".
    if (const size_t nul = out.find('\0'); nul != std::string::npos) {
        out.resize(nul);
    }
    return out;
}

// Called with the cursor on the attribute's first byte. The name is a view into the text, so it
// lives as long as the text does.
Parser::AttrResult Parser::ReadAttribute(std::string_view& name, std::string& value) {
    if (!IsNameStart(Peek())) {
        return AttrResult::Malformed;
    }
    name = ReadName();
    SkipSpace();
    if (Peek() != '=') {
        return AttrResult::Malformed;
    }
    ++m_p;
    SkipSpace();
    if (AtEnd()) {
        return AttrResult::Malformed;
    }
    const char quote = Peek();
    if (quote != '"' && quote != '\'') {
        // An unquoted value ends at white space, '/' or '>', so the tag can still be closed after
        // it.
        while (!AtEnd() && !IsSpaceByte(Peek()) && Peek() != '/' && Peek() != '>') {
            ++m_p;
        }
        return AttrResult::NoValue;
    }
    ++m_p;
    // White space after the opening quote is dropped, so "=' x'" gives "x"; the writer makes up
    // for this by writing a leading blank as a reference.
    SkipSpace();
    const size_t start = m_p;
    // The value runs to the next matching quote whatever lies between, '<' and '>' included. An
    // unclosed quote takes the rest of the text and leaves the cursor at its end.
    const size_t close = m_s.find(quote, start);
    const size_t end = close == std::string_view::npos ? m_s.size() : close;
    value = Decode(m_s.substr(start, end - start));
    m_p = close == std::string_view::npos ? m_s.size() : close + 1;
    return AttrResult::Value;
}

// Entered at "<?xml". Fills version, encoding and standalone, and stops at the first '>'. Returns
// false only after recording an error.
bool Parser::Declaration() {
    m_p += 5; // "<?xml"
    while (true) {
        SkipSpace();
        if (AtEnd()) {
            return true; // a declaration cut by the end of the text ends the walk without an error
        }
        if (Peek() == '>') {
            ++m_p;
            m_h.declSeen = true;
            return true;
        }
        std::optional<std::string>* slot = nullptr;
        if (StartsWith("version")) {
            slot = &m_h.version;
        } else if (StartsWith("encoding")) {
            slot = &m_h.encoding;
        } else if (StartsWith("standalone")) {
            slot = &m_h.standalone;
        }
        if (slot == nullptr) {
            // Unknown tokens are skipped to white space or '>', which is how the '?' of "?>" is
            // passed over.
            while (!AtEnd() && !IsSpaceByte(Peek()) && Peek() != '>') {
                ++m_p;
            }
            continue;
        }
        std::string_view name;
        std::string value;
        const AttrResult r = ReadAttribute(name, value);
        if (r == AttrResult::Malformed) {
            if (AtEnd()) {
                return true;
            }
            // Also reached inside an element, where m_depth turns the code into XML_E_CONTENT.
            Fail(XML_E_DECL_ATTR, m_depth);
            return false;
        }
        // declSeen is set only at the closing '>'. A later declaration is read but changes
        // nothing, while a field repeated within the first one keeps its last value.
        if (r == AttrResult::Value && !m_h.declSeen) {
            *slot = std::move(value);
        }
    }
}

// Entered with the cursor on '<' followed by a name start. The first element names the handle's
// top node; each later one is added as the last child of the cursor node, and the cursor moves to
// it.
bool Parser::Element() {
    ++m_p; // "<"
    SkipSpace();
    const std::string_view name = ReadName();
    if (!m_h.rootSeen) {
        m_h.cursor = m_h.top;
        if (m_h.top == nullptr || XmlSetNameN(&m_h, name.data(), name.size()) != 0) {
            Fail(XML_E_MARKUP, m_depth);
            return false;
        }
        m_h.rootSeen = true;
    } else {
        if (XmlAddChildN(&m_h, name.data(), name.size(), nullptr, 0) != 0) {
            Fail(XML_E_MARKUP, m_depth);
            return false;
        }
        m_h.cursor = m_h.cursor->lastChild;
    }
    if (AtEnd()) {
        Fail(XML_E_NAME_END, m_depth);
        return false;
    }
    while (true) {
        SkipSpace();
        if (AtEnd()) {
            Fail(XML_E_TAG_END, m_depth);
            return false;
        }
        if (Peek() == '/') {
            // '/' must be directly followed by '>'; "/ >" is refused.
            if (Peek(1) != '>') {
                Fail(XML_E_SLASH, m_depth);
                return false;
            }
            m_p += 2;
            // An empty element has no content: the cursor goes back up and m_depth is unchanged.
            XmlParent(&m_h);
            return true;
        }
        if (Peek() == '>') {
            ++m_p;
            ++m_depth;
            return true;
        }
        std::string_view attrName;
        std::string value;
        const AttrResult r = ReadAttribute(attrName, value);
        if (r == AttrResult::Malformed) {
            Fail(AtEnd() ? XML_E_TAG_END : XML_E_MARKUP, m_depth);
            return false;
        }
        if (r == AttrResult::Value) {
            // An empty value is refused by the store: the attribute is dropped and reading goes on. An
            // element with more attributes than a node holds is not read at all.
            if (XmlSetAttrN(&m_h, attrName.data(), attrName.size(), value.data(), value.size()) != 0 &&
                m_h.lastError == XML_E_ATTR_LIMIT) {
                Fail(XML_E_ATTR_LIMIT, m_depth);
                return false;
            }
            // Clears the error a refused attribute left in the handle, so it does not become the
            // parse result. A NoValue attribute is dropped without any call to the store.
            m_h.lastError = XML_OK;
        }
    }
}

// Entered only inside an element, at "</". The name must equal the cursor node's name byte for
// byte and be followed at once by '>': with <a> open, both "</a >" and "</ab>" fail.
bool Parser::EndTag() {
    m_p += 2; // "</"
    const std::string& name = m_h.cursor->name;
    if (!m_s.substr(m_p).starts_with(name) || Peek(name.size()) != '>') {
        // At depth 1 the error keeps XML_E_END_TAG; at depth 2 it becomes XML_E_CONTENT.
        Fail(XML_E_END_TAG, m_depth - 1);
        return false;
    }
    m_p += name.size() + 1;
    --m_depth;
    XmlParent(&m_h);
    return true;
}

void Parser::TextRun() {
    const size_t start = m_p;
    // Text runs to the next '<' or to the end. Walk has already skipped its leading white space,
    // and each run goes to XmlSetTextN for the cursor node.
    const size_t lt = m_s.find('<', start);
    m_p = lt == std::string_view::npos ? m_s.size() : lt;
    const std::string text = Decode(m_s.substr(start, m_p - start));
    XmlSetTextN(&m_h, text.data(), text.size());
}

void Parser::SkipThrough(std::string_view terminator) {
    const size_t at = m_s.find(terminator, m_p);
    // A missing terminator consumes the rest of the text without an error, so an unclosed comment
    // ends the walk quietly.
    m_p = at == std::string_view::npos ? m_s.size() : at + terminator.size();
}

// Each turn skips white space and dispatches on what stands at the cursor. The walk ends at the
// end of the text or after the first recorded error.
void Parser::Walk() {
    while (true) {
        SkipSpace();
        if (AtEnd()) {
            if (m_depth > 0) {
                m_h.lastError = XML_E_CONTENT;
                m_h.errorOffset = m_p;
                m_h.errorCause = XML_E_CONTENT;
            }
            return;
        }
        // End tags are taken only inside an element; at depth 0 "</x>" reaches the skip at the
        // bottom.
        if (m_depth > 0 && StartsWith("</")) {
            if (!EndTag()) {
                return;
            }
            continue;
        }
        if (Peek() != '<') {
            if (m_depth > 0) {
                TextRun();
                continue;
            }
            // Stray bytes outside any element end the walk. They count as an error only when the
            // byte after the first can start a name: "ab" is refused, a lone "a" is not.
            if (IsNameStart(Peek(1))) {
                m_h.lastError = XML_E_MARKUP;
                m_h.errorOffset = m_p;
                m_h.errorCause = XML_E_MARKUP;
            }
            return;
        }
        // A declaration is recognised at any depth, not only before the root.
        if (StartsWith("<?xml")) {
            if (!Declaration()) {
                return;
            }
        } else if (StartsWith("<!--")) {
            SkipThrough("-->");
        } else if (IsNameStart(Peek(1))) {
            if (!Element()) {
                return;
            }
        } else {
            SkipThrough(">"); // a document type, another processing instruction, a stray end tag
        }
    }
}

} // namespace

// Returns 0 on success and 1 on any failure. A null handle or null data returns 1 without touching
// the handle. The text is cut at its first NUL, so "\0abc" counts as empty.
uint32_t XmlParseBuffer(XmlHandle* h, std::string_view text) {
    if (h == nullptr || text.data() == nullptr) {
        return 1;
    }
    if (const size_t nul = text.find('\0'); nul != std::string_view::npos) {
        text = text.substr(0, nul);
    }
    h->lastError = XML_OK;
    h->errorOffset = 0;
    h->errorCause = XML_OK;
    if (text.empty()) {
        h->lastError = XML_E_EMPTY_TEXT;
        h->errorCause = XML_E_EMPTY_TEXT;
        return 1;
    }
    Parser(*h, text).Walk();
    return h->lastError != XML_OK ? 1 : 0;
}

uint32_t XmlParse(XmlHandle* h, const char* text) {
    if (h == nullptr || text == nullptr) {
        return 1;
    }
    return XmlParseBuffer(h, std::string_view(text, std::strlen(text)));
}

// Like XmlParseBuffer, but a null or empty text gives XML_E_ARGUMENT instead of XML_E_EMPTY_TEXT,
// with errorCause left at XML_OK.
uint32_t XmlParseText(XmlHandle* h, const char* text) {
    if (h == nullptr) {
        return 1;
    }
    h->lastError = XML_OK;
    h->errorOffset = 0;
    h->errorCause = XML_OK;
    if (text == nullptr || *text == '\0') {
        h->lastError = XML_E_ARGUMENT;
        return 1;
    }
    Parser(*h, text).Walk();
    return h->lastError != XML_OK ? 1 : 0;
}
