// Settings no sane drawing has: every meter type must still draw without a crash, a hang, an unbounded
// allocation or a division by zero, and give back every GDI object it made.
#include "canvas.h"
#include "meters/arcmeter.h"
#include "meters/barmeter.h"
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
#include "meterviews.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <utility>
#include <vector>

namespace {

using zektest::Canvas;
using zektest::MakeMeter;

using Settings = std::vector<std::pair<DWORD, DWORD>>;

// Scale-parameter settings by index, each applied to a fresh meter of every type.
const std::vector<Settings> kSettings = {
    {},
    // Huge and inverted ranges, empty value ranges.
    {{4, 0x7FFFFFFF}, {5, 0x80000000}},
    {{4, 0}, {5, 0}},
    {{4, 0xFFFFFFF6}, {5, 10}},
    // Tick counts the view accepts: one, and far too many; a major step of 0 and of one.
    {{2, 1}, {14, 0}},
    {{2, 0xFFFFFFFF}, {14, 1}},
    // Decimals beyond any text, label values at the ends of the range, reversal.
    {{17, 0xFFFFFFFF}, {12, 0x80000000}, {13, 0x7FFFFFFF}, {22, 1}},
    {{17, 10}, {12, 0x7FFFFFFF}, {13, 0x80000000}, {16, 1}, {18, 0x80000000}, {19, 0x7FFFFFFF}},
    // Styles outside their tables, a huge angle offset, sectors beyond 32, odd font sizes.
    {{27, 99}, {28, 0xFFFFFFFF}, {31, 5}, {26, 0xFFFFFFFF}, {32, 0xFFFFFFFF}, {33, 0xFFFFFFFF}, {30, 4}},
    {{29, 1}, {30, 2}, {31, 1}, {23, 1}, {24, 0x80000000}, {25, 1}, {32, 33}},
};

const std::vector<RECT> kTargets = {
    {0, 0, 120, 90}, {0, 0, 0, 0}, {0, 0, 1, 1}, {50, 50, 10, 10}, {-40, -40, 3, 200}};

TEST(HostileSettings, EveryMeterTypeDrawsAndGivesBackItsObjects) {
    const int32_t values[] = {INT32_MIN, -1, 0, 5, INT32_MAX};
    const float floats[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), 1e30f, -0.5f};
    const size_t start = zektest::LiveGdiObjects();
    Canvas c(120, 90);
    for (int32_t type = 0; type <= 10; ++type) {
        for (size_t s = 0; s < kSettings.size(); ++s) {
            SCOPED_TRACE(testing::Message() << "type " << type << " settings " << s);
            auto m = MakeMeter(type);
            for (const auto& [index, value] : kSettings[s]) {
                m->SetScaleParam(0, index, value);
            }
            for (DWORD id = 1; id <= 32; ++id) {
                m->SetScaleParam(id, 6, id % 2 ? 0x80000000u : 0x7FFFFFFFu);
            }
            for (const RECT& t : kTargets) {
                for (int32_t v : values) {
                    m->SetScaleParam(0, 6, static_cast<DWORD>(v));
                    EXPECT_EQ(m->Draw(c.dc(), &t, 0), 1);
                }
                for (float f : floats) {
                    m->SetScaleParamf(0, 6, f);
                    m->SetScaleParamf(3, 6, f);
                    m->SetScaleParamf(0, 24, f);
                    EXPECT_EQ(m->Draw(c.dc(), &t, 1), 1);
                }
            }
            m.reset();
            EXPECT_EQ(zektest::LiveGdiObjects(), start);
        }
    }
}

// The face of a bar meter with a pen no drawing has: the meter clips its bar to the inside of the face,
// half a pen inside the face's rectangle.
TEST(HostileSettings, BarFacesWithAnyPenWidthDraw) {
    const size_t start = zektest::LiveGdiObjects();
    Canvas c(120, 90);
    const RECT t = c.rect();
    for (int32_t type = 0; type <= 3; ++type) {
        for (int32_t width : {INT32_MIN, -1, 0, INT32_MAX - 1, INT32_MAX}) {
            SCOPED_TRACE(testing::Message() << "type " << type << " pen " << width);
            auto m = MakeMeter(type);
            ShapeAttr face;
            auto* rect = static_cast<CZEKViewShape*>(m->GetFirstChild());
            ASSERT_EQ(rect->GetAttr(&face), 1);
            face.lnwid = width;
            ASSERT_EQ(rect->SetAttr(&face, sizeof face), 1);
            m->SetScaleParam(0, 6, 50);
            EXPECT_EQ(m->Draw(c.dc(), &t, 1), 1);
        }
    }
    EXPECT_EQ(zektest::LiveGdiObjects(), start);
}

// The most ticks a meter draws, each with a label: a bounded amount of work.
TEST(HostileSettings, TheMostTicksStillDraw) {
    Canvas c(120, 90);
    const RECT t = c.rect();
    for (int32_t type = 0; type <= 10; ++type) {
        auto m = MakeMeter(type);
        m->SetScaleParam(0, 2, CMeter::kMaxTickCount);
        m->SetScaleParam(0, 14, 1);
        EXPECT_EQ(m->Draw(c.dc(), &t, 1), 1);
    }
}

// What the view never passes: no ticks at all, absurd radii and rectangles, straight at the meter objects.
TEST(HostileSettings, MeterObjectsWithoutTicksOrGeometry) {
    const size_t start = zektest::LiveGdiObjects();
    Canvas c(60, 60);
    const RECT rects[] = {
        {0, 0, 60, 60}, {0, 0, 0, 0}, {30, 30, -30, -30}, {-(1 << 26), -(1 << 26), 1 << 26, 1 << 26}};
    const int32_t radii[] = {0, 1, 17, 19, -5, 1 << 26};
    for (const RECT& r : rects) {
        HRGN region = CreateRectRgn(r.left, r.top, r.right, r.bottom);
        for (int32_t radius : radii) {
            std::vector<std::unique_ptr<CMeter>> meters;
            meters.emplace_back(new CUpBarMeter(&r, region));
            meters.emplace_back(new CLongBarMeter(&r, region));
            meters.emplace_back(new CUpBarMeter3D(&r, region));
            meters.emplace_back(new CLongBarMeter3D(&r, region));
            meters.emplace_back(new CCircleMeter(radius, 0, 0.0f));
            meters.emplace_back(new CArcMeter(radius, 90, 270, 0.0f));
            meters.emplace_back(new CPieMeter(radius, 30, 330));
            meters.emplace_back(new CClockMeter(radius, 1));
            meters.emplace_back(new CRoundMeter(radius, 0, 0.0f));
            meters.emplace_back(new CPieUpgradeMeter(radius, 180, 270));
            meters.emplace_back(new CSectorMeter(radius, 1));
            for (size_t i = 0; i < meters.size(); ++i) {
                CMeter& m = *meters[i];
                if (i >= 4) {
                    auto& dial = static_cast<CArcMeter&>(m);
                    dial.SetMeterRect(r);
                    dial.SetCentre(POINT{r.left, r.bottom});
                    dial.SetPinStyle(static_cast<int32_t>(i % 5));
                }
                if (i == 9) {
                    static_cast<CPieUpgradeMeter&>(m).SetDrawRect(r);
                }
                if (i == 10) {
                    auto& sectors = static_cast<CSectorMeter&>(m);
                    sectors.SetDrawRect(r);
                    sectors.SetSectorCount(5);
                    sectors.SetValueTextMode(2);
                }
                m.SetTickCount(0);
                m.SetMin(3);
                m.SetMax(3);
                m.SetScaleOn(1), m.SetAxisOn(1), m.SetMarksOn(1), m.SetPointerOn(1), m.SetFillOn(1);
                m.SetRangesOn(1), m.SetFrameOn(1), m.SetValueTextMode(i == 10 ? 2 : 1);
                m.SetBarStyle(static_cast<int32_t>(i % 2));
                // A dial with an empty rectangle reports that it drew nothing; everything else draws.
                const int drawn = i >= 4 && IsRectEmpty(&r) ? 0 : 1;
                EXPECT_EQ(m.Draw(c.dc(), int32_t{3}, 0), drawn);
                EXPECT_EQ(m.Draw(c.dc(), 3.0f, 0), drawn);
                m.SetMax(0);
                m.SetMin(-7);
                m.Draw(c.dc(), int32_t{-3}, 0);
            }
        }
        DeleteObject(region);
    }
    EXPECT_EQ(zektest::LiveGdiObjects(), start);
}

} // namespace
