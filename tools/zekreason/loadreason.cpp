/*
 * Turns a drawing document's load failure into the one-line reason the tools print after a file's
 * name, and loads a drawing to obtain that reason. LoadDrawing tries the document's own load; on
 * failure it takes the document's last recorded failure, and either a thrown bad_alloc or memory
 * the watch saw run out replaces it with a memory failure. DescribeLoadFailure then words the
 * failure, with XmlFault wording the parser's code for malformed XML.
 */
#include "loadreason.h"

#include "document/docelm.h"
#include "document/xml.h"
#include "toolwatch.h"

#include <new>

namespace {

// A code not listed falls to the default, which prints the number itself, so any parser code still
// yields a reason.
std::string XmlFault(uint32_t code) {
    switch (code) {
    case XML_E_DECL_ATTR:
        return "a malformed attribute in the XML declaration";
    case XML_E_MARKUP:
        return "'<' expected, or a malformed attribute";
    case XML_E_NAME_END:
        return "the text ends after an element name";
    case XML_E_TAG_END:
        return "the text ends inside a start tag";
    case XML_E_SLASH:
        return "'/' not followed by '>'";
    case XML_E_END_TAG:
        return "an end tag that does not match its element";
    case XML_E_CONTENT:
        return "the text ends before an element's end tag";
    case XML_E_ATTR_LIMIT:
        return "an element with more than " + std::to_string(kXmlMaxAttributes) + " attributes";
    default:
        return "XML error " + std::to_string(code);
    }
}

} // namespace

std::string DescribeLoadFailure(const ZEKLoadFailure& failure) {
    using Kind = ZEKLoadFailure::Kind;
    using Read = DrawingReadFault::Kind;
    switch (failure.kind) {
    case Kind::File:
        switch (failure.read.kind) {
        case Read::NotRegular:
            return "cannot be read: not a regular file";
        case Read::TooLarge:
            return "cannot be read: larger than " + std::to_string(kXmlMaxFileSize) +
                   " bytes, more than a drawing holds";
        default:
            // The system's message is added only when an error code is set; with none the reason
            // is just "cannot be read".
            return "cannot be read" +
                   (failure.read.error ? ": " + failure.read.error.message() : std::string());
        }
    case Kind::Empty:
        return "not a ZEK drawing: the file is empty";
    case Kind::Malformed:
        return "not a ZEK drawing: malformed XML at offset " + std::to_string(failure.offset) + ": " +
               XmlFault(failure.xmlError);
    case Kind::NotDrawing:
        return failure.element.empty()
                   ? std::string("not a ZEK drawing: no element")
                   : "not a ZEK drawing: its outermost element is <" + failure.element + ">, not <zek>";
    case Kind::TooDeep:
        return "not read: its elements nest more than " + std::to_string(kMaxElemDepth) + " levels deep";
    case Kind::Memory:
        return "not read: out of memory";
    // None breaks out of the switch to the generic "cannot be opened" at the end.
    case Kind::None:
        break;
    }
    return "cannot be opened";
}

bool LoadDrawing(CZEKDocument& doc, const char* path, std::string& reason) {
    // Memory that runs out while the drawing is read is said as the document says it of its own, also where
    // an allocation failed that the read did not throw for.
    const ToolWatch watch;
    ZEKLoadFailure failure;
    try {
        if (doc.LoadFile(path)) {
            return true;
        }
        failure = doc.LastLoadFailure();
    } catch (const std::bad_alloc&) {
        // Reset to {} so that no field of a partly filled failure survives into the memory reason.
        failure = {};
        failure.kind = ZEKLoadFailure::Kind::Memory;
    }
    // Checked after the load, whatever it reported: an allocation that failed without throwing
    // outranks the failure the document recorded.
    if (watch.Failed()) {
        failure = {};
        failure.kind = ZEKLoadFailure::Kind::Memory;
    }
    reason = DescribeLoadFailure(failure);
    return false;
}
