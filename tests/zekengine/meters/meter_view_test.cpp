// Meters drawn through the meter view: every meter type builds its meter object and draws it over the face,
// the object is kept per target and carries its last value over a rebuild, and scale parameters and params
// reach the live object.
#include "canvas.h"
#include "meters/barmeter.h"
#include "meters/sectormeter.h"
#include "meterviews.h"
#include "recording.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

using zektest::Canvas;
using zektest::MakeMeter;
using zektest::Only;
using zektest::Recording;

constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kGreen = 0x00FF00;

TEST(MeterView, EveryMeterTypeDrawsItsMeterAndFreesWhatItMade) {
    for (int32_t type = 0; type <= 10; ++type) {
        SCOPED_TRACE(type);
        auto m = MakeMeter(type);
        m->SetScaleParam(0, 6, 4);
        m->SetScaleParam(0, 32, 3); // sectors
        m->SetScaleParam(1, 6, 2);
        Canvas face(100, 100);
        Canvas c(100, 100);
        const RECT t = c.rect();
        const size_t before = zektest::LiveGdiObjects();
        EXPECT_EQ(m->Draw(c.dc(), &t, 1), 1);
        ASSERT_NE(m->GetMeter(), nullptr);
        // A bar meter keeps the region of its face while the target stays the same.
        EXPECT_EQ(zektest::LiveGdiObjects(), before + (type <= 3 ? 1 : 0));
        EXPECT_NE(c.differences(face), 0u);
        m.reset();
        EXPECT_EQ(zektest::LiveGdiObjects(), before);
    }
}

TEST(MeterView, MeterIsKeptPerTargetAndKeepsItsLastValueOverARebuild) {
    auto m = MakeMeter(5);
    Canvas c(100, 100);
    const RECT t = c.rect();
    m->SetScaleParam(0, 6, 7);
    m->Draw(c.dc(), &t, 1);
    CMeter* first = m->GetMeter();
    m->Draw(c.dc(), &t, 0);
    EXPECT_EQ(m->GetMeter(), first);
    const RECT other{0, 0, 80, 80};
    m->Draw(c.dc(), &other, 1);
    ASSERT_NE(m->GetMeter(), nullptr);
    EXPECT_EQ(m->GetMeter()->GetLastValue(), 7);
    // A new record drops the meter; the next draw builds it anew.
    MeterAttr a = zektest::Meter(5, {50, 70, 40, 5, 5, 95, 95, 90, 270});
    m->SetAttr(&a, sizeof a);
    EXPECT_EQ(m->GetMeter(), nullptr);
}

TEST(MeterView, ScaleParametersReachTheLiveMeter) {
    auto m = MakeMeter(8);
    Canvas c(100, 100);
    const RECT t = c.rect();
    // Reversal set before the first build is stored and taken by it.
    EXPECT_EQ(m->SetScaleParam(0, 22, 1), 0);
    m->Draw(c.dc(), &t, 1);
    CMeter* meter = m->GetMeter();
    ASSERT_NE(meter, nullptr);
    m->SetScaleParam(0, 6, 3);
    m->Draw(c.dc(), &t, 0);
    EXPECT_EQ(meter->GetLastValue(), 7); // shown mirrored on 0..10
    EXPECT_EQ(m->SetScaleParam(0, 22, 0), 1);
    EXPECT_EQ(meter->GetLastValue(), 3);
    EXPECT_EQ(m->SetScaleParam(0, 4, 50), 1);
    EXPECT_EQ(meter->GetMax(), 50);
    EXPECT_EQ(m->SetScaleParam(0, 2, 7), 1);
    EXPECT_EQ(meter->GetTickCount(), 7u);
    EXPECT_EQ(meter->IsValueTextOn(), 1);
    EXPECT_EQ(m->GetMeter(), meter);
    // The full-circle setting builds the meter anew.
    EXPECT_EQ(m->SetScaleParam(0, 15, 1), 1);
    EXPECT_EQ(m->GetMeter(), nullptr);
}

TEST(MeterView, ParamsReachALiveBar) {
    auto m = MakeMeter(2);
    Canvas c(100, 100);
    const RECT t = c.rect();
    m->SetScaleParam(0, 6, 10); // full
    m->SetDraftStyle(1);
    m->SetFgColor(kRed);
    m->Draw(c.dc(), &t, 1);
    EXPECT_EQ(c.rgb(50, 50), kRed);
    m->SetFgColor(kGreen);
    m->Draw(c.dc(), &t, 0);
    EXPECT_EQ(c.rgb(50, 50), kGreen);
}

TEST(MeterView, PointerValuesBecomeSectors) {
    auto m = MakeMeter(10);
    Canvas c(100, 100);
    const RECT t = c.rect();
    m->SetScaleParam(0, 32, 6);
    m->SetScaleParam(5, 6, 9);
    Recording rec;
    m->Draw(c.dc(), &t, 1);
    // Pointer value 5 alone among six: one whole circle.
    EXPECT_EQ(Only(rec.Stop(), "Pie").size(), 1u);
    auto* sector = static_cast<CSectorMeter*>(m->GetMeter());
    EXPECT_FLOAT_EQ(sector->GetSectorShare(4), 1.0f);
    // Floats the same way.
    m->SetScaleParamf(1, 6, 1.0f);
    m->SetScaleParamf(2, 6, 3.0f);
    m->Draw(c.dc(), &t, 1);
    EXPECT_FLOAT_EQ(sector->GetSectorShare(1), 0.75f);
}

TEST(MeterView, UnknownMeterTypeDrawsItsFaceOnly) {
    MeterAttr a = zektest::Meter(11, {10, 10, 90, 90});
    CZEKViewMeter m(100, 100);
    m.SetAttr(&a, sizeof a);
    Canvas c(100, 100);
    const RECT t = c.rect();
    EXPECT_EQ(m.Draw(c.dc(), &t, 1), 1);
    EXPECT_EQ(m.GetMeter(), nullptr);
}

} // namespace
