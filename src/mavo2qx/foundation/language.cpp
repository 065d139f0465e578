/*
 * Loads the strings of one language from XML files in the language folder. LoadLanguage picks the
 * language id (an override, else the ini), finds that language's file in Language.xml and parses
 * it into m_doc. LoadStringIds then copies the IDS strings into m_strings, while dialog texts are
 * read from m_doc on each request. The process-wide table is built on the first GetLanguageTable
 * call, so SetProcessLanguage has an effect only before that call.
 */
#include "foundation/language.h"

#include "foundation/datadirs.h"
#include "foundation/log.h"
#include "foundation/pathjoin.h"
#include "foundation/winini.h"
#include "foundation/xmlload.h"

#include <memory>

namespace fs = std::filesystem;

CLanguageTable::CLanguageTable(fs::path languageDir, fs::path iniFile)
    : m_languageDir(std::move(languageDir)), m_iniFile(std::move(iniFile)) {}

int CLanguageTable::ReadLanguageIdFromIni() const {
    CWinIni ini;
    if (ini.SetFilePath(m_iniFile) != 0) {
        return 0;
    }
    const int id = ini.GetInt("MAVO2QX", "LANGUAGEID", 0);
    // Ids above 1 fall back to 0, and so does an ini that cannot be opened.
    return id > 1 ? 0 : id;
}

bool CLanguageTable::LoadLanguage() {
    // On a table that is already loaded, this returns false and keeps the document it has.
    if (m_loaded) {
        return false;
    }
    m_languageId = m_languageOverride >= 0 ? m_languageOverride : ReadLanguageIdFromIni();
    pugi::xml_document index;
    const fs::path indexFile = m_languageDir / "Language.xml";
    std::error_code readError;
    if (const pugi::xml_parse_result r = LoadXmlAnyEncoding(index, indexFile, kMaxXmlFileBytes, &readError);
        !r) {
        m_loadFailure = indexFile.string() + ": " + XmlLoadFailure(r, readError, false);
        MAVO_LOG_ERROR("language index not loaded: " << m_loadFailure);
        return false;
    }
    // Only the first Type with the chosen ID is used; if its file fails to load, that failure is
    // final even when a later Type has the same ID.
    for (const pugi::xpath_node& node : index.select_nodes("/Language/Type")) {
        const pugi::xml_node type = node.node();
        if (type.attribute("ID").as_int() != m_languageId) {
            continue;
        }
        const std::optional<fs::path> file = JoinChecked(m_languageDir, type.attribute("File").value());
        if (!file) {
            m_loadFailure = indexFile.string() + ": the language file " + type.attribute("File").value() +
                            " lies outside its folder";
            return false;
        }
        if (const pugi::xml_parse_result r = LoadXmlAnyEncoding(m_doc, *file, kMaxXmlFileBytes, &readError);
            !r) {
            m_loadFailure = file->string() + ": " + XmlLoadFailure(r, readError, false);
            MAVO_LOG_ERROR("language file not loaded: " << m_loadFailure);
            return false;
        }
        m_loaded = true;
        return true;
    }
    m_loadFailure = indexFile.string() + ": lists no language " + std::to_string(m_languageId);
    MAVO_LOG_ERROR("language index not usable: " << m_loadFailure);
    return false;
}

int CLanguageTable::LoadStringIds() {
    int count = 0;
    // Every IDS node is counted, even one without attributes. The first attribute's name is the
    // key and its value the text, and a key met again takes the later text: <IDS IDS_OK="OK"/>
    // stores "OK" under "IDS_OK".
    for (const pugi::xpath_node& node : m_doc.select_nodes("/Language/Module/Sub/IDS")) {
        ++count;
        const pugi::xml_attribute first = node.node().first_attribute();
        if (first) {
            m_strings.insert_or_assign(first.name(), first.value());
        }
    }
    return count;
}

std::string CLanguageTable::GetString(std::string_view id) const {
    const auto it = m_strings.find(id);
    return it != m_strings.end() ? it->second : std::string();
}

std::string CLanguageTable::GetDlgText(std::string_view /*module*/, int dlgId, int controlId) const {
    // Only the first Dlg whose DlgId matches is searched. A control missing there gives an empty
    // text, even if a later Dlg with the same id has it.
    for (const pugi::xpath_node& node : m_doc.select_nodes("/Language/Module/Sub/Dlg/@DlgId")) {
        if (node.attribute().as_int() != dlgId) {
            continue;
        }
        for (const pugi::xml_node ids : node.parent().children("IDS")) {
            if (ids.attribute("ID").as_int() == controlId) {
                return ids.attribute("String").value();
            }
        }
        return {};
    }
    return {};
}

bool CLanguageTable::SetDlgAllStr(CDlgTextTarget& dlg, int dlgId, std::string_view module) const {
    if (!m_loaded) {
        return false;
    }
    // The caption is the IDS whose ID equals the dialog's own id. An empty text leaves the current
    // caption in place.
    if (std::string caption = GetDlgText(module, dlgId, dlgId); !caption.empty()) {
        dlg.SetCaption(caption);
    }
    for (const int id : dlg.ChildControlIds()) {
        if (std::string text = GetDlgText(module, dlgId, id); !text.empty()) {
            dlg.SetControlText(id, text);
        }
    }
    return true;
}

namespace {

// The value -1 means no override. It is read only once, when the process table is built.
int g_processLanguage = -1;

std::unique_ptr<CLanguageTable> LoadProcessTable() {
    // A user's own SoftLang.INI in the state folder chooses the language; else the shipped one.
    fs::path ini = GetDataPath("SoftLang.INI");
    const fs::path state = GetStateDir();
    std::error_code ec;
    // An error while looking at the state folder's file counts as the file being absent, and the
    // shipped ini is used.
    if (!state.empty() && fs::is_regular_file(state / "SoftLang.INI", ec)) {
        ini = state / "SoftLang.INI";
    }
    auto table = std::make_unique<CLanguageTable>(GetDataPath("Language"), ini);
    if (g_processLanguage >= 0) {
        table->SetLanguageOverride(g_processLanguage);
    }
    // A table that failed to load is still kept, without strings, and its reason is given by
    // LanguageLoadRefusal.
    if (table->LoadLanguage()) {
        table->LoadStringIds();
    }
    return table;
}

} // namespace

void SetProcessLanguage(int languageId) {
    g_processLanguage = languageId;
}

const CLanguageTable& GetLanguageTable() {
    // Never destroyed: workers may still read it while the process ends.
    static const CLanguageTable* const table = LoadProcessTable().release();
    return *table;
}

std::string LanguageLoadRefusal() {
    const CLanguageTable& table = GetLanguageTable();
    if (table.IsLoaded())
        return {};
    return "The language file did not load, so nothing can be shown or converted: " + table.LoadFailure();
}

std::string LangText(std::string_view id) {
    return GetLanguageTable().GetString(id);
}
