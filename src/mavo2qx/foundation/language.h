// The language string table: every text the user sees comes from a language file chosen at start;
// the program holds only string ids such as "STR_1043".
//
// Files: SoftLang.INI (section MAVO2QX, key LANGUAGEID: 0 Chinese, 1 English; a user's own copy in the
// state folder comes before the one in the data folder), Language/Language.xml in the data folder
// (<Language><Type ID="0" File="..."/>...</Language>) and the language files it names, each
//   <Language><Module name="..."><Sub name="...">
//     <IDS STR_1043="text"/>                                  a string entry: first attribute = id
//     <Dlg DlgId="102"><IDS ID="1001" String="text"/></Dlg>   a dialog entry: control texts
//   </Sub></Module></Language>
//
// The table is loaded once and never changes afterwards, so any thread may read it.
#pragma once

#include "foundation/format.h"

#include <filesystem>
#include <map>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

// A dialog whose caption and control texts the table sets (the user interface implements it).
class CDlgTextTarget {
public:
    virtual ~CDlgTextTarget() = default;
    virtual void SetCaption(const std::string& text) = 0;
    // The ids of the dialog's direct child controls, in window order.
    virtual std::vector<int> ChildControlIds() const = 0;
    virtual void SetControlText(int controlId, const std::string& text) = 0;
};

class CLanguageTable {
public:
    // A table over the given folder of Language.xml and INI file; nothing is read until LoadLanguage.
    CLanguageTable(std::filesystem::path languageDir, std::filesystem::path iniFile);

    // The language id from the INI file: 0 when the file or key is missing, and for values above 1.
    int ReadLanguageIdFromIni() const;

    // Makes LoadLanguage use this language id instead of the INI file's.
    void SetLanguageOverride(int languageId) { m_languageOverride = languageId; }

    // Reads the language id, then Language.xml, and loads the file of the first Type whose ID equals
    // it (later Types are not tried). False when already loaded or when any step fails.
    bool LoadLanguage();

    // Fills the string map from the loaded file; returns the number of string entries walked.
    int LoadStringIds();

    bool IsLoaded() const { return m_loaded; }

    // Why LoadLanguage failed, as "<file>: <reason>"; empty when it did not fail.
    const std::string& LoadFailure() const { return m_loadFailure; }

    // The language id chosen at load (0 before): 0 Chinese, 1 English. It also selects the Chinese or
    // English variant of data files and templates.
    int GetLanguageId() const { return m_languageId; }

    // The text of an id; empty when the id is missing or nothing was loaded.
    std::string GetString(std::string_view id) const;

    // The text of one control of a dialog (the dialog's caption uses the dialog id as control id);
    // empty when there is no entry. Only the first Dlg with this id is searched; the module name is
    // not used, every module is searched.
    std::string GetDlgText(std::string_view module, int dlgId, int controlId) const;

    // Sets the dialog's caption and the texts of its controls that have an entry; the others keep
    // their texts. False when no language file is loaded.
    bool SetDlgAllStr(CDlgTextTarget& dlg, int dlgId, std::string_view module) const;

private:
    std::filesystem::path m_languageDir;
    std::filesystem::path m_iniFile;
    bool m_loaded = false;
    std::string m_loadFailure;
    int m_languageId = 0;
    int m_languageOverride = -1; // -1: the INI file decides
    pugi::xml_document m_doc;
    std::map<std::string, std::string, std::less<>> m_strings;
};

// The process's table, created and loaded on first use from the data and state folders.
const CLanguageTable& GetLanguageTable();

// Chooses the language of the process's table instead of SoftLang.INI (the command line's --lang): 0
// Chinese, 1 English. Only a call before the table's first use has an effect.
void SetProcessLanguage(int languageId);

// What the user is told when the process's table did not load. It cannot come from the table, so it is
// plain English; empty when the table loaded.
std::string LanguageLoadRefusal();

// The text of an id in the process's table.
std::string LangText(std::string_view id);

// The text of an id used as a printf-style template with the arguments (FormatWString). When the
// table has no text for the id, the message is the id followed by its arguments, so that nothing the
// caller meant to say is lost.
template <typename... Args>
std::string FormatLangText(std::string_view id, const Args&... args) {
    const std::string text = LangText(id);
    if (text.empty()) {
        return format_detail::WithArguments(id, {format_detail::ArgText(args)...});
    }
    return FormatWString(text, args...);
}
