// Report items about the part being converted, and the notes about pieces of the conversion that are not
// built yet: a part or project converted without them must say so in its report.
#include "driver/converprj.h"
#include "foundation/language.h"
#include "foundation/reportitem.h"

#include <algorithm>

void CConverPrj::AddPartWarning(std::string_view strId) {
    AddReportAlarm(kReportLevel2, kReportLevel3, CurScreenNo, CurPartName, LangText(strId));
}

void CConverPrj::AddPartError(std::string_view strId) {
    AddReportError(kReportLevel2, kReportLevel3, CurScreenNo, std::nullopt, CurPartName, LangText(strId));
}

void CConverPrj::NoteNotConverted(std::string_view strId) {
    if (!m_inPart) {
        AddPartWarning(strId);
        return;
    }
    if (std::find(m_partNotes.begin(), m_partNotes.end(), strId) == m_partNotes.end())
        m_partNotes.push_back(strId);
}

void CConverPrj::BeginPartNotes() {
    m_inPart = true;
    m_partNotes.clear();
}

// One finding per part names everything of it that is not converted yet, so the report stays readable.
// Parts of one type miss the same pieces: the finding's text is made once per list of pieces.
void CConverPrj::PostPartNotes() {
    m_inPart = false;
    if (m_partNotes.empty())
        return;
    m_partNoteKey.clear();
    for (std::string_view strId : m_partNotes) {
        m_partNoteKey += strId;
        m_partNoteKey += '\n';
    }
    auto caption = m_partNoteCaptions.find(m_partNoteKey);
    if (caption == m_partNoteCaptions.end()) {
        std::string aspects;
        const std::string separator = LangText("STR_9099");
        for (std::string_view strId : m_partNotes) {
            if (!aspects.empty())
                aspects += separator;
            aspects += LangText(strId);
        }
        caption = m_partNoteCaptions.emplace(m_partNoteKey, FormatLangText("STR_9100", aspects)).first;
    }
    m_partNotes.clear();
    AddReportAlarm(kReportLevel2, kReportLevel3, CurScreenNo, CurPartName, caption->second);
}

void CConverPrj::NoteProjectNotConverted(std::string_view strId) {
    m_projectNotes.insert(strId);
}

void CConverPrj::PostProjectNotes() {
    for (std::string_view strId : m_projectNotes)
        AddReportAlarm(kReportRootLevel, kReportLevel1, -1, "", LangText(strId));
    m_projectNotes.clear();
}
