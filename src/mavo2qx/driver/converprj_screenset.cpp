// The screen list of the target project file: one entry per converted screen, ahead of the template's own.
#include "driver/converprj.h"
#include "driver/sectioncopy.h"
#include "foundation/fileio.h"
#include "foundation/fileutil.h"
#include "foundation/numtext.h"
#include "foundation/pathjoin.h"

#include <cmath>
#include <limits>
#include <set>
#include <string_view>
#include <system_error>

namespace {

// A geometry value times a scale factor, truncated toward zero and held within the int range.
long long Scaled(int value, float factor) {
    const double product = std::trunc(static_cast<double>(static_cast<float>(value) * factor));
    if (!(product == product))
        return 0;
    return static_cast<long long>(std::clamp(product, static_cast<double>(std::numeric_limits<int>::min()),
                                             static_cast<double>(std::numeric_limits<int>::max())));
}

// The parts of a screen file name between its separators, without empty and "." parts.
std::vector<std::string_view> NameParts(std::string_view name) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0; start <= name.size();) {
        const std::size_t end = std::min(name.find_first_of("/\\", start), name.size());
        const std::string_view part = name.substr(start, end - start);
        if (!part.empty() && part != ".")
            parts.push_back(part);
        start = end + 1;
    }
    return parts;
}

} // namespace

void CConverPrj::PlanScreenFiles(const CQxProject& qx) {
    TargetScreenFiles.clear();
    // Names the target folder has already (the template's screens) and the names of the screens whose
    // files keep their own names; on Windows two names that differ only in case are one file.
    std::set<std::string> taken;
    const std::filesystem::path screens = std::filesystem::path(TargetDir) / "screens";
    std::error_code ec;
    for (const FolderEntry& entry : FolderEntries(screens, ec))
        taken.insert(AsciiUpper(entry.name));
    // A template without the folder has no screens to keep; one whose listing failed would have its screen
    // files written over: the folder is lost to the conversion as one it could not write.
    if (ec && !IsNotFound(ec)) {
        NoteReadBackFailure(screens, ec);
        return;
    }
    for (const _ScreenEntry& screen : qx.m_screens)
        if (screen.ScrnFile.find_first_of("/\\") == std::string::npos)
            taken.insert(AsciiUpper(screen.ScrnFile));

    for (const _ScreenEntry& screen : qx.m_screens) {
        const std::string& source = screen.ScrnFile;
        if (source.find_first_of("/\\") == std::string::npos || TargetScreenFiles.count(source) != 0)
            continue;
        std::string joined;
        for (const std::string_view part : NameParts(source))
            joined += (joined.empty() ? "" : "_") + std::string(part);
        if (joined.empty())
            continue;
        const std::filesystem::path name(joined);
        const std::string stem = name.stem().string();
        const std::string extension = name.extension().string();
        std::string target = joined;
        for (int n = 2; taken.count(AsciiUpper(target)) != 0; ++n)
            target = stem + "_" + std::to_string(n) + extension;
        taken.insert(AsciiUpper(target));
        TargetScreenFiles.emplace(source, std::move(target));
    }
}

std::string CConverPrj::TargetScreenFile(const std::string& srcScreenFile) const {
    const auto renamed = TargetScreenFiles.find(srcScreenFile);
    return renamed == TargetScreenFiles.end() ? srcScreenFile : renamed->second;
}

int CConverPrj::ConverScreenSet() {
    pugi::xml_node target = DstPrjDoc.document_element().child("ScreenSet");
    if (!target)
        return -1;
    const pugi::xpath_node_set sources = SrcPrjDoc.select_nodes("/project/ScreenSet/ScreenInfo");
    if (sources.empty())
        return -2;

    pugi::xml_node previous;
    bool first = true;
    for (const pugi::xpath_node& hit : sources) {
        const pugi::xml_node source = hit.node();
        const int screenNo = source.attribute("ScrnNo").as_int(0);
        if ((screenNo >= 1000 && screenNo <= 1013) || (screenNo >= 5000 && screenNo <= 5999))
            continue;
        // The converted screens keep the source order ahead of the template's entries; a template without
        // entries gets them all the same.
        pugi::xml_node entry;
        if (previous)
            entry = target.insert_child_after("ScreenInfo", previous);
        else if (target.first_child())
            entry = target.insert_child_before("ScreenInfo", target.first_child());
        else
            entry = target.append_child("ScreenInfo");
        previous = entry;

        entry.append_attribute("ScrnNo") = screenNo;
        AppendAttrCopy(source, entry, "ScrnName");
        entry.append_attribute("Child") = source.attribute("Child").as_int(0);
        entry.append_attribute("Height") = Scaled(source.attribute("Height").as_int(0), YScale);
        entry.append_attribute("Width") = Scaled(source.attribute("Width").as_int(0), XScale);
        for (const char* name : {"Filled", "BkColor", "FnColor", "Pattern"})
            AppendAttrCopy(source, entry, name);
        const int bmpIndex = source.attribute("BmpIndex").as_int(0);
        entry.append_attribute("BmpIndex") =
            bmpIndex == -1 ? -1 : ClampToInt(static_cast<long long>(bmpIndex) + 100);
        entry.append_attribute("ScrnFile") = TargetScreenFile(source.attribute("ScrnFile").value()).c_str();
        entry.append_attribute("Opened") = first ? 1 : 0;
        entry.append_attribute("bInscreen") = 0;
        entry.append_attribute("IsModeScr") = 0;
        const int background = source.attribute("ScreenBgFunc").as_int(0);
        if (background != 0 && background != -1) {
            AppendAttrCopy(source, entry, "ScreenBgFunc");
            AppendAttrCopy(source, entry, "BgScreenNo");
        } else {
            entry.append_attribute("ScreenBgFunc") = -1;
            entry.append_attribute("BgScreenNo") = -1;
        }
        first = false;
    }
    return 0;
}
