/*
 * Resolves names from project files to entries below a base folder, one component at a time.
 * ListingOf reads each folder once into a Listing cached in m_listings by its native path, holding
 * the exact names and two folded indexes. Match picks an entry from those, and LookUp, used only
 * where a listing failed, checks the spelling as given with lstat and adds it to the listing.
 * Resolve builds the result from the disk spellings and notes any symbolic link on the way.
 */
#include "foundation/folderindex.h"

#include "foundation/fileutil.h"
#include "foundation/pathjoin.h"
#include "foundation/strconv.h"

#include <algorithm>
#include <sys/stat.h>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Lowers only the bytes 'A' to 'Z' and leaves every other byte as it is, so the result is as long
// as the input.
std::string FoldAscii(std::string_view text) {
    std::string folded(text);
    std::transform(folded.begin(), folded.end(), folded.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    return folded;
}

// Keeps the first name in sorted order under `key`.
void KeepFirst(std::unordered_map<std::string, std::string>& byKey, std::string key,
               const std::string& name) {
    // try_emplace keeps the first name stored, and a later one replaces it only when it sorts
    // lower byte-wise, so the listing order does not matter. Of "Logo.png" and "LOGO.png", both
    // folded to "logo.png", "LOGO.png" stays, as 'O' sorts below 'o'.
    auto [at, inserted] = byKey.try_emplace(std::move(key), name);
    if (!inserted && name < at->second)
        at->second = name;
}

} // namespace

CFolderIndex::Listing& CFolderIndex::ListingOf(const fs::path& folder) {
    const auto known = m_listings.find(folder.native());
    if (known != m_listings.end())
        return known->second;
    Listing listing;
    std::error_code ec;
    // The kind comes with the reading of the folder on the usual file systems: no look at each entry.
    for (FolderEntry& entry : FolderEntries(folder, ec)) {
        std::string name = std::move(entry.name);
        const bool link = entry.type == fs::file_type::symlink;
        KeepFirst(listing.byFolded, FoldAscii(name), name);
        if (!IsValidUtf8(name))
            KeepFirst(listing.byFoldedDecoded, FoldAscii(AnsiToUtf8(name)), name);
        listing.names.emplace(std::move(name), Entry{link});
    }
    // A folder that is not there hides nothing: its names are missing, as they are.
    if (ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory)
        listing.error = ec;
    return m_listings.emplace(folder.native(), std::move(listing)).first->second;
}

const std::pair<const std::string, CFolderIndex::Entry>* CFolderIndex::Match(const Listing& listing,
                                                                             std::string_view part) {
    const auto entry = [&listing](const std::string& name) { return &*listing.names.find(name); };
    const std::string exact(part);
    if (listing.names.contains(exact))
        return entry(exact);
    // The CP936 spelling of a name in text, when it has one that means the same text.
    const std::string ansi = Utf8ToAnsi(part);
    // True only when the CP936 bytes differ from the UTF-8 text and decode back to it. For pure
    // ASCII the two are equal, so no CP936 search is made.
    const bool hasAnsiForm = ansi != part && AnsiToUtf8(ansi) == part;
    if (hasAnsiForm && listing.names.contains(ansi))
        return entry(ansi);
    const std::string folded = FoldAscii(part);
    const std::string* found = nullptr;
    if (const auto raw = listing.byFolded.find(folded); raw != listing.byFolded.end())
        found = &raw->second;
    // When there is both a raw and a decoded match, the one lower in sorted order wins, which is
    // the rule KeepFirst keeps within each index.
    if (hasAnsiForm)
        if (const auto decoded = listing.byFoldedDecoded.find(folded);
            decoded != listing.byFoldedDecoded.end() && (found == nullptr || decoded->second < *found))
            found = &decoded->second;
    return found == nullptr ? nullptr : entry(*found);
}

const std::pair<const std::string, CFolderIndex::Entry>*
CFolderIndex::LookUp(Listing& listing, const fs::path& folder, std::string_view part) {
    std::string name(part);
    if (const auto known = listing.names.find(name); known != listing.names.end())
        return &*known;
    struct stat st {};
    // lstat does not follow a link, so the link itself is found and flagged. Any failure, from a
    // missing name to a refused look, yields nullptr, and Match is tried next.
    if (::lstat((folder / name).c_str(), &st) != 0)
        return nullptr;
    return &*listing.names.emplace(std::move(name), Entry{S_ISLNK(st.st_mode)}).first;
}

std::optional<CFolderIndex::Found> CFolderIndex::Resolve(const fs::path& base, std::string_view name,
                                                         std::error_code* unlisted) {
    if (unlisted != nullptr)
        unlisted->clear();
    if (!IsSafeRelativeName(name))
        return std::nullopt;
    Found found{base, false};
    for (const std::string_view part : NameComponents(name)) {
        Listing& listing = ListingOf(found.path);
        // Where the listing failed, the name as spelt is looked for first: the listing may lack it.
        const auto* entry = listing.error ? LookUp(listing, found.path, part) : nullptr;
        if (entry == nullptr)
            entry = Match(listing, part);
        if (entry == nullptr) {
            // This is empty when the folder listed whole, so the caller can tell an absent name
            // from one that a failed listing may hide.
            if (unlisted != nullptr)
                *unlisted = listing.error;
            return std::nullopt;
        }
        // The disk spelling is appended, not the component: "Pic\a.BMP" over a folder holding
        // "pic/A.bmp" gives base/pic/A.bmp.
        found.path /= entry->first;
        found.throughLink = found.throughLink || entry->second.link;
    }
    return found;
}
