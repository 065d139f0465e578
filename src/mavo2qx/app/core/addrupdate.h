// The address update of a built project, without its widgets: the edited registers are replaced in the
// project's files, and the report's register list records which of them took their new address.
#pragma once

#include "app/core/report.h"
#include "driver/converprj.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

// What the update did with one edited register.
enum class AddrEditOutcome {
    Applied,   // replaced in at least one file of the project
    NotFound,  // no file of the project holds the old address: nothing changed
    Invalid,   // the new address breaks the address rules: nothing changed
    Unwritten, // a file of the project that holds it could not be read or written: not (fully) applied
};

struct AddrUpdateResult {
    int replaceResult = 0; // of the replacement (0, or negative: see UpdataScreenAddr)
    std::map<std::string, AddrEditOutcome> outcomes; // by old address, one per edit
    std::vector<AddrFileFailure> failures;           // the files left as they were, with why
};

// Replaces the edited addresses throughout the project in `projectDir` and marks the applied registers in
// the report's register list (`modify` 1 and `dstAddr`), the edit's row being the register's position among
// the `Reg` elements with an address. A register that was not replaced everywhere it stands is not marked.
// Sends the progress from 10 to 97. An allocation that failed in the update, also one that a library hid,
// throws std::bad_alloc: no file is written after it, and the report is not to be saved.
AddrUpdateResult ApplyAddrEdits(CConverPrj& converter, const std::filesystem::path& projectDir,
                                const AddrEditMap& edits, CReportDocument& report);
