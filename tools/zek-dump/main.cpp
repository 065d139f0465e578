// zek-dump: loads a ZEK drawing and prints its element tree, one element a line with every attribute
// (defaults included), indented by depth, its texts in UTF-8; or saves the loaded drawing again, in the form
// the library writes.
#include "describe.h"
#include "document/document.h"
#include "drawingtext.h"
#include "loadreason.h"
#include "toolmain.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// The usage, on stdout: asked for.
int Usage() {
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
        stdout);
    return 0;
}

// A wrong argument: one line that names it, on stderr.
int UsageError(const std::string& error) {
    std::fprintf(stderr, "zek-dump: %s (zek-dump --help shows the usage)\n", error.c_str());
    return kExitUsage;
}

// The element tree as zek-dump prints it.
std::string TreeText(CZEKDocElm* root) {
    std::string text;
    // Walked without recursion, in document order.
    size_t depth = 0;
    CZEKDocElm* elm = root;
    while (elm != nullptr) {
        text.append(depth * 2, ' ');
        text += DrawingTextToUtf8(DescribeElement(*elm));
        text += '\n';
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
    return text;
}

int Run(const std::vector<std::string>& args) {
    for (const std::string& a : args) {
        if (a == "--help" || a == "-h") {
            return Usage();
        }
    }
    std::string file;
    std::string out;
    bool save = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--save") {
            // An OUT named like an option is given as ./-name, as a drawing is.
            if (i + 1 == args.size() || args[i + 1].starts_with("-")) {
                return UsageError("The option --save needs a file to save to");
            }
            if (save) {
                return UsageError("More than one --save given");
            }
            save = true;
            out = args[++i];
        } else if (a.starts_with("-")) {
            return UsageError("Unknown option: " + a);
        } else if (!file.empty()) {
            return UsageError("More than one drawing given: " + file + ", " + a);
        } else {
            file = a;
        }
    }
    if (file.empty()) {
        return UsageError("No drawing given");
    }
    // Memory that runs out while the drawing is read, saved or described, also where a library hides it (a
    // text not converted), ends the run as out of memory: nothing is printed or saved from it.
    const ToolWatch watch;
    CZEKDocument doc;
    if (std::string reason; !LoadDrawing(doc, file.c_str(), reason)) {
        std::fprintf(stderr, "zek-dump: %s: %s\n", file.c_str(), reason.c_str());
        return kExitFailed;
    }
    if (save) {
        watch.ThrowIfFailed();
        // The system's reason, where it gave one: a refused save says why.
        errno = 0;
        if (!doc.SaveFile(out.c_str())) {
            const int reason = errno;
            watch.ThrowIfFailed();
            std::fprintf(stderr, "zek-dump: %s: cannot be written%s%s\n", out.c_str(),
                         reason != 0 ? ": " : "", reason != 0 ? std::strerror(reason) : "");
            return kExitFailed;
        }
        return 0;
    }
    CZEKDocElm* root = nullptr;
    doc.GetRootElem(&root);
    const std::string tree = TreeText(root);
    watch.ThrowIfFailed();
    std::fputs(tree.c_str(), stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    return RunTool("zek-dump", [&] { return Run(std::vector<std::string>(argv + 1, argv + argc)); });
}
