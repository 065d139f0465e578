/*
 * Computes cosine and sine in degrees from a 91-row table by linear interpolation. Any angle is
 * folded into the first quadrant by counting its quarter turns, and SinDeg reuses the cosine path
 * by shifting the angle 90 degrees. IntersectLines finds where two lines meet using integer
 * arithmetic, handling axis-aligned lines before the general formula. PointOnEllipse combines the
 * sine and cosine, and TruncToInt32 clamps their double products into 32 bits.
 */
#include "document/geometry.h"

#include <cmath>
#include <cstdlib>

// Read only through V and D below, with row indices that FromTable keeps within 0..90.
const double g_CosTable[91][2] = {
    {1.0, -0.0001523048},      // 0
    {0.999848, -0.0004568681}, // 1
    {0.999391, -0.0007612923}, // 2
    {0.99863, -0.001065484},   // 3
    {0.997564, -0.001369352},  // 4
    {0.996195, -0.001672803},  // 5
    {0.994522, -0.001975744},  // 6
    {0.992546, -0.002278083},  // 7
    {0.990268, -0.002579728},  // 8
    {0.987688, -0.002880588},  // 9
    {0.984808, -0.00318057},   // 10
    {0.981627, -0.003479583},  // 11
    {0.978148, -0.003777536},  // 12
    {0.97437, -0.004074339},   // 13
    {0.970296, -0.0043699},    // 14
    {0.965926, -0.00466413},   // 15
    {0.961262, -0.00495694},   // 16
    {0.956305, -0.00524824},   // 17
    {0.951057, -0.005537941},  // 18
    {0.945519, -0.005825955},  // 19
    {0.939693, -0.006112194},  // 20
    {0.93358, -0.006396572},   // 21
    {0.927184, -0.006679001},  // 22
    {0.920505, -0.006959396},  // 23
    {0.913545, -0.007237671},  // 24
    {0.906308, -0.007513741},  // 25
    {0.898794, -0.007787522},  // 26
    {0.891007, -0.008058931},  // 27
    {0.882948, -0.008327886},  // 28
    {0.87462, -0.008594303},   // 29
    {0.866025, -0.008858103},  // 30
    {0.857167, -0.009119205},  // 31
    {0.848048, -0.009377528},  // 32
    {0.838671, -0.009632995},  // 33
    {0.829038, -0.009885528},  // 34
    {0.819152, -0.01013505},   // 35
    {0.809017, -0.01038148},   // 36
    {0.798636, -0.01062476},   // 37
    {0.788011, -0.01086479},   // 38
    {0.777146, -0.01110152},   // 39
    {0.766044, -0.01133486},   // 40
    {0.75471, -0.01156475},    // 41
    {0.743145, -0.01179112},   // 42
    {0.731354, -0.0120139},    // 43
    {0.71934, -0.01223302},    // 44
    {0.707107, -0.01244841},   // 45
    {0.694658, -0.01266001},   // 46
    {0.681998, -0.01286775},   // 47
    {0.669131, -0.01307158},   // 48
    {0.656059, -0.01327142},   // 49
    {0.642788, -0.01346722},   // 50
    {0.62932, -0.01365892},    // 51
    {0.615661, -0.01384645},   // 52
    {0.601815, -0.01402977},   // 53
    {0.587785, -0.01420882},   // 54
    {0.573576, -0.01438353},   // 55
    {0.559193, -0.01455387},   // 56
    {0.544639, -0.01471977},   // 57
    {0.529919, -0.01488119},   // 58
    {0.515038, -0.01503807},   // 59
    {0.5, -0.01519038},        // 60
    {0.48481, -0.01533806},    // 61
    {0.469472, -0.01548106},   // 62
    {0.45399, -0.01561935},    // 63
    {0.438371, -0.01575289},   // 64
    {0.422618, -0.01588162},   // 65
    {0.406737, -0.01600551},   // 66
    {0.390731, -0.01612454},   // 67
    {0.374607, -0.01623864},   // 68
    {0.358368, -0.01634781},   // 69
    {0.34202, -0.01645199},    // 70
    {0.325568, -0.01655116},   // 71
    {0.309017, -0.01664529},   // 72
    {0.292372, -0.01673435},   // 73
    {0.275637, -0.01681831},   // 74
    {0.258819, -0.01689715},   // 75
    {0.241922, -0.01697084},   // 76
    {0.224951, -0.01703936},   // 77
    {0.207912, -0.0171027},    // 78
    {0.190809, -0.01716082},   // 79
    {0.173648, -0.01721371},   // 80
    {0.156434, -0.01726136},   // 81
    {0.139173, -0.01730376},   // 82
    {0.121869, -0.01734088},   // 83
    {0.104528, -0.01737272},   // 84
    {0.087156, -0.01739927},   // 85
    {0.069756, -0.01742052},   // 86
    {0.052336, -0.01743646},   // 87
    {0.034899, -0.01744709},   // 88
    {0.017452, -0.01745241},   // 89
    {0.0, -0.01745241},        // 90
};

namespace {

// The cosine of row i; callers pass i in 0..90.
double V(int i) {
    return g_CosTable[i][0];
}
// Row i's step to row i + 1, scaled by the fraction f to interpolate between rows.
double D(int i) {
    return g_CosTable[i][1];
}

// The whole part of an angle as the 16-bit integer it is held in; an angle beyond the 32-bit range counts
// as 0 rather than being converted with undefined behaviour.
int16_t WholeDegrees(float a) {
    // The float comparison keeps the cast within int32; NaN and the infinities fail isfinite and
    // also give 0.
    const int32_t whole = std::isfinite(a) && std::fabs(a) < 2147483520.0f ? static_cast<int32_t>(a) : 0;
    // With the result held to 16 bits, negating it in CosDeg or SinDeg stays inside int32 even for
    // -32768.
    return static_cast<int16_t>(whole);
}

// Steps 2 and 3 shared by the cosine and the sine: n >= 0 whole degrees and the fraction f.
double FromTable(int32_t n, float f) {
    // q counts whole quarter turns and r (0..89) the degrees into the current one; k = 90 - r is
    // 1..90, so r and k - 1 both stay inside the table. Example: n = 120 gives q = 1, r = 30, k =
    // 60.
    const int32_t q = n / 90;
    const int r = static_cast<int>(n - 90 * q);
    const int k = 90 - r;
    // Each quadrant mirrors or negates the first: cos(90q + r + f) is cos(r + f), -sin(r + f),
    // -cos(r + f) or sin(r + f) for q mod 4 = 0..3. The sine terms read the table backwards from
    // row k, using row k - 1's step. For n = 120 and f = 0 this returns -V(60) = -0.5.
    switch (q % 4) {
    case 0:
        return V(r) + f * D(r);
    case 1:
        return f * D(k - 1) - V(k);
    case 2:
        return -(V(r) + f * D(r));
    default:
        return V(k) - f * D(k - 1);
    }
}

} // namespace

double CosDeg(float a) {
    int32_t n = WholeDegrees(a);
    // The fractional part, in [0, 1) for a positive angle whose whole part fits in 16 bits.
    float f = a - static_cast<float>(n);
    // Cosine is even, so a negative angle is folded to its absolute value and the fraction is
    // taken as a positive distance. Example: a = -30.5 gives n = -30 and f = 0.5, then n = 30, and
    // V(30) + 0.5 * D(30) is about 0.8616.
    if (n < 0) {
        f = static_cast<float>(n) - a;
        n = -n;
    }
    return FromTable(n, f);
}

double SinDeg(float a) {
    const int32_t t = WholeDegrees(a);
    // sin(a) = cos(a - 90), so the cosine path is reused with the whole part shifted by 90.
    int32_t m = t - 90;
    float f;
    // Below 90 degrees m is negated, which is valid because cosine is even. f becomes t - a, a
    // negative fraction, so the interpolation runs from row m toward row m - 1. Example: a = 30.5
    // gives t = 30, m = 60 and f = -0.5, and V(60) - 0.5 * D(60) is about 0.5076.
    if (m < 0) {
        f = static_cast<float>(t) - a;
        m = -m;
    } else {
        f = a - static_cast<float>(t);
    }
    return FromTable(m, f);
}

BOOL IntersectLines(POINT* meet, POINT p1, POINT p2, POINT p3, POINT p4) {
    // The coordinates are widened to 64 bits so that the differences and products below cannot
    // overflow before Wrap32 cuts them back.
    const int64_t x1 = p1.x, y1 = p1.y, x3 = p3.x, y3 = p3.y;
    const int32_t dxA = Wrap32(int64_t{p2.x} - x1), dyA = Wrap32(int64_t{p2.y} - y1);
    const int32_t dxB = Wrap32(int64_t{p4.x} - x3), dyB = Wrap32(int64_t{p4.y} - y3);
    const bool aVertical = p1.x == p2.x, aHorizontal = p1.y == p2.y;
    const bool bVertical = p3.x == p4.x, bHorizontal = p3.y == p4.y;
    // Rejects a pair whose two points coincide, two identical pairs, and two vertical or two
    // horizontal lines; after this check, every division below is by a nonzero difference.
    if ((aVertical && aHorizontal) || (bVertical && bHorizontal) ||
        (p1.x == p3.x && p1.y == p3.y && p2.x == p4.x && p2.y == p4.y) || (aVertical && bVertical) ||
        (aHorizontal && bHorizontal)) {
        return FALSE;
    }
    int32_t x = 0;
    int32_t y = 0;
    // An axis-aligned line fixes one coordinate directly, and the other is read off the second
    // line at that coordinate. dxB is nonzero here because two vertical lines were rejected.
    if (aVertical) {
        x = p1.x;
        y = bHorizontal ? p3.y : Wrap32(y3 + int64_t{dyB} * (x - x3) / dxB);
    } else if (aHorizontal) {
        y = p1.y;
        // dyB is nonzero because two horizontal lines were rejected.
        x = bVertical ? p3.x : Wrap32(x3 + int64_t{dxB} * (y - y3) / dyB);
    } else if (bVertical) {
        x = p3.x;
        // dxA is nonzero because line A is not vertical in this branch.
        y = Wrap32(y1 + int64_t{dyA} * (x - x1) / dxA);
    } else if (bHorizontal) {
        y = p3.y;
        // dyA is nonzero because line A is not horizontal in this branch.
        x = Wrap32(x1 + int64_t{dxA} * (y - y1) / dyA);
    } else {
        const double slopeA = static_cast<double>(dyA) / dxA;
        const double slopeB = static_cast<double>(dyB) / dxB;
        // Slopes closer than 0.1 count as parallel, so slopes 1.0 and 1.05 fail even though those
        // lines do meet.
        if (std::fabs(slopeA - slopeB) < 0.1) {
            return FALSE;
        }
        // Products of two differences are 32-bit values, as the drawing code has always computed them.
        const int32_t ab = Wrap32(int64_t{dyA} * dxB), ba = Wrap32(int64_t{dyB} * dxA);
        const int32_t aa = Wrap32(int64_t{dxA} * dxB);
        // Checked after wrapping, since the wrapped products can cancel to zero.
        const int64_t denominator = int64_t{ab} - ba;
        if (denominator == 0) {
            return FALSE;
        }
        // Solves for x as (ab * x1 - ba * x3 + aa * (y3 - y1)) / (ab - ba). Example: p1 (0,0), p2
        // (10,10), p3 (0,10) and p4 (10,0) give ab = 100, ba = -100 and aa = 100, so the numerator
        // is 1000, the denominator 200, and x = 5.
        const int64_t numerator = int64_t{ab} * x1 - int64_t{ba} * x3 + int64_t{aa} * (y3 - y1);
        x = Wrap32(numerator / denominator);
        // y follows from line A at that x; in the example, ((5 - 0) * 10 + 0 * 10) / 10 = 5. Both
        // divisions truncate toward zero.
        y = Wrap32(((x - x1) * dyA + y1 * dxA) / dxA);
    }
    // With a null meet, the call only tests whether the lines meet.
    if (meet != nullptr) {
        meet->x = x;
        meet->y = y;
    }
    return TRUE;
}

POINT PointOnEllipse(int32_t rx, int32_t ry, double fraction) {
    // The turn fraction becomes degrees; 0.25 gives 90, where SinDeg is 1 and CosDeg is 0, so the
    // point is (rx, 0). The negated cosine puts 0 at (0, -ry), above the centre on a y-down
    // screen.
    const float a = static_cast<float>(fraction * 360.0);
    POINT pt;
    // TruncToInt32 keeps a product beyond the 32-bit range from an undefined conversion.
    pt.x = TruncToInt32(SinDeg(a) * rx);
    pt.y = TruncToInt32(-CosDeg(a) * ry);
    return pt;
}

void NormalizeRect(RECT& rect) {
    // Equal edges are left unchanged, so an empty rectangle stays empty.
    if (rect.left > rect.right) {
        const LONG t = rect.left;
        rect.left = rect.right;
        rect.right = t;
    }
    if (rect.top > rect.bottom) {
        const LONG t = rect.top;
        rect.top = rect.bottom;
        rect.bottom = t;
    }
}

int32_t TruncToInt32(double value) {
    // Only NaN compares unequal to itself; it maps to 0.
    if (!(value == value)) {
        return 0;
    }
    if (value >= 2147483647.0) {
        return 2147483647;
    }
    if (value <= -2147483648.0) {
        // Written as -2147483647 - 1 because 2147483648 does not fit in an int literal.
        return -2147483647 - 1;
    }
    // Within range, the cast truncates toward zero, so -2.7 gives -2.
    return static_cast<int32_t>(value);
}
