/*
 * Turns names read from project files into paths. Names are split at "\" or "/", and any name that
 * could leave its folder is refused. ASCII case is folded for comparisons. When a name's exact
 * spelling is missing on disk, the file it means is found through CFolderIndex for project names,
 * or by trying each component's CP936 spelling for text paths. NameBelow and IsBelow compare paths
 * by their names only and never touch the disk.
 */
#include "foundation/pathjoin.h"

#include "foundation/folderindex.h"
#include "foundation/log.h"
#include "foundation/strconv.h"

#include <algorithm>
#include <vector>

namespace {

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

std::vector<std::string_view> NameComponents(std::string_view name) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // The loop runs while start equals the size, so the piece after the last separator is still
    // taken; an empty piece from a trailing separator is dropped. For example "a\.\b/" gives "a"
    // and "b".
    while (start <= name.size()) {
        std::size_t stop = name.find_first_of("/\\", start);
        if (stop == std::string_view::npos) {
            stop = name.size();
        }
        const std::string_view part = name.substr(start, stop - start);
        if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = stop + 1;
    }
    return parts;
}

std::string NormalizeSeparators(std::string_view name) {
    std::string out(name);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

std::string FoldNoCase(std::string_view text) {
    std::string folded(text);
    std::transform(folded.begin(), folded.end(), folded.begin(), LowerAscii);
    return folded;
}

bool IsSafeRelativeName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.front() == '\\' ||
        name.find_first_of(std::string_view(":\0", 2)) != std::string_view::npos) {
        return false;
    }
    const std::vector<std::string_view> parts = NameComponents(name);
    // An empty list catches names made only of separators and dots, such as "./.", which would
    // join to the base itself.
    return !parts.empty() && std::find(parts.begin(), parts.end(), "..") == parts.end();
}

std::optional<std::filesystem::path> JoinChecked(const std::filesystem::path& base, std::string_view name) {
    if (!IsSafeRelativeName(name)) {
        MAVO_LOG_WARN("refused file name outside its folder: \"" << name << "\"");
        return std::nullopt;
    }
    std::filesystem::path out = base;
    for (const std::string_view part : NameComponents(name)) {
        out /= std::filesystem::path(part);
    }
    return out;
}

std::optional<std::filesystem::path> ResolveNoCase(const std::filesystem::path& base, std::string_view name) {
    std::optional<std::filesystem::path> exact = JoinChecked(base, name);
    std::error_code ec;
    // A refused name stays nullopt, and an existing exact path is returned without listing any
    // folder; an error from exists counts as missing and falls through to the index.
    if (!exact || std::filesystem::exists(*exact, ec)) {
        return exact;
    }
    // A fresh index on each call, so every call lists the folders on the way again.
    std::optional<CFolderIndex::Found> found = CFolderIndex().Resolve(base, name);
    if (!found) {
        return std::nullopt;
    }
    return std::move(found->path);
}

std::filesystem::path DiskPathOf(std::string_view text) {
    const std::filesystem::path asText{std::string(text)};
    std::error_code ec;
    if (text.empty() || std::filesystem::exists(asText, ec)) {
        return asText;
    }
    std::filesystem::path current = asText.root_path();
    for (const std::filesystem::path& part : asText.relative_path()) {
        std::filesystem::path next = current / part;
        if (!std::filesystem::exists(next, ec)) {
            const std::string ansi = Utf8ToAnsi(part.native());
            // The CP936 spelling is tried only when it differs from the component and converts
            // back to it exactly; otherwise, or when neither spelling exists, the text is returned
            // unchanged.
            if (ansi == part.native() || AnsiToUtf8(ansi) != part.native()) {
                return asText;
            }
            next = current / ansi;
            if (!std::filesystem::exists(next, ec)) {
                return asText;
            }
        }
        current = std::move(next);
    }
    return current;
}

namespace {

// `file` below `folder`; empty when it does not lie there.
std::filesystem::path PathBelow(const std::filesystem::path& file, const std::filesystem::path& folder) {
    // For file "/p/new/screens/3.hsc" and folder "/p/new" this gives "screens/3.hsc". The folder
    // itself gives ".", and a file elsewhere gives a path starting with ".."; both count as not
    // below.
    std::filesystem::path below = file.lexically_normal().lexically_relative(folder.lexically_normal());
    const bool inside = !below.empty() && *below.begin() != ".." && *below.begin() != ".";
    return inside ? below : std::filesystem::path();
}

} // namespace

std::string NameBelow(const std::filesystem::path& file, const std::filesystem::path& folder) {
    const std::filesystem::path below = PathBelow(file, folder);
    return (below.empty() ? file : below).string();
}

bool IsBelow(const std::filesystem::path& file, const std::filesystem::path& folder) {
    return !PathBelow(file, folder).empty();
}
