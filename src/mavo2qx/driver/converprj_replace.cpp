// Replacement of edited addresses in a built project. After a conversion the user types target addresses
// for the system registers that had no mapping; this pass rewrites them in every file of the new project
// that can hold an address: the screen files, the project file, the address-mapping file and the record-set
// file. It works on the text of the files, not through their XML structure: an old address is replaced
// wherever it stands directly before a quote, "=", a blank, a tab, "<", a line end or "'", in any case.
#include "driver/converprj.h"
#include "foundation/fileio.h"
#include "foundation/format.h"
#include "foundation/log.h"
#include "foundation/pathjoin.h"
#include "foundation/qxproject.h"
#include "foundation/reportitem.h"
#include "foundation/systemreason.h"
#include "foundation/textutil.h"
#include "foundation/xmlload.h"

#include <algorithm>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// An address as a regular expression that matches exactly its text: every ASCII punctuation character is
// escaped, so that an address such as "HSW1.2" or "1#(A)" can never act as an expression of its own.
std::string EscapeRegex(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x80 && u > ' ' && !(c >= '0' && c <= '9') && !(c >= 'a' && c <= 'z') &&
            !(c >= 'A' && c <= 'Z'))
            out += '\\';
        out += c;
    }
    return out;
}

bool ContainsNoCase(std::string_view text, std::string_view part) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::search(text.begin(), text.end(), part.begin(), part.end(),
                       [&](char a, char b) { return lower(a) == lower(b); }) != text.end();
}

// The edits compiled once for all files of one run.
class CAddrReplacer {
public:
    // nullopt (logged) when an expression cannot be built.
    static std::optional<CAddrReplacer> Build(const AddrEditMap& edits) {
        CAddrReplacer replacer;
        for (const auto& [oldAddr, edit] : edits) {
            // An empty old address would match before every quote of every file.
            if (oldAddr.empty())
                continue;
            // The new address goes into the project's XML as it stands: one that breaks the address rules
            // (a pasted path, a quote, a "<") is never written, whatever let it into the list.
            if (edit.NewAddr.empty() || !IsValidAddrText(edit.NewAddr)) {
                MAVO_LOG_ERROR("新地址不符合地址规则, 未替换: " << oldAddr << " -> " << edit.NewAddr);
                continue;
            }
            const std::string escaped = EscapeRegex(oldAddr);
            // Letters, digits and "." only: nothing in it that a replacement text would take for a group.
            const std::string& newAddr = edit.NewAddr;
            try {
                constexpr auto flags = std::regex::ECMAScript | std::regex::icase;
                replacer.m_edits.push_back({oldAddr, std::regex("(" + escaped + ")\"", flags), newAddr + "\"",
                                            std::regex("(" + escaped + ")([= \t<\r\n'])", flags),
                                            newAddr + "$2"});
            } catch (const std::regex_error& e) {
                MAVO_LOG_ERROR("无法为地址建立替换表达式: " << oldAddr << ": " << e.what());
                return std::nullopt;
            }
        }
        return replacer;
    }

    // The text with every edit applied, in map order: a later edit also sees what an earlier one wrote.
    // The old addresses that were replaced somewhere in the text are added to `replaced`.
    std::string Apply(std::string text, std::set<std::string>& replaced) const {
        for (const Edit& edit : m_edits) {
            if (!ContainsNoCase(text, edit.oldAddr))
                continue;
            std::string out = std::regex_replace(text, edit.quoted, edit.quotedOut);
            out = std::regex_replace(out, edit.delimited, edit.delimitedOut);
            if (out != text)
                replaced.insert(edit.oldAddr);
            text = std::move(out);
        }
        return text;
    }

    // Every old address the edits replace.
    void AddAll(std::set<std::string>& addresses) const {
        for (const Edit& edit : m_edits)
            addresses.insert(edit.oldAddr);
    }

private:
    struct Edit {
        std::string oldAddr;
        std::regex quoted;
        std::string quotedOut;
        std::regex delimited;
        std::string delimitedOut;
    };
    std::vector<Edit> m_edits;
};

// 0 rewritten or nothing to do; -1 the file could not be read, rewritten or written (it stays as it was,
// and `outcome` says why and which addresses it still holds). The old addresses replaced in a file that was
// written are added to the outcome's replaced ones.
int ReplaceInFile(const fs::path& file, const CAddrReplacer& replacer, AddrReplaceOutcome& outcome) {
    const auto fail = [&](const std::string& reason, const std::set<std::string>* held) {
        MAVO_LOG_ERROR(FormatWString("替换%s中地址存在错误", file.string()) << ": " << reason);
        outcome.failures.push_back({file, reason});
        // A file that was not read may hold any of the addresses.
        if (held != nullptr)
            outcome.unwritten.insert(held->begin(), held->end());
        else
            replacer.AddAll(outcome.unwritten);
        return -1;
    };
    std::error_code ec;
    // A file the project does not have gets none: there is nothing in it to replace.
    if (!fs::exists(file, ec))
        return 0;
    std::string text;
    if (const std::error_code read = ReadFileBytes(file, text))
        return fail(SystemReason(read), nullptr);
    std::string out;
    std::set<std::string> inFile;
    try {
        out = replacer.Apply(text, inFile);
    } catch (const std::regex_error& e) {
        // The matcher gives up on input it cannot handle within its limits; the file stays as it was.
        return fail(e.what(), nullptr);
    }
    if (out == text)
        return 0;
    if (const std::error_code written = WriteFileAtomic(file, out))
        return fail(SystemReason(written), &inFile);
    outcome.replaced.merge(inFile);
    return 0;
}

int ReplaceInScreens(const std::vector<fs::path>& files, const CAddrReplacer& replacer,
                     AddrReplaceOutcome& outcome) {
    if (files.empty())
        return -1;
    const float step = 80.0F / static_cast<float>(files.size());
    float share = 0.0F;
    int result = 0;
    for (const fs::path& file : files) {
        if (ReplaceInFile(file, replacer, outcome) != 0) {
            result = -2;
            continue;
        }
        share += step;
        PostProgress(static_cast<int>(share) + 10);
    }
    return result;
}

// A screen file by its name: *.hsc in any case. Editor backups ("3.hsc~") and a user's notes beside the
// screens are not.
bool IsScreenFileName(const fs::path& name) {
    const std::string ext = name.extension().string();
    return ext.size() == 4 && ext[0] == '.' && (ext[1] | 0x20) == 'h' && (ext[2] | 0x20) == 's' &&
           (ext[3] | 0x20) == 'c';
}

// The screen files of the built project that are not in its screen list, in name order: the conversion
// writes the common window 1002 although the template does not list it. Plain screen files only.
std::vector<fs::path> UnlistedScreenFiles(const fs::path& screens, const std::set<fs::path>& listed) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::directory_iterator it(screens, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->symlink_status(typeError).type() == fs::file_type::regular &&
            IsScreenFileName(it->path().filename()) && listed.count(it->path().lexically_normal()) == 0)
            files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

int CConverPrj::UpdataScreenAddr(const fs::path& targetDir, const AddrEditMap& edits,
                                 AddrReplaceOutcome* outcome) {
    AddrReplaceOutcome local;
    AddrReplaceOutcome& out = outcome != nullptr ? *outcome : local;
    const fs::path screens = targetDir / "screens";
    const fs::path projectFile = targetDir / "HMIProject.qx";
    // What a killed update (or report page export) of the project was writing goes first.
    for (const fs::path& folder : {targetDir, screens, targetDir / "ReportFile"})
        RemoveStaleTempFiles(folder);
    pugi::xml_document project;
    if (const std::string reason = LoadQxProjectFile(project, projectFile); !reason.empty()) {
        MAVO_LOG_ERROR("加载QX工程文件失败: " << projectFile.string() << ": " << reason);
        out.failures.push_back({projectFile, reason});
        for (const auto& [oldAddr, edit] : edits)
            out.unwritten.insert(oldAddr);
        return -1;
    }
    const pugi::xpath_node_set entries = project.select_nodes("/project/ScreenSet/ScreenInfo");
    if (entries.empty()) {
        MAVO_LOG_ERROR("更新地址时加载画面文件失败");
        return -2;
    }
    std::vector<fs::path> files;
    std::set<fs::path> listed;
    for (const pugi::xpath_node& entry : entries) {
        const std::string name = NormalizeSeparators(entry.node().attribute("ScrnFile").value());
        const std::optional<fs::path> file = JoinChecked(screens, name);
        if (!file)
            continue;
        listed.insert(file->lexically_normal());
        const int number = entry.node().attribute("ScrnNo").as_int(0);
        // The keyboards and system screens of the template hold no converted addresses.
        if ((number >= 1000 && number <= 1013 && number != 1002) || (number >= 5001 && number <= 5003))
            continue;
        files.push_back(*file);
    }
    for (fs::path& file : UnlistedScreenFiles(screens, listed))
        files.push_back(std::move(file));

    const std::optional<CAddrReplacer> replacer = CAddrReplacer::Build(edits);
    if (!replacer)
        return -2;
    int result = ReplaceInScreens(files, *replacer, out);
    for (const char* name : {"HMIProject.qx", "SourAddrToDestAddrInfo_UnBuild.xml", "ReportRecord.xml"})
        if (ReplaceInFile(targetDir / name, *replacer, out) != 0)
            result = -2;
    return result;
}

int CConverPrj::DealReplaceAddr(const std::vector<fs::path>& files, const AddrEditMap& edits) {
    if (files.empty())
        return -1;
    const std::optional<CAddrReplacer> replacer = CAddrReplacer::Build(edits);
    AddrReplaceOutcome outcome;
    return replacer ? ReplaceInScreens(files, *replacer, outcome) : -2;
}

int CConverPrj::ReplaceAddrInFile(const fs::path& file, const AddrEditMap& edits) {
    const std::optional<CAddrReplacer> replacer = CAddrReplacer::Build(edits);
    AddrReplaceOutcome outcome;
    return replacer ? ReplaceInFile(file, *replacer, outcome) : -1;
}
