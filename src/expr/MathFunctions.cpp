#include "expr/MathFunctions.h"

#include <emmintrin.h>

#include "expr/SleefFamily.h"

// Each function is lane 0 of the library's two-lane function of this
// processor's family, with the argument in lane 0 and 0 in lane 1: bit for bit
// the value the block kernels compute in every lane, and two to three times
// faster for the trigonometric ones than the C library. The block evaluator
// sends every lane it cannot evaluate whole-vector through these.

namespace fzmath {

bool UsesFma() {
  static const bool fma = [] {
    __builtin_cpu_init();
    // The two-lane FMA functions are built for AVX2 with FMA.
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  }();
  return fma;
}

namespace {
inline __m128d Lane(double x) { return _mm_set_sd(x); }
inline double First(__m128d v) { return _mm_cvtsd_f64(v); }
FZ_SLEEF_TABLE_TYPE(TwoLanes, 2, sse2);
const TwoLanes& Two() {
  static const TwoLanes table = UsesFma() ? TwoLanes FZ_SLEEF_TABLE(2, avx2128) : TwoLanes FZ_SLEEF_TABLE(2, sse2);
  return table;
}
}  // namespace

double Sin(double x) { return First(Two().sin(Lane(x))); }
double Cos(double x) { return First(Two().cos(Lane(x))); }
double Tan(double x) { return First(Two().tan(Lane(x))); }
double ASin(double x) { return First(Two().asin(Lane(x))); }
double ACos(double x) { return First(Two().acos(Lane(x))); }
double ATan(double x) { return First(Two().atan(Lane(x))); }
double Exp(double x) { return First(Two().exp(Lane(x))); }
double Log10(double x) { return First(Two().log10(Lane(x))); }
double Ln(double x) { return First(Two().ln(Lane(x))); }
double Pow(double base, double exponent) { return First(Two().pow(Lane(base), Lane(exponent))); }

}  // namespace fzmath
