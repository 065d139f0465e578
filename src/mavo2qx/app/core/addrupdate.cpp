#include "app/core/addrupdate.h"

#include "foundation/format.h"
#include "foundation/log.h"
#include "foundation/reportitem.h"
#include "foundation/textutil.h"
#include "memory/allocationrecord.h"

#include <vector>

AddrUpdateResult ApplyAddrEdits(CConverPrj& converter, const std::filesystem::path& projectDir,
                                const AddrEditMap& edits, CReportDocument& report) {
    const mavo::memory::CAllocationWatch since;
    AddrUpdateResult result;
    AddrReplaceOutcome replacement;
    result.replaceResult = converter.UpdataScreenAddr(projectDir, edits, &replacement);
    result.failures = std::move(replacement.failures);
    PostProgress(90);

    // The rows of the list are the report's registers with an address, in order: a row's register is
    // found by its position among those.
    std::vector<pugi::xml_node> registers;
    for (pugi::xml_node reg : report.RegisterNode().children("Reg"))
        if (*reg.text().get() != '\0')
            registers.push_back(reg);
    const float step = edits.empty() ? 0.0F : 7.0F / static_cast<float>(edits.size());
    float done = 0.0F;
    for (const auto& [address, edit] : edits) {
        AddrEditOutcome outcome = AddrEditOutcome::Applied;
        if (edit.NewAddr.empty() || !IsValidAddrText(edit.NewAddr))
            outcome = AddrEditOutcome::Invalid;
        else if (replacement.unwritten.count(address) != 0)
            outcome = AddrEditOutcome::Unwritten;
        else if (replacement.replaced.count(address) == 0)
            outcome = AddrEditOutcome::NotFound;
        result.outcomes.emplace(address, outcome);

        const auto row = static_cast<std::size_t>(edit.row);
        if (outcome != AddrEditOutcome::Applied) {
            MAVO_LOG_WARN(FormatWString("寄存器%s未替换", address));
        } else if (edit.row >= 0 && row < registers.size() && address == registers[row].text().get()) {
            pugi::xml_node reg = registers[row];
            pugi::xml_attribute modify = reg.attribute("modify");
            (modify ? modify : reg.append_attribute("modify")) = 1;
            pugi::xml_attribute dst = reg.attribute("dstAddr");
            (dst ? dst : reg.append_attribute("dstAddr")) = edit.NewAddr.c_str();
        } else {
            MAVO_LOG_ERROR(FormatWString("报告中没有寄存器%s", address));
        }
        done += step;
        PostProgress(90 + static_cast<int>(done));
    }
    // A mark that could not be added (an attribute pugixml could not make is left out without a word) would
    // be saved as a register not updated.
    since.ThrowIfFailed();
    return result;
}
