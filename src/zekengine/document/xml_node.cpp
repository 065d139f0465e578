// XML handle, node tree, cursor moves and attributes.
#include "document/dbcs.h"
#include "document/xml.h"

#include <cstring>
#include <memory>

namespace {

// Frees a node and its whole subtree without recursion: a drawing may nest thousands of levels deep.
void FreeSubtree(XmlNode* node) {
    // The walk descends to a leaf, frees it, then moves to its next sibling or climbs to its
    // parent. It never follows the sibling links of `node` itself, so only that subtree is freed.
    XmlNode* cur = node;
    while (cur != nullptr) {
        if (cur->firstChild != nullptr) {
            cur = cur->firstChild;
            continue;
        }
        XmlNode* parent = cur->parent;
        XmlNode* next = cur->next;
        // The root of the walk is freed last and is never detached from its own parent.
        // XmlDeleteNode unlinks it first, and the top node has no parent.
        const bool last = cur == node;
        // Every leaf freed here is its parent's first child. Moving firstChild on to its sibling
        // turns the parent into a leaf once its last child is gone, and the walk then frees the
        // parent too.
        if (!last && parent != nullptr) {
            parent->firstChild = next;
            if (next != nullptr) {
                next->prev = nullptr;
            } else {
                parent->lastChild = nullptr;
            }
        }
        delete cur;
        if (last) {
            return;
        }
        // From a parent the loop descends again into any children left, so freeing the children of
        // one node takes one step each.
        cur = next != nullptr ? next : parent;
    }
}

// Detaches a node from its parent and siblings and mends the parent's firstChild and lastChild and
// the sibling chain. The node keeps its own children, so its subtree stays whole for FreeSubtree.
void Unlink(XmlNode* node) {
    if (node->parent != nullptr && node->parent->firstChild == node) {
        node->parent->firstChild = node->next;
    }
    if (node->parent != nullptr && node->parent->lastChild == node) {
        node->parent->lastChild = node->prev;
    }
    if (node->prev != nullptr) {
        node->prev->next = node->next;
    }
    if (node->next != nullptr) {
        node->next->prev = node->prev;
    }
    node->parent = node->prev = node->next = nullptr;
}

// A copy of at most `len` bytes that never ends in a cut two-byte character.
std::string_view SafeCopySource(const char* s, size_t len) {
    // The result is a view into the caller's bytes, so they must stay alive until it is copied
    // into a string. Every caller treats an empty result as a missing argument.
    return {s, DbcsSafeLength(s, len)};
}

// An exact, case-sensitive comparison of bytes. `wanted` must not be null, and every caller checks
// it first.
bool NameEquals(const std::string& name, const char* wanted) {
    return std::strcmp(name.c_str(), wanted) == 0;
}

// Every operation on the cursor clears lastError here first, so an error code always belongs to
// the latest call. A null cursor is possible after the top node is deleted. It is reported as
// error 1 and returned as null.
XmlNode* Cursor(XmlHandle* h) {
    h->lastError = XML_OK;
    if (h->cursor == nullptr) {
        h->lastError = XML_E_ARGUMENT;
    }
    return h->cursor;
}

// A linear search in insertion order. XmlSetAttrN replaces the value under a matching name rather
// than appending, so names set through it stay unique and the first match is the only one.
XmlAttr* FindAttr(XmlNode* node, std::string_view name) {
    for (XmlAttr& a : node->attrs) {
        if (a.name == name) {
            return &a;
        }
    }
    return nullptr;
}

} // namespace

XmlHandle::~XmlHandle() {
    if (top != nullptr) {
        FreeSubtree(top);
    }
}

// A new handle holds one unnamed top node, with the cursor on it. make_unique frees the handle
// again if allocating the node throws.
XmlHandle* XmlCreate() {
    auto h = std::make_unique<XmlHandle>();
    h->top = new XmlNode;
    h->cursor = h->top;
    return h.release();
}

uint32_t XmlFree(XmlHandle* h) {
    if (h == nullptr) {
        return 1;
    }
    delete h;
    return 0;
}

// The handle is replaced, not emptied: the old pointer is freed and *ph then points to a fresh
// handle with an unnamed top node.
uint32_t XmlReset(XmlHandle** ph) {
    if (ph == nullptr || *ph == nullptr) {
        return 1;
    }
    delete *ph;
    *ph = XmlCreate();
    return 0;
}

uint32_t XmlRewind(XmlHandle* h) {
    if (h == nullptr) {
        return 1;
    }
    h->lastError = XML_OK;
    // The top node is null only after XmlDeleteNode removed it. XmlRewind cannot recover from
    // that.
    if (h->top == nullptr) {
        h->lastError = XML_E_ARGUMENT;
        return 1;
    }
    h->cursor = h->top;
    return 0;
}

// This returns a truth value, not a status: 1 means the cursor is on the top node. A null handle
// or a null cursor gives 0.
uint32_t XmlIsTop(XmlHandle* h) {
    if (h == nullptr) {
        return 0;
    }
    XmlNode* cur = Cursor(h);
    return cur != nullptr && cur == h->top ? 1 : 0;
}

uint32_t XmlFirstChild(XmlHandle* h) {
    if (h == nullptr) {
        return 1;
    }
    XmlNode* cur = Cursor(h);
    if (cur == nullptr) {
        return 1;
    }
    if (cur->firstChild == nullptr) {
        h->lastError = XML_E_NO_NODE;
        return 1;
    }
    h->cursor = cur->firstChild;
    return 0;
}

uint32_t XmlLastChild(XmlHandle* h) {
    if (h == nullptr) {
        return 1;
    }
    XmlNode* cur = Cursor(h);
    if (cur == nullptr) {
        return 1;
    }
    if (cur->lastChild == nullptr) {
        h->lastError = XML_E_NO_NODE;
        return 1;
    }
    h->cursor = cur->lastChild;
    return 0;
}

// A node without children fails with error 9, and one whose children all have other names fails
// with error 10. The first matching child in document order wins.
uint32_t XmlFindChild(XmlHandle* h, const char* name) {
    if (h == nullptr) {
        return 1;
    }
    XmlNode* cur = Cursor(h);
    if (cur == nullptr) {
        return 1;
    }
    if (name == nullptr) {
        h->lastError = XML_E_ARGUMENT;
        return 1;
    }
    if (cur->firstChild == nullptr) {
        h->lastError = XML_E_NO_NODE;
        return 1;
    }
    for (XmlNode* c = cur->firstChild; c != nullptr; c = c->next) {
        if (NameEquals(c->name, name)) {
            h->cursor = c;
            return 0;
        }
    }
    h->lastError = XML_E_NO_NAMED_NODE;
    return 1;
}

static uint32_t MoveSibling(XmlHandle* h, bool forward) {
    if (h == nullptr) {
        return 1;
    }
    XmlNode* cur = Cursor(h);
    if (cur == nullptr) {
        return 1;
    }
    XmlNode* to = forward ? cur->next : cur->prev;
    if (to == nullptr) {
        h->lastError = XML_E_NO_NODE;
        return 1;
    }
    h->cursor = to;
    return 0;
}

uint32_t XmlNextSibling(XmlHandle* h) {
    return MoveSibling(h, true);
}

uint32_t XmlPrevSibling(XmlHandle* h) {
    return MoveSibling(h, false);
}

static uint32_t FindSibling(XmlHandle* h, const char* name, bool forward) {
    if (h == nullptr) {
        return 1;
    }
    XmlNode* cur = Cursor(h);
    if (cur == nullptr) {
        return 1;
    }
    if (name == nullptr) {
        h->lastError = XML_E_ARGUMENT;
        return 1;
    }
    // The search starts at the neighbour, never at the cursor node itself, and it stops at the end
    // of the chain without wrapping around.
    for (XmlNode* s = forward ? cur->next : cur->prev; s != nullptr; s = forward ? s->next : s->prev) {
        if (NameEquals(s->name, name)) {
            h->cursor = s;
            return 0;
        }
    }
    h->lastError = XML_E_NO_NAMED_NODE;
    return 1;
}

uint32_t XmlFindNextSibling(XmlHandle* h, const char* name) {
    return FindSibling(h, name, true);
}

uint32_t XmlFindPrevSibling(XmlHandle* h, const char* name) {
    return FindSibling(h, name, false);
}

// This succeeds whenever there is a cursor, even if the cursor is already the last sibling.
uint32_t XmlLastSibling(XmlHandle* h) {
    if (h == nullptr) {
        return 1;
    }
    XmlNode* cur = Cursor(h);
    if (cur == nullptr) {
        return 1;
    }
    // Only the top node has no parent, and it has no siblings.
    h->cursor = cur->parent != nullptr ? cur->parent->lastChild : cur;
    return 0;
}

// A missing cursor is reported as error 11 here, not as Cursor's error 1. On the top node the
// cursor stays put and the call still returns 0.
uint32_t XmlParent(XmlHandle* h) {
    if (h == nullptr) {
        return 1;
    }
    h->lastError = XML_OK;
    if (h->cursor == nullptr) {
        h->lastError = XML_E_NO_PARENT;
        return 1;
    }
    if (h->cursor->parent != nullptr) {
        h->cursor = h->cursor->parent;
    }
    return 0;
}

// A null name fails without touching lastError. Null text is passed on as no text.
uint32_t XmlAddChild(XmlHandle* h, const char* name, const char* text) {
    if (h == nullptr || name == nullptr) {
        return 1;
    }
    return XmlAddChildN(h, name, std::strlen(name), text, text != nullptr ? std::strlen(text) : 0);
}

uint32_t XmlAddChildN(XmlHandle* h, const char* name, size_t nameLen, const char* text, size_t textLen) {
    if (h == nullptr) {
        return 1;
    }
    XmlNode* cur = Cursor(h);
    if (cur == nullptr) {
        return 1;
    }
    // A null name and a name that shortens to nothing both fail with error 1. A failure adds no
    // node at all.
    const std::string_view safeName = name != nullptr ? SafeCopySource(name, nameLen) : std::string_view{};
    if (safeName.empty()) {
        h->lastError = XML_E_ARGUMENT;
        return 1;
    }
    auto node = std::make_unique<XmlNode>();
    node->name.assign(safeName);
    if (text != nullptr && textLen != 0) {
        node->text.assign(SafeCopySource(text, textLen));
    }
    // Linked once whole: from here the tree owns it.
    XmlNode* linked = node.release();
    // The child is appended through lastChild, so adding n children costs one step each.
    linked->parent = cur;
    if (cur->firstChild == nullptr) {
        cur->firstChild = linked;
    } else {
        cur->lastChild->next = linked;
        linked->prev = cur->lastChild;
    }
    cur->lastChild = linked;
    return 0;
}

// An empty name, as on the unnamed top node, comes back as null, just like a missing cursor.
// lastError tells them apart: 0 for the empty name, 1 for no cursor.
const char* XmlGetName(XmlHandle* h) {
    if (h == nullptr) {
        return nullptr;
    }
    XmlNode* cur = Cursor(h);
    if (cur == nullptr || cur->name.empty()) {
        return nullptr;
    }
    return cur->name.c_str();
}

const char* XmlGetText(XmlHandle* h) {
    if (h == nullptr) {
        return nullptr;
    }
    XmlNode* cur = Cursor(h);
    if (cur == nullptr || cur->text.empty()) {
        return nullptr;
    }
    return cur->text.c_str();
}

uint32_t XmlSetName(XmlHandle* h, const char* name) {
    if (h == nullptr || name == nullptr) {
        return 1;
    }
    return XmlSetNameN(h, name, std::strlen(name));
}

uint32_t XmlSetNameN(XmlHandle* h, const char* name, size_t len) {
    // These checks run before Cursor, so a bad name returns 1 and leaves lastError as the previous
    // call set it.
    if (h == nullptr || name == nullptr || len == 0) {
        return 1;
    }
    const std::string_view safe = SafeCopySource(name, len);
    if (safe.empty()) {
        return 1;
    }
    XmlNode* cur = Cursor(h);
    if (cur == nullptr) {
        return 1;
    }
    cur->name.assign(safe);
    return 0;
}

uint32_t XmlSetText(XmlHandle* h, const char* text) {
    if (h == nullptr) {
        return 1;
    }
    return XmlSetTextN(h, text, text != nullptr ? std::strlen(text) : 0);
}

uint32_t XmlSetTextN(XmlHandle* h, const char* text, size_t len) {
    if (h == nullptr) {
        return 1;
    }
    XmlNode* cur = Cursor(h);
    if (cur == nullptr) {
        return 1;
    }
    // The text is cleared first, so null text or a zero length removes it, and the call still
    // returns 0.
    cur->text.clear();
    if (text != nullptr && len != 0) {
        cur->text.assign(SafeCopySource(text, len));
    }
    return 0;
}

// This returns a truth value, not a status. A node without children gives 0 and sets error 9.
uint32_t XmlHasChildren(XmlHandle* h) {
    if (h == nullptr) {
        return 0;
    }
    XmlNode* cur = Cursor(h);
    if (cur == nullptr) {
        return 0;
    }
    if (cur->firstChild == nullptr) {
        h->lastError = XML_E_NO_NODE;
        return 0;
    }
    return 1;
}

uint32_t XmlDeleteNode(XmlHandle* h) {
    if (h == nullptr) {
        return 1;
    }
    XmlNode* cur = Cursor(h);
    if (cur == nullptr) {
        return 1;
    }
    // The cursor moves to the parent. When the top node is deleted, both top and cursor become
    // null, and every later cursor operation fails with 1.
    XmlNode* parent = cur->parent;
    // The node must be unlinked first, because FreeSubtree never detaches the root of its walk.
    Unlink(cur);
    if (cur == h->top) {
        h->top = nullptr;
    }
    FreeSubtree(cur);
    h->cursor = parent;
    return 0;
}

uint32_t XmlSetAttr(XmlHandle* h, const char* name, const char* value) {
    if (h == nullptr) {
        return 1;
    }
    // A null name or value fails here with error 1, whereas XmlAddChild leaves lastError untouched
    // on a null name.
    if (name == nullptr || value == nullptr) {
        h->lastError = XML_E_ARGUMENT;
        return 1;
    }
    return XmlSetAttrN(h, name, std::strlen(name), value, std::strlen(value));
}

uint32_t XmlSetAttrN(XmlHandle* h, const char* name, size_t nameLen, const char* value, size_t valueLen) {
    if (h == nullptr) {
        return 1;
    }
    XmlNode* cur = Cursor(h);
    if (cur == nullptr) {
        return 1;
    }
    const std::string_view safeName = name != nullptr ? SafeCopySource(name, nameLen) : std::string_view{};
    const std::string_view safeValue =
        value != nullptr ? SafeCopySource(value, valueLen) : std::string_view{};
    // An empty value is refused, which keeps every attribute value non-empty.
    if (safeName.empty() || safeValue.empty()) {
        h->lastError = XML_E_ARGUMENT;
        return 1;
    }
    if (XmlAttr* existing = FindAttr(cur, safeName)) {
        existing->value.assign(safeValue);
        return 0;
    }
    if (cur->attrs.size() >= kXmlMaxAttributes) {
        h->lastError = XML_E_ATTR_LIMIT;
        return 1;
    }
    cur->attrs.push_back(XmlAttr{std::string(safeName), std::string(safeValue)});
    // This flag is set once and never cleared. After every attribute is removed the node still
    // counts 0 attributes rather than -1.
    cur->hasAttrList = true;
    return 0;
}

const char* XmlGetAttr(XmlHandle* h, const char* name) {
    if (h == nullptr) {
        return nullptr;
    }
    XmlNode* cur = Cursor(h);
    if (cur == nullptr) {
        return nullptr;
    }
    // A node that never had an attribute fails with error 1. A node that has attributes, but none
    // with this name, fails with error 12.
    if (!cur->hasAttrList || name == nullptr) {
        h->lastError = XML_E_ARGUMENT;
        return nullptr;
    }
    if (XmlAttr* a = FindAttr(cur, name)) {
        return a->value.c_str();
    }
    h->lastError = XML_E_NO_ATTR;
    return nullptr;
}

int32_t XmlGetAttrCount(XmlHandle* h) {
    if (h == nullptr) {
        return -1;
    }
    XmlNode* cur = Cursor(h);
    if (cur == nullptr || !cur->hasAttrList) {
        return -1;
    }
    // This can be 0 only after removals, because the first attribute set is what makes hasAttrList
    // true.
    return static_cast<int32_t>(cur->attrs.size());
}

static const XmlAttr* AttrAt(XmlHandle* h, int32_t index) {
    if (h == nullptr) {
        return nullptr;
    }
    XmlNode* cur = Cursor(h);
    if (cur == nullptr) {
        return nullptr;
    }
    // Indexes follow insertion order, and reading one does not depend on hasAttrList. An index
    // that is negative or past the end sets error 1.
    if (index < 0 || static_cast<size_t>(index) >= cur->attrs.size()) {
        h->lastError = XML_E_ARGUMENT;
        return nullptr;
    }
    return &cur->attrs[static_cast<size_t>(index)];
}

const char* XmlGetAttrName(XmlHandle* h, int32_t index) {
    const XmlAttr* a = AttrAt(h, index);
    return a != nullptr ? a->name.c_str() : nullptr;
}

const char* XmlGetAttrValue(XmlHandle* h, int32_t index) {
    const XmlAttr* a = AttrAt(h, index);
    return a != nullptr ? a->value.c_str() : nullptr;
}

uint32_t XmlRemoveAttr(XmlHandle* h, const char* name) {
    if (h == nullptr) {
        return 1;
    }
    XmlNode* cur = Cursor(h);
    if (cur == nullptr) {
        return 1;
    }
    if (!cur->hasAttrList || name == nullptr) {
        h->lastError = XML_E_ARGUMENT;
        return 1;
    }
    for (auto it = cur->attrs.begin(); it != cur->attrs.end(); ++it) {
        if (NameEquals(it->name, name)) {
            // Erasing keeps the order of the other attributes, so every index after the removed
            // one shifts down by one.
            cur->attrs.erase(it);
            return 0;
        }
    }
    h->lastError = XML_E_NO_ATTR;
    return 1;
}
