// The writer: the declaration, CR LF, then the top node's subtree, with no indentation.
#include "document/chars.h"
#include "document/xml.h"

#include <cstring>

namespace {

// True when the reader would turn the "&#x" at the start of `s` into a byte (one or two digits and ";").
bool IsDecodableHexReference(std::string_view s) {
    if (s.size() > 4 && HexDigitValue(s[3]) >= 0 && s[4] == ';') {
        return true;
    }
    return s.size() > 5 && HexDigitValue(s[3]) >= 0 && HexDigitValue(s[4]) >= 0 && s[5] == ';';
}

void AppendEscaped(std::string& out, std::string_view s) {
    // The reader drops white space at the start of a value or text: a leading one is written as a
    // reference, so that it survives being read back.
    size_t i = 0;
    if (!s.empty() && IsSpaceByte(s[0])) {
        static constexpr char kHex[] = "0123456789abcdef";
        out += "&#x";
        out.push_back(kHex[(s[0] >> 4) & 15]);
        out.push_back(kHex[s[0] & 15]);
        out.push_back(';');
        i = 1;
    }
    for (; i < s.size(); ++i) {
        const char c = s[i];
        switch (c) {
        case '&':
            // A hexadecimal reference the reader keeps as written ("&#x4e2d;") is copied unchanged; one it
            // would decode is escaped, so that what is read back is the text that was stored.
            if (s.substr(i).starts_with("&#x") && !IsDecodableHexReference(s.substr(i))) {
                out.push_back('&');
            } else {
                out += "&amp;";
            }
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            out.push_back(c);
        }
    }
}

void AppendDecl(const XmlHandle& h, std::string& out) {
    out += "<?xml ";
    const std::pair<const char*, const std::optional<std::string>*> fields[] = {
        {"version", &h.version}, {"encoding", &h.encoding}, {"standalone", &h.standalone}};
    for (const auto& [name, value] : fields) {
        if (value->has_value()) {
            out += name;
            out += "=\"";
            AppendEscaped(out, **value);
            out += "\" ";
        }
    }
    out += "?>";
}

void AppendOpen(const XmlNode& n, std::string& out) {
    out.push_back('<');
    out += n.name;
    for (const XmlAttr& a : n.attrs) {
        // Single quotes only when a double quote stands after the first byte; the quote is escaped anyway.
        const bool single = a.value.find('"', 1) != std::string::npos;
        out.push_back(' ');
        out += a.name;
        out += single ? "='" : "=\"";
        AppendEscaped(out, a.value);
        out.push_back(single ? '\'' : '"');
    }
    if (!n.text.empty() || n.firstChild != nullptr) {
        out.push_back('>');
        AppendEscaped(out, n.text);
    } else {
        out += "/>";
    }
    if (n.text.empty()) {
        out += "\r\n";
    }
}

void AppendClose(const XmlNode& n, std::string& out) {
    if (!n.text.empty() || n.firstChild != nullptr) {
        out += "</";
        out += n.name;
        out += ">\r\n";
    }
}

// The node and its subtree, walked without recursion. A nameless node (the top node of a handle that was
// never parsed or named) has no form and is written as nothing.
void AppendSubtree(const XmlNode* root, std::string& out) {
    if (root == nullptr || root->name.empty()) {
        return;
    }
    const XmlNode* n = root;
    while (true) {
        AppendOpen(*n, out);
        if (n->firstChild != nullptr) {
            n = n->firstChild;
            continue;
        }
        while (true) {
            AppendClose(*n, out);
            if (n == root) {
                return;
            }
            if (n->next != nullptr) {
                n = n->next;
                break;
            }
            n = n->parent;
        }
    }
}

uint32_t Deliver(const std::string& text, char* buffer, size_t size) {
    if (buffer != nullptr && size > text.size()) {
        std::memcpy(buffer, text.data(), text.size());
        buffer[text.size()] = '\0';
    }
    return static_cast<uint32_t>(text.size());
}

} // namespace

std::string XmlWriteString(XmlHandle* h) {
    std::string out;
    if (h == nullptr) {
        return out;
    }
    h->lastError = XML_OK;
    AppendDecl(*h, out);
    out += "\r\n";
    AppendSubtree(h->top, out);
    return out;
}

uint32_t XmlWrite(XmlHandle* h, char* buffer, size_t size) {
    return h != nullptr ? Deliver(XmlWriteString(h), buffer, size) : 0;
}

uint32_t XmlWriteDecl(XmlHandle* h, char* buffer, size_t size) {
    if (h == nullptr) {
        return 0;
    }
    h->lastError = XML_OK;
    std::string out;
    AppendDecl(*h, out);
    return Deliver(out, buffer, size);
}

uint32_t XmlWriteNode(XmlHandle* h, const XmlNode* node, char* buffer, size_t size) {
    if (h == nullptr) {
        return 0;
    }
    h->lastError = XML_OK;
    std::string out;
    AppendSubtree(node != nullptr ? node : h->cursor, out);
    return Deliver(out, buffer, size);
}
