/*
 * Picks the Mavo editor kind from the source file's suffix, builds the editor lists from the
 * finder, and narrows them to the brand's display names for editions 1 and 2. A list can then have
 * the entries whose program file is gone moved out of it.
 */
#include "app/core/editorlists.h"

#include <algorithm>
#include <system_error>

int MavoEditorKindOf(std::string_view srcPrjFile) {
    if (srcPrjFile.ends_with(".hmp"))
        return kEditorMavoHmp;
    if (srcPrjFile.ends_with(".ump"))
        return kEditorMavoUmp;
    return 0;
}

std::optional<std::vector<_InstalledApp>> FillEditorList(CBaseApp& finder, int kind, int brandEdition,
                                                         const std::set<std::string>& displayNames) {
    if (kind != kEditorMavoHmp && kind != kEditorMavoUmp && kind != kEditorQx)
        return std::vector<_InstalledApp>();
    if (displayNames.empty())
        return std::nullopt;
    // `found` refers to the finder's own list, so erase_if shrinks it for later calls too. Each
    // name in turn removes the entries that lack it, leaving those that contain every name.
    std::vector<_InstalledApp>& found = finder.InstalledApps(kind);
    if (brandEdition == 1 || brandEdition == 2) {
        for (const std::string& name : displayNames)
            std::erase_if(found, [&](const _InstalledApp& app) {
                return app.DisplayName.find(name) == std::string::npos;
            });
    }
    return found;
}

std::vector<_InstalledApp> TakeMissingPrograms(std::vector<_InstalledApp>& editors) {
    // stable_partition keeps the order of both groups. The error_code overload counts a path that
    // cannot be checked as missing instead of throwing.
    const auto missing = std::stable_partition(editors.begin(), editors.end(), [](const _InstalledApp& app) {
        std::error_code ec;
        return std::filesystem::is_regular_file(app.ProgramPath, ec);
    });
    std::vector<_InstalledApp> taken(std::make_move_iterator(missing),
                                     std::make_move_iterator(editors.end()));
    editors.erase(missing, editors.end());
    return taken;
}
