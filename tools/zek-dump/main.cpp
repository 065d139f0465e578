// zek-dump: loads a ZEK drawing and prints its element tree, one element a line with every attribute
// (defaults included), indented by depth, its texts in UTF-8; or saves the loaded drawing again, in the form
// the library writes.
#include "describe.h"
#include "document/document.h"
#include "drawingtext.h"
#include "loadreason.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The usage on stdout when asked for (exit 0), on stderr after a wrong argument (exit 2).
int Usage(bool asked) {
    std::fputs(
        "usage: zek-dump FILE              print the element tree of a ZEK drawing\n"
        "       zek-dump FILE --save OUT   load FILE and save it again as OUT\n"
        "\n"
        "Without --save, every element of the drawing is printed on a line of its own, indented two\n"
        "spaces a level: its kind, its id and every attribute its record holds, defaults included.\n"
        "The drawing's texts (ids, shape texts) are kept in the file in the Chinese code page (GBK) and\n"
        "printed in UTF-8.\n"
        "  --save OUT   write the loaded drawing to OUT in the form the drawing library saves it,\n"
        "               replacing OUT whole; nothing is printed\n"
        "  -h, --help   print this help\n"
        "A drawing named like an option is given as ./-name.\n"
        "\n"
        "Exit status: 0 done, 1 FILE is not a drawing or cannot be read, or OUT cannot be written (the\n"
        "reason follows the file's name on stderr), 2 wrong arguments.\n",
        asked ? stdout : stderr);
    return asked ? 0 : 2;
}

void PrintTree(CZEKDocElm* root) {
    // Walked without recursion, in document order.
    int depth = 0;
    CZEKDocElm* elm = root;
    while (elm != nullptr) {
        std::printf("%s%s\n", std::string(static_cast<size_t>(depth) * 2, ' ').c_str(),
                    DrawingTextToUtf8(DescribeElement(*elm)).c_str());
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
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            return Usage(true);
        }
    }
    // A drawing named like an option is given as ./-name.
    const bool save = argc == 4 && std::strcmp(argv[2], "--save") == 0;
    if ((argc != 2 && !save) || argv[1][0] == '-' || (save && argv[3][0] == '-')) {
        return Usage(false);
    }
    CZEKDocument doc;
    if (std::string reason; !LoadDrawing(doc, argv[1], reason)) {
        std::fprintf(stderr, "zek-dump: %s: %s\n", argv[1], reason.c_str());
        return 1;
    }
    if (save) {
        // The system's reason, where it gave one: a refused save says why.
        errno = 0;
        if (!doc.SaveFile(argv[3])) {
            const int reason = errno;
            std::fprintf(stderr, "zek-dump: %s: cannot be written%s%s\n", argv[3], reason != 0 ? ": " : "",
                         reason != 0 ? std::strerror(reason) : "");
            return 1;
        }
        return 0;
    }
    CZEKDocElm* root = nullptr;
    doc.GetRootElem(&root);
    PrintTree(root);
    return 0;
}
