// The grade passwords of the part password protection. The target keeps them as the source does, as plain
// text in the project file (its editor reads them from there); nothing here logs or reports a password.
#include "driver/converprj.h"
#include "driver/sectioncopy.h"
#include "foundation/format.h"
#include "foundation/numtext.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace {

constexpr int kGrades = 12;

enum class PasswordState { Empty, Invalid, Good };

// The target accepts only ASCII letters and digits in a password.
PasswordState CheckPassword(std::string_view text) {
    if (text.empty())
        return PasswordState::Empty;
    const bool usable = std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
    return usable ? PasswordState::Good : PasswordState::Invalid;
}

} // namespace

int CConverPrj::ConverPassword() {
    const pugi::xml_node target = DstPrjDoc.select_node("/project/SysSet/PwdProtect").node();
    const pugi::xml_node source = SrcPrjDoc.select_node("/project/SysSet/PartPassword").node();
    if (!target || !source)
        return -1;

    // Grades 1 to Default + 1 are the grades in use: each must have a usable password.
    const long long defaultGrade = AttrInt(source, "Default");
    const int usePassword = AttrInt(source, "UsePassword");
    const int independent = AttrInt(source, "GradeIndependent");
    bool leading = true;
    bool complete = true;
    bool bad = false;
    long long valid = 0;
    int empty = 0;
    for (int grade = 1; grade <= kGrades; ++grade) {
        const std::string name = FormatWString("Grade%d", grade);
        std::string password = source.attribute(name.c_str()).value();
        const PasswordState state = CheckPassword(password);
        if (state == PasswordState::Invalid)
            password.clear();
        if (grade < defaultGrade + 2 && state != PasswordState::Good) {
            complete = false;
            bad = true;
            leading = false;
        } else if (leading) {
            if (state == PasswordState::Good)
                ++valid;
            else
                leading = false;
            if (state == PasswordState::Invalid)
                bad = true;
        } else if (state == PasswordState::Invalid) {
            bad = true;
        }
        if (state == PasswordState::Empty)
            ++empty;
        SetAttrValue(target, name.c_str(), password);
    }
    // A project that uses no password and has none is fine as it is.
    if (usePassword == 0 && empty == kGrades)
        bad = false;

    SetAttrValue(target, "UsePassword",
                 complete && empty != kGrades ? static_cast<long long>(usePassword) : 0LL);
    // The grades in use: up to the default grade, or as far as the leading good passwords go; never more
    // than the twelve grades there are (a default grade beyond them must not name a thirteenth).
    SetAttrValue(target, "MaxGradeNum", std::min<long long>(std::max(defaultGrade + 1, valid), kGrades));
    SetAttrValue(target, "Default", defaultGrade);
    SetAttrValue(target, "GradeIndependent", static_cast<long long>(independent));
    return bad ? -2 : 0;
}
