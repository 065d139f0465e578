// The edited addresses of an address update, applied to the text of one file of a built project. The text is
// taken as text, not as XML: an old address is replaced wherever it stands directly before a quote, "=", a
// blank, a tab, "<", a line end or "'", in any ASCII case, whatever stands before it ("XHSW9"" holds HSW9).
// The edits apply in the ascending order of their old addresses, each to the whole text that the ones before
// it made: a later edit also replaces what an earlier one wrote.
#pragma once

#include "driver/converprj.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class CAddrReplacer {
public:
    // The edits that can be applied: an edit with an empty old address, or with a new address that breaks
    // the address rules (logged), is left out.
    explicit CAddrReplacer(const AddrEditMap& edits);

    // The text with every edit applied, read once; nullopt when that is the text as it stands. The old
    // addresses of the edits that changed the text on the way are added to `replaced`.
    std::optional<std::string> Apply(std::string_view text, std::set<std::string>& replaced) const;

    // Every old address the edits replace.
    void AddAll(std::set<std::string>& addresses) const;

private:
    struct Edit {
        std::string oldAddr;
        std::string newAddr;
    };
    // The old addresses of a run of edits in a row, read from their last letter back, as one tree: an old
    // address that ends a run of text without delimiters is found by one walk back from the delimiter.
    struct Node {
        std::vector<std::pair<unsigned char, std::uint32_t>> children; // by the letter before, in lower case
        std::vector<std::uint32_t> edits; // the edits whose old address ends here, ascending
    };
    // Edits in a row are applied together when none of their old addresses holds a delimiter; an old address
    // that does (only a damaged source names one so) is applied alone, in its turn.
    struct Stage {
        std::uint32_t first = 0; // index of its first edit
        std::uint32_t end = 0;   // one behind its last
        std::vector<Node> tree;  // empty for an edit applied alone
    };

    void AddStage(std::uint32_t first, std::uint32_t end);
    // The first edit from `from` on within the stage whose old address ends `run`; UINT32_MAX when none does.
    std::uint32_t FirstEnding(const Stage& stage, std::string_view run, std::uint32_t from) const;
    bool ApplyTogether(const Stage& stage, std::string_view text, std::string& out,
                       std::vector<bool>& changedBy) const;
    bool ApplyAlone(const Edit& edit, std::string_view text, std::string& out) const;

    std::vector<Edit> m_edits;
    std::vector<Stage> m_stages;
};
