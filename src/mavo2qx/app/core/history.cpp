#include "app/core/history.h"

#include "foundation/datadirs.h"
#include "foundation/format.h"
#include "foundation/log.h"
#include "foundation/strconv.h"
#include "foundation/xmlsave.h"

#include <ctime>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kFieldMax = 259;

std::string Field(std::string_view text) {
    return std::string(TruncateCodePoints(text, kFieldMax));
}

bool SaveHistory(const pugi::xml_document& doc, const fs::path& file) {
    if (const std::error_code ec = SaveXmlFile(doc, file, "\t", pugi::format_indent)) {
        MAVO_LOG_ERROR(FormatWString("保存%s失败", file.string()) << ": " << ec.message());
        return false;
    }
    return true;
}

bool CreateEmptyHistory(const fs::path& file) {
    pugi::xml_document doc;
    pugi::xml_node declaration = doc.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "utf-8";
    doc.append_child("historyTable").append_attribute("filever") = "2.0";
    return SaveHistory(doc, file);
}

} // namespace

fs::path HistoryFilePath() {
    const fs::path state = GetStateDir();
    return state.empty() ? fs::path() : state / "ConverHistory.xml";
}

_tagHistoryRecord MakeHistoryRecord(const fs::path& srcPrjFile, const fs::path& dstDir) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    return {stamp, Field(srcPrjFile.string()), Field(dstDir.string())};
}

bool AddHistoryRecord(const _tagHistoryRecord& record, const fs::path& historyFile) {
    if (historyFile.empty())
        return false;
    std::error_code ec;
    fs::create_directories(historyFile.parent_path(), ec);
    pugi::xml_document doc;
    if (!doc.load_file(historyFile.c_str(), pugi::parse_default | pugi::parse_declaration)) {
        // Keep a history that does not parse for the user instead of writing over it.
        if (fs::exists(historyFile, ec)) {
            fs::path aside = historyFile;
            aside += ".bad";
            fs::rename(historyFile, aside, ec);
            if (ec) {
                MAVO_LOG_ERROR("ConverHistory.xml: " << ec.message());
                return false;
            }
        }
        if (!CreateEmptyHistory(historyFile) ||
            !doc.load_file(historyFile.c_str(), pugi::parse_default | pugi::parse_declaration))
            return false;
    }
    if (std::string_view(doc.document_element().name()) != "historyTable")
        return false;
    pugi::xml_node prj = doc.document_element().append_child("Prj");
    prj.append_attribute("DateTime") = Field(record.DateTime).c_str();
    prj.append_attribute("SrcPrjPath") = Field(record.SrcPrjPath).c_str();
    prj.append_attribute("DstPrjPath") = Field(record.DstPrjPath).c_str();
    return SaveHistory(doc, historyFile);
}
