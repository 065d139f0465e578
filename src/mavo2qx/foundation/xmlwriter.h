// Writing XML text straight into memory, byte for byte as pugixml saves a document of the same elements
// with the indent "\t" and the default format, UTF-8. It serves output too large to build as a document
// first: the report of a project of tens of thousands of parts, the screen files of a project.
//
// Elements have attributes and then either element children or one text; names are written as given and
// must be valid XML names. Values are escaped as pugixml escapes them, and like pugixml the writer ends a
// value at its first NUL character.
#pragma once

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

class CXmlTextWriter {
public:
    CXmlTextWriter() = default;

    // <?xml version="1.0" encoding="utf-8"?> and a line break.
    void Declaration();
    // An element, as a child of the open element (or at the top).
    void StartElement(std::string_view name);
    void Attribute(std::string_view name, std::string_view value);
    void Attribute(std::string_view name, const char* value) { Attribute(name, std::string_view(value)); }
    void Attribute(std::string_view name, long long value);
    void Attribute(std::string_view name, int value) { Attribute(name, static_cast<long long>(value)); }
    // "true" or "false", as pugixml writes a boolean.
    void BoolAttribute(std::string_view name, bool value);
    // An attribute whose value is already escaped (AppendEscapedAttribute).
    void EscapedAttribute(std::string_view name, std::string_view escapedValue);
    // The open element's one content, a text: the element ends with it.
    void TextAndEnd(std::string_view text);
    // Ends the open element: "<name ... />" when it has no children.
    void EndElement();
    // A node of a pugixml document as a child of the open element, as the document's save would write it
    // (one that would be indented deeper than kMaxIndent, xmldepth.h, on one line without indentation).
    void Node(const pugi::xml_node& node);
    // A whole document, as SaveXmlFile writes it with the indent "\t" and the default format.
    void Document(const pugi::xml_document& doc);

    // From now on, whenever an element ends with at least `chunk` bytes written, the text is handed to
    // `flush` and the writer starts again empty: a text of any size goes out through a buffer of about
    // that size, which stays in the processor's caches. `flush` returns false when it fails; nothing more
    // is handed over then.
    void FlushTo(std::function<bool(std::string_view)> flush, std::size_t chunk = 256 * 1024);
    // Hands over what is left; false when this or any earlier piece failed.
    bool Flush();

    // Open elements.
    std::size_t Depth() const { return m_depth; }
    // The text written so far (since the last piece handed over), valid until the next write.
    std::string_view View() const { return std::string_view(m_buffer.get(), m_size); }
    // A copy of the text; the writer starts again empty.
    std::string Take();
    // Starts again empty, keeping the memory.
    void Clear();

private:
    // Room for `n` more bytes at the end of the text; the caller fills all of them.
    char* Extend(std::size_t n) {
        // Grows also when full, so the result is never null, even for no bytes.
        if (m_capacity - m_size <= n)
            Grow(n);
        char* at = m_buffer.get() + m_size;
        m_size += n;
        return at;
    }
    void Grow(std::size_t n);
    void Append(std::string_view text) {
        if (!text.empty())
            std::memcpy(Extend(text.size()), text.data(), text.size());
    }
    void Append(char c) { *Extend(1) = c; }
    // Writes ` name="` with room for `valueRoom` more bytes and the closing quote after it; returns where
    // the value goes.
    char* AttributeStart(std::string_view name, std::size_t valueRoom);
    void CloseStartTag();
    void Indent(std::size_t depth);
    void FlushIfFull() {
        if (m_flush && m_size >= m_flushChunk)
            Flush();
    }
    friend class CXmlTextSink;

    struct FreeBuffer {
        void operator()(char* p) const { std::free(p); }
    };
    // The text is the buffer's first m_size bytes; the rest is room to write into. The buffer grows with
    // realloc: a large one is moved by the system's page tables rather than copied, and the room is not
    // cleared first (a text of a large project's report runs to tens of megabytes).
    std::unique_ptr<char, FreeBuffer> m_buffer;
    std::size_t m_capacity = 0;
    std::size_t m_size = 0;
    std::vector<std::string> m_names; // names of the open elements; kept allocated between uses
    std::size_t m_depth = 0;
    bool m_startTagOpen = false;
    std::function<bool(std::string_view)> m_flush;
    std::size_t m_flushChunk = 0;
    bool m_flushFailed = false;
};

// The escaped forms pugixml writes, appended to `out`.
void AppendEscapedAttribute(std::string& out, std::string_view value);
void AppendEscapedText(std::string& out, std::string_view text);
