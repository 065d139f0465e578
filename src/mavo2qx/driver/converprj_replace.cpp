// Replacement of edited addresses in a built project. After a conversion the user types target addresses
// for the system registers that had no mapping; this pass rewrites them in every file of the new project
// that can hold an address: the screen files, the project file, the address-mapping file and the record-set
// file. It works on the text of the files, not through their XML structure (see CAddrReplacer).
#include "driver/addrreplacer.h"
#include "driver/converprj.h"
#include "foundation/fileio.h"
#include "foundation/fileutil.h"
#include "foundation/format.h"
#include "foundation/log.h"
#include "foundation/owntemp.h"
#include "foundation/pathjoin.h"
#include "foundation/qxproject.h"
#include "foundation/reportitem.h"
#include "foundation/systemreason.h"
#include "foundation/textutil.h"
#include "foundation/userfilewrite.h"
#include "foundation/xmlload.h"
#include "memory/allocationrecord.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The files an update has taken, by device and inode: a file reached under two names (a second, hard name
// beside a screen, a symbolic link that the screen list names, a bind mount) is rewritten once, or an old
// address would be replaced again in what its edit wrote ("HSX1" to "LHSX1", then "LLHSX1"). A file with a
// second name is written in place and keeps its inode; a file that is replaced by a new one is taken under
// the new one's inode too, for a link that leads to it later. The inode a replaced file gave up can come
// back only as another file the update writes, which it has taken already.
class CFilesTaken {
public:
    // Whether `file` is taken for the first time; a file whose links cannot be followed is, and its read
    // says why it cannot be rewritten.
    bool First(const fs::path& file) {
        const std::optional<Id> id = IdOf(file);
        return !id || m_taken.insert(*id).second;
    }

    // `file` was written: what is now under its name is taken.
    void Written(const fs::path& file) {
        if (const std::optional<Id> id = IdOf(file))
            m_taken.insert(*id);
    }

private:
    using Id = std::pair<dev_t, ino_t>;

    static std::optional<Id> IdOf(const fs::path& file) {
        struct stat st {};
        if (::stat(file.c_str(), &st) != 0)
            return std::nullopt;
        return Id{st.st_dev, st.st_ino};
    }

    std::set<Id> m_taken;
};

// 0 rewritten or nothing to do; -1 the file could not be read, rewritten or written (it stays as it was,
// and `outcome` says why and which addresses it still holds). The old addresses replaced in a file that was
// written are added to the outcome's replaced ones. `read`, when given, is the file's text as the update
// already read it, replaced in place of a second read. No file is written once an allocation failed since
// `since` (the update's start), also one that a library hid (a screen missing from the project file's list
// as it was read): memory that ran out is thrown, and the file keeps its text.
int ReplaceInFile(const fs::path& file, const CAddrReplacer& replacer, CFilesTaken& taken,
                  AddrReplaceOutcome& outcome, const mavo::memory::CAllocationWatch& since,
                  const std::string* read = nullptr) {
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
    // A file the project does not have gets none: there is nothing in it to replace. One that cannot be
    // looked at is read, and its failure named.
    if (IsAbsent(file) || !taken.First(file))
        return 0;
    std::string text;
    if (read == nullptr) {
        if (const std::error_code readError = ReadFileBytes(file, text))
            return fail(SystemReason(readError), nullptr);
        read = &text;
    }
    std::set<std::string> inFile;
    const std::optional<std::string> out = replacer.Apply(*read, inFile);
    if (!out)
        return 0;
    since.ThrowIfFailed();
    // Written as the user may: a link stays a link, a file the user may not write stays as it is.
    if (const std::error_code written = WriteUserFile(file, *out))
        return fail(SystemReason(written), &inFile);
    taken.Written(file);
    outcome.replaced.merge(inFile);
    return 0;
}

int ReplaceInScreens(const std::vector<fs::path>& files, const CAddrReplacer& replacer, CFilesTaken& taken,
                     AddrReplaceOutcome& outcome, const mavo::memory::CAllocationWatch& since) {
    if (files.empty())
        return -1;
    const float step = 80.0F / static_cast<float>(files.size());
    float share = 0.0F;
    int result = 0;
    for (const fs::path& file : files) {
        if (ReplaceInFile(file, replacer, taken, outcome, since) != 0) {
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
// writes the common window 1002 although the template does not list it. Plain screen files only. A folder
// that cannot be listed (whole) sets `ec`: it is not taken for one without such files.
std::vector<fs::path> UnlistedScreenFiles(const fs::path& screens, const std::set<fs::path>& listed,
                                          std::error_code& ec) {
    std::vector<fs::path> files;
    for (const FolderEntry& entry : FolderEntries(screens, ec)) {
        fs::path file = screens / entry.name;
        if (entry.type == fs::file_type::regular && IsScreenFileName(file.filename()) &&
            listed.count(file.lexically_normal()) == 0)
            files.push_back(std::move(file));
    }
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

int CConverPrj::UpdataScreenAddr(const fs::path& targetDir, const AddrEditMap& edits,
                                 AddrReplaceOutcome* outcome) {
    const mavo::memory::CAllocationWatch since;
    AddrReplaceOutcome local;
    AddrReplaceOutcome& out = outcome != nullptr ? *outcome : local;
    const fs::path screens = targetDir / "screens";
    const fs::path projectFile = targetDir / "HMIProject.qx";
    // What a killed update (or report page export) of the project was writing goes first.
    for (const fs::path& folder : {targetDir, screens, targetDir / "ReportFile"})
        RemoveOwnLeftovers(folder);
    // The project file is read once: its screen list is parsed from the bytes whose addresses are replaced.
    pugi::xml_document project;
    std::string projectText;
    if (const std::string reason = LoadQxProjectFile(project, projectFile, projectText); !reason.empty()) {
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
    std::error_code unlisted;
    for (fs::path& file : UnlistedScreenFiles(screens, listed, unlisted))
        files.push_back(std::move(file));

    const CAddrReplacer replacer(edits);
    CFilesTaken taken;
    int result = ReplaceInScreens(files, replacer, taken, out, since);
    // The screens that could not be seen may hold any of the addresses. No such folder has none.
    if (unlisted && !IsNotFound(unlisted)) {
        MAVO_LOG_ERROR("画面文件夹无法列出: " << screens.string() << ": " << unlisted.message());
        out.failures.push_back({screens, SystemReason(unlisted)});
        replacer.AddAll(out.unwritten);
        result = -2;
    }
    if (ReplaceInFile(projectFile, replacer, taken, out, since, &projectText) != 0)
        result = -2;
    for (const char* name : {"SourAddrToDestAddrInfo_UnBuild.xml", "ReportRecord.xml"})
        if (ReplaceInFile(targetDir / name, replacer, taken, out, since) != 0)
            result = -2;
    return result;
}

int CConverPrj::DealReplaceAddr(const std::vector<fs::path>& files, const AddrEditMap& edits) {
    if (files.empty())
        return -1;
    const mavo::memory::CAllocationWatch since;
    AddrReplaceOutcome outcome;
    CFilesTaken taken;
    return ReplaceInScreens(files, CAddrReplacer(edits), taken, outcome, since);
}

int CConverPrj::ReplaceAddrInFile(const fs::path& file, const AddrEditMap& edits) {
    const mavo::memory::CAllocationWatch since;
    AddrReplaceOutcome outcome;
    CFilesTaken taken;
    return ReplaceInFile(file, CAddrReplacer(edits), taken, outcome, since);
}
