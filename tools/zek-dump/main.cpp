// zek-dump: loads a ZEK drawing and prints its element tree, one element a line with every attribute
// (defaults included), indented by depth; or saves the loaded drawing again, in the form the library writes.
#include "describe.h"
#include "document/document.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

int Usage() {
    std::fputs("usage: zek-dump FILE              print the element tree of a ZEK drawing\n"
               "       zek-dump FILE --save OUT   load FILE and save it again as OUT\n",
               stderr);
    return 2;
}

void PrintTree(CZEKDocElm* root) {
    // Walked without recursion, in document order.
    int depth = 0;
    CZEKDocElm* elm = root;
    while (elm != nullptr) {
        std::printf("%s%s\n", std::string(static_cast<size_t>(depth) * 2, ' ').c_str(),
                    DescribeElement(*elm).c_str());
        if (elm->GetFirstChild() != nullptr) {
            elm = elm->GetFirstChild();
            ++depth;
            continue;
        }
        while (elm != root && elm->GetNext() == nullptr) {
            elm = elm->GetParent();
            --depth;
        }
        elm = elm != root ? elm->GetNext() : nullptr;
    }
}

} // namespace

int main(int argc, char** argv) {
    const bool save = argc == 4 && std::strcmp(argv[2], "--save") == 0;
    if (argc != 2 && !save) {
        return Usage();
    }
    CZEKDocument doc;
    if (!doc.LoadFile(argv[1])) {
        std::fprintf(stderr, "zek-dump: %s: not a ZEK drawing, or it cannot be read\n", argv[1]);
        return 1;
    }
    if (save) {
        if (!doc.SaveFile(argv[3])) {
            std::fprintf(stderr, "zek-dump: %s: cannot be written\n", argv[3]);
            return 1;
        }
        return 0;
    }
    CZEKDocElm* root = nullptr;
    doc.GetRootElem(&root);
    PrintTree(root);
    return 0;
}
