// The Windows side of the numbers: mingw's own sin, cos, atan2, asin, hypot
// and pow work in the x87 unit with a pi of 66 bits and round where the GNU C
// library does not, so a normal or a turn came out a last bit apart (and
// far more for a cosine near zero). These replace them for the whole program:
// an exact reduction of the angle, the x87 functions on what is left, and
// one rounding to double, which gives the correctly rounded result that the
// GNU C library gives as well.
#include <cmath>

namespace {

// pi/2 in parts of 33, 32 and 32 bits, so that k * part is exact in a long
// double for every k below 2^31, and so is x - k * first for a double x;
// the last part holds the next 56 bits.
constexpr long double HalfPi1 = 0x1921fb544p-32L;
constexpr long double HalfPi2 = 0x42d18469p-64L;
constexpr long double HalfPi3 = 0x898cc517p-96L;
constexpr long double HalfPi4 = 0xdc1cd129024e08p-159L;
constexpr long double TwoOverPi = 0x1.45f306dc9c882a54p-1L;

// x - k pi/2 with |result| <= pi/4 (a little more at worst), and k modulo 4.
long double reduced(double x, int& quadrant) {
  long double k = nearbyintl(static_cast<long double>(x) * TwoOverPi);
  quadrant = static_cast<int>(static_cast<long long>(k) & 3);
  return ((static_cast<long double>(x) - k * HalfPi1) - k * HalfPi2) - k * HalfPi3 - k * HalfPi4;
}

// Beyond this the angle is no drawing's; the part of its reduction is not exact.
constexpr double ReducedLimit = 0x1p30;

}  // namespace

extern "C" {

double sin(double x) {
  if (!std::isfinite(x)) return x - x;
  if (std::fabs(x) < 0x1p-26) return x;
  if (std::fabs(x) > ReducedLimit) return static_cast<double>(sinl(x));
  int quadrant = 0;
  long double r = reduced(x, quadrant);
  long double v = quadrant == 0   ? sinl(r)
                  : quadrant == 1 ? cosl(r)
                  : quadrant == 2 ? -sinl(r)
                                  : -cosl(r);
  return static_cast<double>(v);
}

double cos(double x) {
  if (!std::isfinite(x)) return x - x;
  if (std::fabs(x) < 0x1p-27) return 1.0;
  if (std::fabs(x) > ReducedLimit) return static_cast<double>(cosl(x));
  int quadrant = 0;
  long double r = reduced(x, quadrant);
  long double v = quadrant == 0   ? cosl(r)
                  : quadrant == 1 ? -sinl(r)
                  : quadrant == 2 ? -cosl(r)
                                  : sinl(r);
  return static_cast<double>(v);
}

// The compiler joins a sine and a cosine of one angle into this call.
void sincos(double x, double* s, double* c) {
  *s = sin(x);
  *c = cos(x);
}

double atan2(double y, double x) { return static_cast<double>(atan2l(y, x)); }

// 1 - x*x as (1 - x)(1 + x): both factors exact, so a sine near 1 keeps its bits.
double asin(double x) {
  if (!(std::fabs(x) <= 1.0)) return (x - x) / (x - x);
  long double lx = x;
  return static_cast<double>(atan2l(lx, sqrtl((1.0L - lx) * (1.0L + lx))));
}

double hypot(double x, double y) {
  if (std::isinf(x) || std::isinf(y)) return HUGE_VAL;
  long double lx = x, ly = y;
  return static_cast<double>(sqrtl(lx * lx + ly * ly));
}

double pow(double x, double y) { return static_cast<double>(powl(x, y)); }

}  // extern "C"
