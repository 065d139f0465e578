#include "app/core/reporthistory.h"

#include "app/core/conversionjob.h"
#include "app/core/conversionstart.h"
#include "app/core/history.h"
#include "app/core/report.h"
#include "app/core/reportviews.h"
#include "foundation/format.h"
#include "foundation/language.h"
#include "foundation/pathjoin.h"
#include "foundation/strconv.h"
#include "foundation/systemreason.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

bool HeaderCaptionPath(std::string_view caption, std::string& path) {
    static constexpr std::string_view kFullWidthColon = "\uFF1A";
    const std::size_t ascii = caption.find(':');
    const std::size_t fullWidth = caption.find(kFullWidthColon);
    if (ascii == std::string_view::npos && fullWidth == std::string_view::npos) {
        return false;
    }
    std::string_view rest =
        ascii < fullWidth ? caption.substr(ascii + 1) : caption.substr(fullWidth + kFullWidthColon.size());
    // The path of a report's caption is absolute: a space before it is the caption's, not the path's.
    if (rest.starts_with(' ')) {
        rest.remove_prefix(1);
    }
    path = rest;
    return true;
}

namespace {

// The text before the last "/"; false without one. The paths are the system's, found on the disk: "\" is
// a character of a name there (a folder "sr\c" makes the project "sr\c_QX_1").
bool FolderOf(std::string_view path, std::string& out) {
    const std::size_t sep = path.rfind('/');
    if (sep == std::string_view::npos) {
        return false;
    }
    out = path.substr(0, sep);
    return true;
}

} // namespace

int OpenHistoryReport(const fs::path& reportFile, CReportDocument& doc, HistoryReportPaths& paths,
                      StatusPaneTexts& panes, std::string* loadFailure) {
    if (!doc.Load(reportFile, loadFailure)) {
        return -1;
    }
    std::vector<pugi::xml_node> levels;
    for (pugi::xml_node level : doc.ReportNode().children("pLevel")) {
        levels.push_back(level);
        if (levels.size() == 2) {
            break;
        }
    }
    const auto headerCaption = [&](std::size_t i) {
        return i < levels.size() ? std::string_view(levels[i].attribute("caption").value())
                                 : std::string_view();
    };
    if (!HeaderCaptionPath(headerCaption(0), paths.sourcePrjFile)) {
        return -2;
    }
    if (!HeaderCaptionPath(headerCaption(1), paths.targetPrjFile)) {
        return -3;
    }
    // The report names its paths in text; a folder named in CP936 bytes is found again on the disk, and
    // its path there is what the caller opens.
    paths.sourcePrjFile = DiskPathOf(paths.sourcePrjFile).string();
    paths.targetPrjFile = DiskPathOf(paths.targetPrjFile).string();
    std::error_code ec;
    if (!fs::exists(paths.sourcePrjFile, ec) || !fs::exists(paths.targetPrjFile, ec)) {
        return -4;
    }
    if (paths.sourcePrjFile.find(".ump") == std::string::npos &&
        paths.sourcePrjFile.find(".hmp") == std::string::npos) {
        return -5;
    }
    if (!FolderOf(paths.sourcePrjFile, paths.sourceDir)) {
        return -6;
    }
    if (!FolderOf(paths.targetPrjFile, paths.newProjectDir)) {
        return -7;
    }
    // A project made under any brand edition: its folder carries that edition's tag.
    std::size_t tagAt = std::string::npos;
    for (int edition = 0; edition <= 2; ++edition) {
        tagAt = std::min(tagAt, paths.newProjectDir.find(EditionTag(edition)));
    }
    if (tagAt == std::string::npos) {
        return -8;
    }
    if (!FolderOf(std::string_view(paths.newProjectDir).substr(0, tagAt), paths.targetParentDir)) {
        return -9;
    }
    const pugi::xml_node summary = doc.SummaryNode();
    panes = CountPaneTexts(summary.attribute("Alarm").as_int(0), summary.attribute("Error").as_int(0));
    return 0;
}

std::size_t HistoryItemGroups(const CReportDocument& doc) {
    const auto levels = doc.ReportNode().children("pLevel");
    const auto count = static_cast<std::size_t>(std::distance(levels.begin(), levels.end()));
    return count > 2 ? count - 2 : 0;
}

bool ReplayHistoryItems(const CReportDocument& doc, const HistoryItemFn& add) {
    const auto replay = [&add](pugi::xml_node element) {
        const pugi::xml_attribute option = element.attribute(kReportOptionAttr);
        return add(ReadReportAttr(element), option ? std::optional<int>(option.as_int()) : std::nullopt);
    };
    std::size_t index = 0;
    for (pugi::xml_node level1 : doc.ReportNode().children("pLevel")) {
        // The two headers name the projects; the items follow them.
        if (index++ < 2) {
            continue;
        }
        if (!replay(level1)) {
            return false;
        }
        for (pugi::xml_node level2 : level1.children("nLevel1")) {
            if (!replay(level2)) {
                return false;
            }
            for (pugi::xml_node level3 : level2.children("nLevel2")) {
                if (!replay(level3)) {
                    return false;
                }
            }
        }
    }
    return true;
}

int LoadHistoryReport(const fs::path& reportFile, CReportDocument& doc, CReportViews& views,
                      HistoryReportPaths& paths, StatusPaneTexts& panes) {
    views.Reset();
    if (const int result = OpenHistoryReport(reportFile, doc, paths, panes); result != 0) {
        return result;
    }
    views.FillSummary(doc);
    views.FillRegisters(doc);
    // The items after the two headers, from the report's preamble on, reach the views as they did during
    // the conversion, each with the report option it was stored with.
    ReplayHistoryItems(doc, [&views](const _ReportItemInfo& item, std::optional<int> option) {
        views.AddReportNode(item, option);
        return true;
    });
    return 0;
}

namespace {

// The text that names `path`, which a report or the history names and which is not to be had, from the look
// at it that gave `status` and `ec`: `missingId`'s when it is not there, or, when it cannot be looked at (an
// I/O error, no permission, a loop of links), the system's reason, which says nothing of whether it is there.
std::string NotToBeHadText(const fs::path& path, std::string_view missingId, const fs::file_status& status,
                           const std::error_code& ec) {
    const std::string named = MixedToUtf8(path.string());
    if (ec && status.type() != fs::file_type::not_found)
        return FormatLangText("STR_9863", named, SystemReason(ec));
    return FormatLangText(missingId, named);
}

// The same, from a look of its own.
std::string NotToBeHadText(const fs::path& path, std::string_view missingId) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    return NotToBeHadText(path, missingId, status, ec);
}

} // namespace

std::string MissingProjectsText(const std::string& sourcePrjFile, const std::string& targetPrjFile) {
    std::string text;
    for (const auto& [file, missingId] :
         {std::pair<const std::string&, std::string_view>(sourcePrjFile, "STR_9860"),
          {targetPrjFile, "STR_9861"}}) {
        std::error_code ec;
        const fs::file_status status = fs::status(file, ec);
        if (!fs::exists(status))
            text += (text.empty() ? "" : "\n") + NotToBeHadText(file, missingId, status, ec);
    }
    return text;
}

std::string HistoryReportFailureText(int result, const fs::path& reportFile, const HistoryReportPaths& paths,
                                     const std::string& loadFailure) {
    if (result == -4)
        return MissingProjectsText(paths.sourcePrjFile, paths.targetPrjFile);
    if (result == -5)
        return TextNaming(LangText("STR_1016"), paths.sourcePrjFile);
    std::string text = TextNaming(LangText("STR_1059"), reportFile);
    if (result == -1 && !loadFailure.empty())
        text += " (" + loadFailure + ")";
    return text;
}

std::string MissingReportText(const std::string& newProjectDir) {
    const fs::path folder = DiskPathOf(newProjectDir);
    std::error_code ec;
    const fs::file_status status = fs::status(folder, ec);
    if (!fs::is_directory(status))
        return NotToBeHadText(folder, "STR_9861", status, ec);
    return NotToBeHadText(HistoryReportPath(folder), "STR_9862");
}
