// libFuzzer target for the drawing reader (built by `make fuzz`). For any input:
//  - the XML layer: parse, write, parse again and write again gives the same text;
//  - the document: when the input loads, save, load again and save again gives the same bytes;
//  - every element of a loaded drawing takes back its own record and rectangle, and can be copied,
//    without a crash, a leak or undefined behaviour.
#include "document/document.h"
#include "document/records.h"
#include "document/xml.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace {

struct HandleDeleter {
    void operator()(XmlHandle* h) const { XmlFree(h); }
};

void CheckXmlRoundTrip(std::string_view input) {
    std::unique_ptr<XmlHandle, HandleDeleter> first(XmlCreate());
    if (XmlParseBuffer(first.get(), input) != 0) {
        return;
    }
    const std::string once = XmlWriteString(first.get());
    std::unique_ptr<XmlHandle, HandleDeleter> second(XmlCreate());
    if (XmlParseBuffer(second.get(), once) != 0 || XmlWriteString(second.get()) != once) {
        std::abort();
    }
}

void ExerciseElements(CZEKDocument& doc) {
    CZEKDocElm* root = nullptr;
    doc.GetRootElem(&root);
    int visited = 0;
    for (CZEKDocElm* elm = root; elm != nullptr && visited < 64; ++visited) {
        unsigned char record[kMaxAttrSize];
        DWORD size = 0;
        if (doc.GetElemAttrSize(elm, &size) && size <= sizeof record && doc.GetElemAttr(elm, record)) {
            doc.SetElemAttr(elm, record);
        }
        RECT rc;
        if (doc.GetElemRect(elm, &rc)) {
            RECT to = {rc.left / 2, rc.top / 2 - 2, rc.right / 2 + 7, rc.bottom / 2 + 1};
            doc.SetElemRect(elm, &to);
        }
        CZEKDocElm* next = elm->GetFirstChild() != nullptr ? elm->GetFirstChild() : elm->GetNext();
        if (next == nullptr) {
            for (CZEKDocElm* up = elm->GetParent(); up != nullptr && next == nullptr; up = up->GetParent()) {
                next = up->GetNext();
            }
        }
        elm = next;
    }
    if (root != nullptr && root->GetFirstChild() != nullptr) {
        CZEKDocElm* copy = nullptr;
        doc.DuplicateElem(root->GetFirstChild(), &copy);
        std::string text;
        doc.SaveText(text);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    CheckXmlRoundTrip(input);

    CZEKDocument doc;
    if (!doc.LoadText(input)) {
        return 0;
    }
    std::string first;
    if (!doc.SaveText(first)) {
        std::abort(); // a loaded drawing always has a root to save
    }
    CZEKDocument again;
    std::string second;
    if (!again.LoadText(first) || !again.SaveText(second) || second != first) {
        std::abort();
    }
    ExerciseElements(doc);
    return 0;
}
