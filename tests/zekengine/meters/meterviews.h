// Meter views of every type for the tests that draw meters through the view.
#pragma once

#include "records.h"
#include "views/viewmeter.h"
#include "views/viewshape.h"

#include <gtest/gtest.h>
#include <memory>

namespace zektest {

// A meter of a type in a drawing of 100 x 100, with a rectangle face where the type has a track.
inline std::unique_ptr<CZEKViewMeter> MakeMeter(int32_t type, uint32_t upin = 1) {
    MeterAttr a;
    switch (type) {
    case 0:
    case 1:
    case 2:
    case 3:
        a = Meter(type, {10, 10, 90, 90});
        break;
    case 5:
    case 6:
    case 9:
        a = Meter(type, {50, 70, 40, 5, 5, 95, 95, 90, 270});
        break;
    default:
        a = Meter(type, {50, 50, 40, 5, 5, 95, 95});
        break;
    }
    a.upin = upin;
    auto m = std::make_unique<CZEKViewMeter>(100, 100);
    EXPECT_EQ(m->SetAttr(&a, sizeof a), 1);
    if (type <= 3) {
        auto* face = new CZEKViewRect(100, 100);
        ShapeAttr box = Shape({10, 10, 90, 90}, 1);
        face->SetAttr(&box, sizeof box);
        face->SetParent(m.get());
    }
    return m;
}

} // namespace zektest
