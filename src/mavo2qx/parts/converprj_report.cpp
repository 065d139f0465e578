// Report items about the part being converted, and the notes about pieces of the conversion that are not
// built yet: a part or project converted without them must say so in its report.
#include "driver/converprj.h"
#include "foundation/language.h"
#include "foundation/reportitem.h"

void CConverPrj::AddPartWarning(std::string_view strId) {
    AddReportAlarm(kReportLevel2, kReportLevel3, CurScreenNo, CurPartName, LangText(strId));
}

void CConverPrj::AddPartError(std::string_view strId) {
    AddReportError(kReportLevel2, kReportLevel3, CurScreenNo, std::nullopt, CurPartName, LangText(strId));
}

void CConverPrj::NoteNotConverted(std::string_view strId) {
    if (m_partNotes.insert(strId).second)
        AddPartWarning(strId);
}

void CConverPrj::NoteProjectNotConverted(std::string_view strId) {
    m_projectNotes.insert(strId);
}

void CConverPrj::PostProjectNotes() {
    for (std::string_view strId : m_projectNotes)
        AddReportAlarm(kReportRootLevel, kReportLevel1, -1, "", LangText(strId));
    m_projectNotes.clear();
}
