// The system settings of the target project: what the target supports is carried over (some values mapped,
// limited or converted), every setting it does not support is reported so that the user can redo it.
#include "driver/converprj.h"
#include "driver/sectioncopy.h"
#include "driver/sectionreport.h"
#include "foundation/language.h"
#include "foundation/numtext.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace {

// Every warning and error of this section is filed under this part name at report level 3.
constexpr std::string_view kSysSetPart = "----";

// Adds the language text for `strId` as a warning of this section; `Fail` below adds it as an
// error instead.
void Warn(std::string_view strId) {
    AddSectionWarning(3, kSysSetPart, LangText(strId));
}

void Fail(std::string_view strId) {
    AddSectionError(3, kSysSetPart, LangText(strId));
}

// Settings of the base section that the target has no place for: one warning each when used.
struct UnsupportedSetting {
    // Read with AttrInt: any non-zero value gives the warning, while zero or an absent attribute
    // gives none.
    const char* attr;
    const char* strId;
};

} // namespace

// Returns -1 only when the target or source project has no SysSet, and then nothing is copied;
// every other problem is reported, not returned, so the result is otherwise 0. The info line is
// added before that check.
int CConverPrj::ConverSysSet() {
    AddSectionInfo(2, "SysControlError", LangText("STR_4026"));
    const pugi::xml_node target = DstPrjDoc.document_element().child("SysSet");
    const pugi::xml_node source = SrcProjectElement().child("SysSet");
    if (!target || !source)
        return -1;

    if (const pugi::xml_node sec = source.child("SecSet")) {
        // Only the design flag is carried over; a source that uses a password is reported as an
        // error, since the password itself is not copied.
        SetAttrCopy(sec, target.child("SecSet"), "Design");
        if (AttrInt(sec, "UsePassword") != 0)
            Fail("STR_4027");
    }
    if (const pugi::xml_node net = source.child("NETSet")) {
        for (const char* name : {"NETIPaddr", "NETMASKaddr", "NETWayaddr"})
            SetAttrCopy(net, target.child("NETSet"), name);
        // This warning is given whenever the source has network settings, even though their
        // addresses were copied.
        Warn("STR_4028");
    }
    // ConverPassword runs only when the source has a PartPassword; any non-zero result becomes an
    // error.
    if (source.child("PartPassword") && ConverPassword() != 0)
        Fail("STR_4507");
    Warn("STR_4690");

    const pugi::xml_node base = source.child("BaseSet");
    if (base) {
        const pugi::xml_node tgt = target.child("BaseSet");
        // The two storage patterns are numbered the other way round in the target.
        const int store = AttrInt(base, "StorePattern");
        // The mapping swaps 0 and 1 and keeps every other value: 0 becomes 1, 1 becomes 0, 2 stays
        // 2.
        SetAttrValue(tgt, "StorePattern",
                     store == 0   ? 1LL
                     : store == 1 ? 0LL
                                  : static_cast<long long>(store));
        for (const char* name : {"Background", "FloatHiLowReverse", "IsHighWord", "IsUseOptLogFunc"})
            SetAttrCopy(base, tgt, name);
        // A zero source value leaves the target's own template value unchanged.
        if (AttrInt(base, "IsScrIdVar") != 0)
            SetAttrValue(tgt, "IsScrIdVar", 1LL);

        std::string screenIdAddr = base.attribute("ScrIdWordAddr").value();
        // The system-register rules are tried first, and the general converter (type 1) only when
        // they fail. A conversion error is reported, but whatever text comes back is still
        // written. An empty address is written as empty.
        if (!screenIdAddr.empty() && ConverSysRegAddr(screenIdAddr) != 0) {
            int errCode = 0;
            std::string errText;
            screenIdAddr = ConverAddrByType(screenIdAddr, 1, errCode, errText, LangText("STR_4026"));
            if (errCode != 0)
                AddSectionError(3, "XYLogError", errText);
        }
        SetAttrValue(tgt, "ScrIdWordAddr", screenIdAddr);

        if (base.attribute("BgOnOffBitAddr"))
            Warn("STR_4032");
        for (const UnsupportedSetting& setting :
             {UnsupportedSetting{"AlarmScrSave", "STR_4033"}, UnsupportedSetting{"JianGe", "STR_4034"}})
            if (AttrInt(base, setting.attr) != 0)
                Warn(setting.strId);
        // Any non-empty name warns, whatever its text.
        if (*base.attribute("HMINAME").value() != '\0')
            Warn("STR_4035");
        // Only the values 0 and 1 warn.
        if (const int language = AttrInt(base, "OsLanguage"); language == 0 || language == 1)
            Warn("STR_4036");
        for (const UnsupportedSetting& setting :
             {UnsupportedSetting{"SysLen", "STR_4037"}, UnsupportedSetting{"CurScrIdAddr", "STR_4038"},
              UnsupportedSetting{"IsScrFast", "STR_4039"}})
            if (AttrInt(base, setting.attr) != 0)
                Warn(setting.strId);

        if (AttrInt(base, "ProtectScreen") != 0) {
            SetAttrValue(tgt, "ProtectScreen", 1LL);
            // The time is held within 10 to 43200: for example 5 becomes 10 and 50000 becomes
            // 43200.
            SetAttrValue(tgt, "ProtectScreenTime",
                         static_cast<long long>(std::clamp(AttrInt(base, "ProtectScreenTime"), 10, 43200)));
            // Screen 1002 is the common window of the source: the target cannot show it as the saver.
            const int saverScreen = AttrInt(base, "ProtectScreenNo");
            // For screen 1002 the target keeps its template's saver screen number.
            if (saverScreen == 1002)
                Fail("STR_4059");
            else
                SetAttrValue(tgt, "ProtectScreenNo", static_cast<long long>(saverScreen));
        }
        for (const UnsupportedSetting& setting :
             {UnsupportedSetting{"IsShowNC", "STR_4041"}, UnsupportedSetting{"IsUDKeyboard", "STR_4042"}})
            if (AttrInt(base, setting.attr) != 0)
                Warn(setting.strId);
        // Which pop-up windows the source hides: one warning per hidden kind.
        if (const int hidden = AttrInt(base, "IsNShowPOPUP"); hidden >= 1 && hidden <= 7) {
            // The value is a bit mask; 5, for example, warns for bits 4 and 1. Values outside 1 to
            // 7 give no warning at all.
            if ((hidden & 4) != 0)
                Warn("STR_4691");
            if ((hidden & 1) != 0)
                Warn("STR_4692");
            if ((hidden & 2) != 0)
                Warn("STR_4693");
        }
        for (const UnsupportedSetting& setting :
             {UnsupportedSetting{"bAlCache", "STR_4044"}, UnsupportedSetting{"IsEncrypt", "STR_4045"},
              UnsupportedSetting{"IsuseTTS", "STR_4046"}})
            if (AttrInt(base, setting.attr) != 0)
                Warn(setting.strId);
        if (AttrInt(base, "IsUseAuthority") != 0)
            Fail("STR_4047");
        for (const UnsupportedSetting& setting : {UnsupportedSetting{"IsUseSNMP", "STR_4048"},
                                                  UnsupportedSetting{"UseHideOperability", "STR_4049"}})
            if (AttrInt(base, setting.attr) != 0)
                Warn(setting.strId);
    }

    // Return to a screen after a while without touch (type 2) or after power-on (type 1).
    const int enterTime = base ? AttrInt(base, "IsEnterTime") : 0;
    // Without a BaseSet, enterTime is 0, so the result is type 1 with 5 seconds.
    int seconds = 0;
    int backType = 1;
    if (enterTime == 1) {
        seconds = AttrInt(base, "EnterTime");
        backType = 2;
    } else if (base) {
        seconds = AttrInt(base, "PowerEnterTime");
    }
    // A zero time from either attribute becomes 5 before the range is applied.
    if (seconds == 0)
        seconds = 5;
    if (const pugi::xml_node extend = target.child("Extend")) {
        // Only modes 0 and 1 are held in range. EnterTime 45 in mode 1 becomes 30, while in any
        // other mode PowerEnterTime is written unchanged.
        if (enterTime == 1)
            seconds = std::clamp(seconds, 5, 30);
        else if (enterTime == 0)
            seconds = std::clamp(seconds, 1, 60);
        // When the target has no Extend element, neither value is written.
        SetAttrValue(extend, "GotoBackSetType", static_cast<long long>(backType));
        SetAttrValue(extend, "PushTime", static_cast<long long>(seconds));
    }
    return 0;
}
