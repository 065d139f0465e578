// Report items about the part being converted.
#include "driver/converprj.h"
#include "foundation/language.h"
#include "foundation/reportitem.h"

// Both add a report item for the current screen and part, with the text looked up by its string
// id: warnings as alarms, errors as errors.
void CConverPrj::AddPartWarning(std::string_view strId) {
    AddReportAlarm(kReportLevel2, kReportLevel3, CurScreenNo, CurPartName, LangText(strId));
}

void CConverPrj::AddPartError(std::string_view strId) {
    AddReportError(kReportLevel2, kReportLevel3, CurScreenNo, std::nullopt, CurPartName, LangText(strId));
}
