// The drawing library's own XML reader and writer.
//
// ZEK drawings are read and written with this small, lenient reader and writer rather than a general XML
// library: it accepts what the drawing editors wrote over the years (stray markup, unquoted or empty values,
// several elements at the outermost level, bytes of a double-byte code page in names) and writes the exact
// byte form the editors expect back (CR LF line ends, no indentation, double quotes unless the value holds
// one, a trailing NUL after the last line).
//
// Text is bytes of the ANSI code page (CP936); nothing is transcoded. A handle owns its whole node tree and
// has one cursor; every node and attribute operation acts on the cursor node. Status results are 0 for
// success and 1 for failure; the reason is kept in the handle (XmlError). Memory that runs out is no such
// failure: the call throws std::bad_alloc, leaving the handle as it was or with whole nodes only, so that the
// drawing library's caller is told of it once, at its boundary.
//
// Lifetime: nodes belong to their handle. A `const char*` returned by a getter stays valid until that
// string is replaced or its node is deleted or the handle is freed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum XmlError : uint32_t {
    XML_OK = 0,
    XML_E_ARGUMENT = 1,       // null or empty name, value or text, no cursor, no top node, bad index
    XML_E_MEMORY = 2,         // kept for its number: memory that runs out throws std::bad_alloc instead
    XML_E_OPEN_READ = 3,      // the file cannot be opened (or is not a regular file, or is too large)
    XML_E_READ = 4,           // the file could not be read whole after it was opened
    XML_E_EMPTY_TEXT = 5,     // the text to parse is empty
    XML_E_NO_NODE = 9,        // no child, no sibling in that direction
    XML_E_NO_NAMED_NODE = 10, // no child or sibling with that name
    XML_E_NO_PARENT = 11,     // no parent to move to
    XML_E_NO_ATTR = 12,       // no attribute with that name
    XML_E_DECL_ATTR = 14,     // a malformed attribute in the declaration
    XML_E_MARKUP = 16,        // "<" expected, or a malformed attribute in a start tag
    XML_E_NAME_END = 17,      // the text ends right after an element name
    XML_E_TAG_END = 18,       // the text ends inside a start tag
    XML_E_SLASH = 19,         // "/" not followed by ">"
    XML_E_END_TAG = 20,       // the end tag does not match the element
    XML_E_CONTENT = 21,       // the text ends before an element's end tag, or a nested element failed
    XML_E_WRITE = 24,         // the file could not be written whole (a file written in place may be cut)
    XML_E_OPEN_WRITE = 25,    // the file cannot be opened for writing, or is not a regular file
    XML_E_ATTR_LIMIT = 26,    // a node would get more than kXmlMaxAttributes attributes
};

// Files larger than this are refused by XmlLoadFile: a drawing is a few kilobytes, and every byte of
// input can become a node, so the limit bounds what a hostile file can make the reader allocate.
inline constexpr uint64_t kXmlMaxFileSize = 2u * 1024u * 1024u;

// Attributes a node may hold. Names are looked up one by one, so a start tag with hundreds of thousands of
// attributes would take quadratic time; no drawing element has more than a dozen. A text with a start tag
// beyond the limit does not parse: loading it with some attributes left out would change the drawing.
inline constexpr size_t kXmlMaxAttributes = 1024;

struct XmlAttr {
    std::string name;  // never empty
    std::string value; // never empty
};

struct XmlNode {
    std::string name;         // empty only for the top node of a handle that was never parsed or named
    std::string text;         // empty means "no text"
    bool hasAttrList = false; // false until the node gets its first attribute
    std::vector<XmlAttr> attrs;
    XmlNode* parent = nullptr;
    XmlNode* prev = nullptr;
    XmlNode* next = nullptr;
    XmlNode* firstChild = nullptr;
    XmlNode* lastChild = nullptr; // kept so that appending to a long sibling chain costs no walk
};

struct XmlHandle {
    XmlHandle() = default;
    XmlHandle(const XmlHandle&) = delete;
    XmlHandle& operator=(const XmlHandle&) = delete;
    ~XmlHandle(); // frees the whole tree, without recursion

    uint32_t lastError = XML_OK;
    // Where the last parse failed, for the tools that say why: the byte reading had come to, and the error
    // there before it became its enclosing element's (21).
    size_t errorOffset = 0;
    uint32_t errorCause = XML_OK;
    std::optional<std::string> version, encoding, standalone;
    bool declSeen = false; // the first declaration was read completely; later ones change nothing
    XmlNode* top = nullptr;
    XmlNode* cursor = nullptr;
    bool rootSeen = false; // the first element of the parsed text has named the top node
};

// Handle and document.
XmlHandle* XmlCreate();
uint32_t XmlFree(XmlHandle* h);
uint32_t XmlReset(XmlHandle** ph);
uint32_t XmlParse(XmlHandle* h, const char* text);
uint32_t XmlParseText(XmlHandle* h, const char* text);
// XmlParse over text that is not NUL-terminated (the text ends at its first NUL or at its size).
uint32_t XmlParseBuffer(XmlHandle* h, std::string_view text);
uint32_t XmlLoadFile(XmlHandle* h, const char* path);
uint32_t XmlSaveFile(XmlHandle* h, const char* path);

// Writers: the length in bytes of the text; when `buffer` is not null and `size` exceeds that length, the
// text and a terminating NUL are written into it. A smaller buffer is left untouched.
uint32_t XmlWrite(XmlHandle* h, char* buffer, size_t size);
uint32_t XmlWriteDecl(XmlHandle* h, char* buffer, size_t size);
uint32_t XmlWriteNode(XmlHandle* h, const XmlNode* node, char* buffer, size_t size);
// The whole document text (declaration, line break, top node subtree), as XmlWrite produces it.
std::string XmlWriteString(XmlHandle* h);

// Cursor moves; the cursor stays where it was when a move fails.
uint32_t XmlRewind(XmlHandle* h);
uint32_t XmlIsTop(XmlHandle* h);
uint32_t XmlFirstChild(XmlHandle* h);
uint32_t XmlLastChild(XmlHandle* h); // cursor to the last child; error 9 when there is none
uint32_t XmlFindChild(XmlHandle* h, const char* name);
uint32_t XmlNextSibling(XmlHandle* h);
uint32_t XmlPrevSibling(XmlHandle* h);
uint32_t XmlFindNextSibling(XmlHandle* h, const char* name);
uint32_t XmlFindPrevSibling(XmlHandle* h, const char* name);
uint32_t XmlLastSibling(XmlHandle* h);
uint32_t XmlParent(XmlHandle* h);

// Content of the cursor node.
uint32_t XmlAddChild(XmlHandle* h, const char* name, const char* text);
uint32_t XmlAddChildN(XmlHandle* h, const char* name, size_t nameLen, const char* text, size_t textLen);
const char* XmlGetName(XmlHandle* h);
const char* XmlGetText(XmlHandle* h);
uint32_t XmlSetName(XmlHandle* h, const char* name);
uint32_t XmlSetNameN(XmlHandle* h, const char* name, size_t len);
uint32_t XmlSetText(XmlHandle* h, const char* text);
uint32_t XmlSetTextN(XmlHandle* h, const char* text, size_t len);
uint32_t XmlHasChildren(XmlHandle* h);
uint32_t XmlDeleteNode(XmlHandle* h);

// Attributes of the cursor node.
uint32_t XmlSetAttr(XmlHandle* h, const char* name, const char* value);
// A new attribute beyond kXmlMaxAttributes is refused (error 26); an existing one still takes a new value.
uint32_t XmlSetAttrN(XmlHandle* h, const char* name, size_t nameLen, const char* value, size_t valueLen);
const char* XmlGetAttr(XmlHandle* h, const char* name);
int32_t XmlGetAttrCount(XmlHandle* h);
const char* XmlGetAttrName(XmlHandle* h, int32_t index);
const char* XmlGetAttrValue(XmlHandle* h, int32_t index);
uint32_t XmlRemoveAttr(XmlHandle* h, const char* name);
