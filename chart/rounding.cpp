#include <velorin/chart/rounding.h>

#include <cmath>
#include <limits>

namespace velorin {

static_assert(sizeof(long double) > sizeof(double),
              "the rounding rules need the 64-bit significand of the extended format");

int RoundUpAbove04(double value) {
    const double whole = std::trunc(value);
    const double fraction = value - whole; // as a double
    int result = static_cast<int>(whole);
    if (static_cast<long double>(fraction) > 0.4L) {
        ++result;
    }
    return result;
}

namespace {

constexpr long double PowerOfTwo(int exponent) {
    long double value = 1;
    for (int i = 0; i < exponent; ++i) {
        value *= 2;
    }
    return value;
}

} // namespace

int TruncExtended(double factor, int n) {
    const long double product = static_cast<long double>(factor) * static_cast<long double>(n);
    // Truncating an extended value directly switches the FPU's rounding mode
    // twice per call, which costs more than the rest of a box's sizing. From
    // 2^(digits - 1) on (2^63 in the extended format) a long double has no
    // fraction bits left, so adding and subtracting it rounds to the nearest
    // whole number in the default mode; one step back toward zero where that
    // went past the product makes it a truncation. The whole number then
    // fits a double exactly.
    constexpr long double kNoFractionBits =
        PowerOfTwo(std::numeric_limits<long double>::digits - 1);
    // Checked once at run time, where the compiler cannot fold it: a machine
    // that carries out long double arithmetic in less precision than the type
    // claims (a CPU emulator, say) truncates the plain way.
    static const bool kShiftDropsFraction = [] {
        volatile long double half = 0.5L;
        volatile long double one = 1.0L;
        return (kNoFractionBits + half) - kNoFractionBits == 0 &&
               (kNoFractionBits + one) - kNoFractionBits == 1;
    }();
    if (!kShiftDropsFraction) {
        return static_cast<int>(std::trunc(product));
    }
    long double whole;
    if (product >= 0) {
        whole = (product + kNoFractionBits) - kNoFractionBits;
        if (whole > product) {
            whole -= 1;
        }
    } else {
        whole = (product - kNoFractionBits) + kNoFractionBits;
        if (whole < product) {
            whole += 1;
        }
    }
    return static_cast<int>(static_cast<double>(whole));
}

int ScaleByZoom(int zoomPercent, int n) {
    const double r = zoomPercent / 100.0;
    const int v = TruncExtended(r, n);
    if (v == 0 && r != 1.0) {
        return 1;
    }
    return v;
}

int RoundHalfEven(double value) {
    return static_cast<int>(std::nearbyint(value));
}

} // namespace velorin
