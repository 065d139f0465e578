// Names looked up in folders the way project files name them: projects made on Windows name their files
// without regard to case, and a folder made on Chinese Windows and unpacked here holds its names in CP936
// bytes. A folder is read once, the first time a name is looked up in it; every later name is found in its
// index. A project of thousands of screens or pictures named in another case than on the disk costs one
// reading of their folder, not one reading per name.
//
// The index knows the folders as they were when it read them: it lives as long as one conversion, during
// which nothing writes to the folders it reads. A folder that may be entered but not listed (mode 311) or
// whose listing fails otherwise still gives the names spelt as on the disk; what it does not give is
// answered with the listing's error.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>

class CFolderIndex {
public:
    struct Found {
        std::filesystem::path path; // the existing file or folder, spelt as on the disk
        bool throughLink = false;   // it, or a folder on its way below the base, is a symbolic link
    };

    // The file or folder that `name` (UTF-8, "\" or "/" between folders) means below `base`, component by
    // component. A component matches an entry of the same name in UTF-8 or in CP936 bytes, spelt exactly or
    // else ignoring the case of ASCII letters (the first in sorted order when several differ only in case;
    // the case is compared on the decoded name, as the bytes of a CP936 character may look like ASCII
    // letters). nullopt for a refused name (see JoinChecked) or when nothing matches; then, when given,
    // `unlisted` holds why a folder on the way could not be listed, where that may hide the name (else it
    // is cleared).
    std::optional<Found> Resolve(const std::filesystem::path& base, std::string_view name,
                                 std::error_code* unlisted = nullptr);

private:
    struct Entry {
        bool link = false;
    };
    struct Listing {
        std::error_code error; // why the folder could not be listed (whole), or nothing
        std::unordered_map<std::string, Entry> names; // as on the disk
        // By the name with its ASCII letters lowered: the first of the names in sorted order.
        std::unordered_map<std::string, std::string> byFolded;
        // The same for the names that are no UTF-8, by their CP936 decoding.
        std::unordered_map<std::string, std::string> byFoldedDecoded;
    };

    Listing& ListingOf(const std::filesystem::path& folder);
    // The entry of `listing` that the component `part` names, or nullptr.
    static const std::pair<const std::string, Entry>* Match(const Listing& listing, std::string_view part);
    // For a folder whose listing failed: the component `part` of `folder` spelt as given, when it is there;
    // it joins the listing.
    static const std::pair<const std::string, Entry>*
    LookUp(Listing& listing, const std::filesystem::path& folder, std::string_view part);

    std::unordered_map<std::string, Listing> m_listings; // by the folder's path
};
