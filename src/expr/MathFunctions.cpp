#include "expr/MathFunctions.h"

#include <emmintrin.h>
#include <sleef.h>

// Each function is lane 0 of the two-lane SSE2 function with the argument in
// lane 0 and 0 in lane 1: bit for bit the value of the library's scalar
// function of the same family wherever the block evaluator relies on that,
// and two to three times faster for the trigonometric ones. The block
// evaluator sends every lane it cannot evaluate whole-vector through these.

namespace fzmath {

namespace {
inline __m128d Lane(double x) { return _mm_set_sd(x); }
inline double First(__m128d v) { return _mm_cvtsd_f64(v); }
}  // namespace

double Sin(double x) { return First(Sleef_sind2_u10sse2(Lane(x))); }
double Cos(double x) { return First(Sleef_cosd2_u10sse2(Lane(x))); }
double Tan(double x) { return First(Sleef_tand2_u10sse2(Lane(x))); }
double ASin(double x) { return First(Sleef_asind2_u10sse2(Lane(x))); }
double ACos(double x) { return First(Sleef_acosd2_u10sse2(Lane(x))); }
double ATan(double x) { return First(Sleef_atand2_u10sse2(Lane(x))); }
double Exp(double x) { return First(Sleef_expd2_u10sse2(Lane(x))); }
double Log10(double x) { return First(Sleef_log10d2_u10sse2(Lane(x))); }
double Ln(double x) { return First(Sleef_logd2_u10sse2(Lane(x))); }
double Pow(double base, double exponent) { return First(Sleef_powd2_u10sse2(Lane(base), Lane(exponent))); }

}  // namespace fzmath
