// The meter view's meter object: which class each meter type builds, which stored values and params each type
// takes at a build, and which it takes at once while the object lives.
#include "meters/arcmeter.h"
#include "meters/circlemeter.h"
#include "meters/clockmeter.h"
#include "meters/longbarmeter.h"
#include "meters/longbarmeter3d.h"
#include "meters/piemeter.h"
#include "meters/pieupgrademeter.h"
#include "meters/roundmeter.h"
#include "meters/sectormeter.h"
#include "meters/upbarmeter.h"
#include "meters/upbarmeter3d.h"
#include "views/viewgeom.h"
#include "views/viewmeter.h"

#include <bit>

namespace {

// Meter types by the class the view builds for them.
enum MeterType : LONG {
    // Values of the record's meter type. Bars are 0..3 and dials are 4..10, and IsBar and IsDial
    // test those ranges by their bounds, so a new type must keep that order or both tests must
    // change.
    kUpBar = 0,
    kUpBar3D = 1,
    kLongBar = 2,
    kLongBar3D = 3,
    kCircle = 4,
    kArc = 5,
    kPie = 6,
    kClock = 7,
    kRound = 8,
    kPieUpgrade = 9,
    kSector = 10,
};

// The scale-parameter index of the full-circle setting, taken by the circle-family meters when they are made.
constexpr DWORD kFullCircle = 15;

// Bar types share the CBarMeter interface that CreateMeter, ApplyToMeter and ApplyParamsToMeter
// cast to.
bool IsBar(LONG type) {
    return type >= kUpBar && type <= kLongBar3D;
}

// Dial types are the ones CreateMeter and ApplyToMeter reach through a cast to CArcMeter.
bool IsDial(LONG type) {
    return type >= kCircle && type <= kSector;
}

// Linear scan of a short list. For example, IsOneOf(9, {6, 9, 10}) returns true at the second
// entry.
bool IsOneOf(LONG type, std::initializer_list<LONG> types) {
    for (LONG t : types) {
        if (t == type) {
            return true;
        }
    }
    return false;
}

} // namespace

// Builds the meter object for m_mtype at the given geometry, then copies the stored scale
// parameters (m_index) and the record settings into it. A type outside 0..10 returns an empty
// pointer before any setting is made. The bar constructors take the current clip-region handle,
// which may be null. The dial constructors take the radius, and the circle, clock, round and
// sector types also take index 15.
std::unique_ptr<CMeter> CZEKViewMeter::CreateMeter(const Geometry& g, const RECT& target) const {
    const auto& v = m_index;
    const int32_t radius = static_cast<int32_t>(g.radius);
    // Index 15 is read raw here. Only the circle, clock, round and sector constructors take it,
    // and ApplyToMeter has no case for it.
    const int32_t fullCircle = static_cast<int32_t>(v[kFullCircle]);
    const float start = static_cast<float>(g.startAngle);
    const float end = static_cast<float>(g.endAngle);
    std::unique_ptr<CMeter> meter;
    switch (m_mtype) {
    case kUpBar:
        meter.reset(new CUpBarMeter(&g.rect, m_clip.get()));
        break;
    case kUpBar3D:
        meter.reset(new CUpBarMeter3D(&g.rect, m_clip.get()));
        break;
    case kLongBar:
        meter.reset(new CLongBarMeter(&g.rect, m_clip.get()));
        break;
    case kLongBar3D:
        meter.reset(new CLongBarMeter3D(&g.rect, m_clip.get()));
        break;
    case kCircle:
        meter.reset(new CCircleMeter(radius, fullCircle, m_angleOffset));
        break;
    case kArc:
        meter.reset(new CArcMeter(radius, start, end, 0.0f));
        break;
    case kPie:
        meter.reset(new CPieMeter(radius, start, end));
        break;
    case kClock:
        meter.reset(new CClockMeter(radius, fullCircle));
        break;
    case kRound:
        meter.reset(new CRoundMeter(radius, fullCircle, m_angleOffset));
        break;
    case kPieUpgrade:
        meter.reset(new CPieUpgradeMeter(radius, start, end));
        break;
    case kSector:
        meter.reset(new CSectorMeter(radius, fullCircle));
        break;
    default:
        break;
    }
    // For an unknown type no setter runs, and BuildMeter reports 0.
    if (!meter) {
        return meter;
    }

    // Bars take the draft style and the foreground and background colours as fill colours. They
    // take index 1 as scale colour, 0 as pointer colour, 11 as mark colour and 7 as empty colour.
    // The 3D bars also take the frame, value-text mode and bar style.
    if (IsBar(m_mtype)) {
        auto* bar = static_cast<CBarMeter*>(meter.get());
        bar->SetDraftStyle(static_cast<int32_t>(m_draft));
        bar->SetFillColor(m_fg);
        bar->SetFillBackColor(m_bg);
        bar->SetScaleColor(v[1]);
        bar->SetPointerColor(v[0]);
        bar->SetMarkColor(v[11]);
        bar->SetEmptyColor(v[7]);
        if (m_mtype == kUpBar3D || m_mtype == kLongBar3D) {
            bar->SetFrameOn(v[29]);
            bar->SetValueTextMode(static_cast<int32_t>(v[30]));
            bar->SetBarStyle(static_cast<int32_t>(v[31]));
        }
        bar->SetFillOn(1);
    } else {
        // Every dial type from 4 to 10 takes this branch.
        auto* dial = static_cast<CArcMeter*>(meter.get());
        RECT rect = g.rect;
        // Worked example: left 0 and right 190 give a width of 190, and 190 / 19 = 10, so left
        // becomes -10. The new width is then 200, and 200 / 19 = 10, so right becomes 200. The
        // arithmetic is done in 64 bits.
        if (m_mtype == kPieUpgrade) {
            // The pie-upgrade meter's labels reach past its drawing rectangle: its clip is widened by a
            // nineteenth of the width on the left, then by a nineteenth of that new width on the right.
            rect.left = zek::Sat(int64_t(rect.left) - (int64_t(rect.right) - rect.left) / 19);
            rect.right = zek::Sat(int64_t(rect.right) + (int64_t(rect.right) - rect.left) / 19);
        }
        dial->SetMeterRect(rect);
        dial->SetCentre(POINT{g.cx, g.cy});
        dial->SetMarkColor(v[11]);
        // The sector type takes neither the scale colour nor the pointer colour. Its index 7
        // serves as both its back colour and its empty colour.
        if (m_mtype != kSector) {
            dial->SetScaleColor(v[1]);
            dial->SetPointerColor(v[0]);
        }
        switch (m_mtype) {
        case kCircle:
        case kArc:
        case kRound:
            dial->SetRangeLowColor(v[20]);
            dial->SetRangeHighColor(v[21]);
            dial->SetBackColor(v[7]);
            break;
        case kClock:
            dial->SetBackColor(v[7]);
            break;
        case kPie: {
            auto* pie = static_cast<CPieMeter*>(dial);
            // The pie types take the view's background colour as their back colour, and index 7 as
            // the empty colour instead.
            pie->SetBackColor(m_bg);
            pie->SetFillColor(m_fg);
            pie->SetDraftStyle(static_cast<int32_t>(m_draft));
            pie->SetEmptyColor(v[7]);
            break;
        }
        case kPieUpgrade: {
            auto* pie = static_cast<CPieUpgradeMeter*>(dial);
            pie->SetBackColor(m_bg);
            pie->SetFrameOn(1);
            pie->SetFillColor(m_fg);
            pie->SetDraftStyle(static_cast<int32_t>(m_draft));
            pie->SetEmptyColor(v[7]);
            pie->SetDrawRect(target);
            break;
        }
        case kSector: {
            auto* sector = static_cast<CSectorMeter*>(dial);
            sector->SetBackColor(v[7]);
            sector->SetValueTextMode(static_cast<int32_t>(v[30]));
            sector->SetSectorCount(v[32]);
            sector->SetFillColor(m_fg);
            sector->SetDraftStyle(static_cast<int32_t>(m_draft));
            sector->SetEmptyColor(v[7]);
            sector->SetDrawRect(target);
            break;
        }
        default:
            break;
        }
        if (m_mtype == kClock || m_mtype == kRound) {
            dial->SetPinStyle(static_cast<int32_t>(v[27]));
        }
        if (m_mtype == kClock || m_mtype == kRound || m_mtype == kPieUpgrade) {
            dial->SetScaleStyle(static_cast<int32_t>(v[28]));
        }
        if (m_mtype == kRound) {
            dial->SetValueTextMode(1);
        }
        // Fill is on only for the pie, pie-upgrade and sector types.
        dial->SetFillOn(IsOneOf(m_mtype, {kPie, kPieUpgrade, kSector}) ? 1 : 0);
    }

    // Settings every meter takes.
    const bool pies = m_mtype == kPie || m_mtype == kPieUpgrade;
    // The pointer shows only when both the record's pin setting and index 9 are nonzero, and it
    // never shows on the two pie types.
    meter->SetPointerOn(!pies && m_upin != 0 && v[9] != 0 ? 1 : 0);
    // The scale and the axis share one switch, which needs both the record's scale setting and
    // index 8 to be nonzero.
    const DWORD scale = m_usc != 0 && v[8] != 0 ? 1 : 0;
    meter->SetScaleOn(scale);
    meter->SetAxisOn(scale);
    meter->SetMarksOn(v[10]);
    meter->SetReversed(v[22]);
    // Index 5 is the minimum and index 4 the maximum. Both are read as signed, so 0xFFFFFFFF
    // becomes -1.
    meter->SetMin(static_cast<int32_t>(v[5]));
    meter->SetMax(static_cast<int32_t>(v[4]));
    meter->SetTickCount(v[2]);
    meter->SetMajorStep(v[14]);
    meter->SetMarkMin(static_cast<int32_t>(v[12]));
    meter->SetMarkMax(static_cast<int32_t>(v[13]));
    meter->SetDecimals(v[17]);
    // The pie types get ranges off whatever index 16 holds.
    meter->SetRangesOn(pies ? 0 : v[16]);
    meter->SetRangeLow(static_cast<int32_t>(v[18]));
    meter->SetRangeHigh(static_cast<int32_t>(v[19]));
    meter->SetBaseOn(v[23]);
    // The base value comes from the integer stored at index 24.
    meter->SetBaseValue(static_cast<int32_t>(v[24]));
    meter->SetFillOnly(v[25]);
    meter->SetMarkFontSize(static_cast<int32_t>(v[33]));
    return meter;
}

// While an object lives and the target has not changed, this keeps the object and returns 1.
// Otherwise it rebuilds the object for the target.
int CZEKViewMeter::BuildMeter(bool changed, const RECT& target) {
    if (m_meter && !changed) {
        return 1;
    }
    // The new object takes the old one's last value, so that it can erase the pointer drawn before.
    const int32_t last = m_meter ? m_meter->GetLastValue() : 0;
    // The old object is dropped before the geometry is checked. A failing geometry or meter type
    // therefore leaves m_meter null and returns 0, and the next draw tries again.
    m_meter.reset();
    Geometry g;
    if (!GetGeometry(target, g)) {
        return 0;
    }
    m_meter = CreateMeter(g, target);
    if (!m_meter) {
        return 0;
    }
    m_meter->SetLastValue(last);
    return 1;
}

// Does nothing without a live object. Indices 3, 6, 15 and any above 33 fall to the default and
// change nothing here. Index 15 reaches the meter only through a rebuild.
void CZEKViewMeter::ApplyToMeter(DWORD index, DWORD value) {
    CMeter* meter = m_meter.get();
    if (!meter) {
        return;
    }
    auto* bar = IsBar(m_mtype) ? static_cast<CBarMeter*>(meter) : nullptr;
    auto* dial = IsDial(m_mtype) ? static_cast<CArcMeter*>(meter) : nullptr;
    // The same bits are read as signed for the minimum, the maximum, marks, ranges, base and
    // styles.
    const auto number = static_cast<int32_t>(value);
    switch (index) {
    case 0:
        if (bar) {
            bar->SetPointerColor(value);
        } else if (dial && m_mtype != kSector) {
            dial->SetPointerColor(value);
        }
        break;
    case 1:
        if (bar) {
            bar->SetScaleColor(value);
        } else if (dial && m_mtype != kSector) {
            dial->SetScaleColor(value);
        }
        break;
    case 2:
        meter->SetTickCount(value);
        break;
    case 4:
        meter->SetMax(number);
        break;
    case 5:
        meter->SetMin(number);
        break;
    // Index 7 reaches a different setter by type. Bars and pies take it as their empty colour,
    // while circle, arc, clock and round take it as their back colour. The sector type ignores it.
    case 7:
        if (bar) {
            bar->SetEmptyColor(value);
        } else if (m_mtype == kPie) {
            static_cast<CPieMeter*>(meter)->SetEmptyColor(value);
        } else if (m_mtype == kPieUpgrade) {
            static_cast<CPieUpgradeMeter*>(meter)->SetEmptyColor(value);
        } else if (IsOneOf(m_mtype, {kCircle, kArc, kClock, kRound})) {
            dial->SetBackColor(value);
        }
        break;
    // Unlike CreateMeter, this passes the raw value alone, without the record's scale setting.
    case 8:
        meter->SetScaleOn(value);
        meter->SetAxisOn(value);
        break;
    // The value is passed as given, without the record's pin setting or the pie check that
    // CreateMeter applies.
    case 9:
        meter->SetPointerOn(value);
        break;
    case 10:
        meter->SetMarksOn(value);
        break;
    case 11:
        if (bar) {
            bar->SetMarkColor(value);
        } else if (dial) {
            dial->SetMarkColor(value);
        }
        break;
    case 12:
        meter->SetMarkMin(number);
        break;
    case 13:
        meter->SetMarkMax(number);
        break;
    case 14:
        meter->SetMajorStep(value);
        break;
    case 16:
        meter->SetRangesOn(value);
        break;
    case 17:
        meter->SetDecimals(value);
        break;
    case 18:
        meter->SetRangeLow(number);
        break;
    case 19:
        meter->SetRangeHigh(number);
        break;
    case 20:
        if (IsOneOf(m_mtype, {kCircle, kArc, kRound})) {
            dial->SetRangeLowColor(value);
        }
        break;
    case 21:
        if (IsOneOf(m_mtype, {kCircle, kArc, kRound})) {
            dial->SetRangeHighColor(value);
        }
        break;
    case 22:
        meter->SetReversed(value);
        break;
    case 23:
        meter->SetBaseOn(value);
        break;
    case 24:
        meter->SetBaseValue(number);
        break;
    case 25:
        meter->SetFillOnly(value);
        break;
    // Index 26 is held as a float, so the value comes from m_angleOffset, which must already hold
    // the new angle. Only the circle and arc types take it here.
    case 26:
        if (m_mtype == kCircle || m_mtype == kArc) {
            dial->SetAngleOffset(m_angleOffset);
        }
        break;
    case 27:
        if (m_mtype == kClock || m_mtype == kRound) {
            dial->SetPinStyle(number);
        }
        break;
    case 28:
        if (IsOneOf(m_mtype, {kClock, kRound, kPieUpgrade})) {
            dial->SetScaleStyle(number);
        }
        break;
    case 29:
        if (m_mtype == kUpBar3D || m_mtype == kLongBar3D) {
            meter->SetFrameOn(value);
        }
        break;
    case 30:
        // The value-text mode reaches the 3D bars and the sector type only. CreateMeter fixes the
        // round type's value-text mode at 1.
        if (IsOneOf(m_mtype, {kUpBar3D, kLongBar3D, kSector})) {
            meter->SetValueTextMode(number);
        }
        break;
    case 31:
        if (m_mtype == kUpBar3D || m_mtype == kLongBar3D) {
            meter->SetBarStyle(number);
        }
        break;
    case 32:
        if (m_mtype == kSector) {
            static_cast<CSectorMeter*>(meter)->SetSectorCount(value);
        }
        break;
    case 33:
        meter->SetMarkFontSize(number);
        break;
    default:
        break;
    }
}

// Draft style, foreground and background reach only the bar, pie and pie-upgrade types. Bars take
// the background as fill back colour, and the pies take it as back colour. Other types keep what
// they got at build time.
void CZEKViewMeter::ApplyParamsToMeter() {
    if (!m_meter) {
        return;
    }
    const auto style = static_cast<int32_t>(m_draft);
    if (IsBar(m_mtype)) {
        auto* bar = static_cast<CBarMeter*>(m_meter.get());
        bar->SetDraftStyle(style);
        bar->SetFillColor(m_fg);
        bar->SetFillBackColor(m_bg);
    } else if (m_mtype == kPie) {
        auto* pie = static_cast<CPieMeter*>(m_meter.get());
        pie->SetDraftStyle(style);
        pie->SetFillColor(m_fg);
        pie->SetBackColor(m_bg);
    } else if (m_mtype == kPieUpgrade) {
        auto* pie = static_cast<CPieUpgradeMeter*>(m_meter.get());
        pie->SetDraftStyle(style);
        pie->SetFillColor(m_fg);
        pie->SetBackColor(m_bg);
    }
}
