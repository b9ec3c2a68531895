#pragma once

namespace velorin {

// The rounding rules of the chart's integer geometry.

// A scaled coordinate to an integer: the integer part (truncated toward zero)
// plus one when the fractional part is greater than 0.4. The 0.4 is held in
// extended precision, just below the double nearest 0.4, so a fractional part
// equal to that double counts as greater. Negative values are truncated.
int RoundUpAbove04(double value);

// A length scaled by a zoom percentage: the extended-precision product of
// percent / 100 (a double) and n, truncated toward zero, and 1 instead of 0
// whenever the zoom is not exactly 100 %.
int ScaleByZoom(int zoomPercent, int n);

// `factor` (a double) times n at extended precision, truncated toward zero.
int TruncExtended(double factor, int n);

// Round to nearest, an exact half to the even neighbour.
int RoundHalfEven(double value);

} // namespace velorin
