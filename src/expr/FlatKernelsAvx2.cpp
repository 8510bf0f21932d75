// The block kernel for AVX2 (4 doubles), built with -mavx2.

#include <immintrin.h>

#include <cmath>

#include "expr/FlatKernels.h"
#include "expr/SleefFamily.h"

namespace {

using V = __m256d;
using M = __m256d;
// Doubles per vector: a block width, always a multiple of 8, splits into whole vectors of 4.
constexpr std::size_t W = 4;

inline V Load(const double* p) { return _mm256_loadu_pd(p); }
inline void Store(double* p, V v) { _mm256_storeu_pd(p, v); }
inline V Broadcast(double v) { return _mm256_set1_pd(v); }
inline V Add(V x, V y) { return _mm256_add_pd(x, y); }
inline V Sub(V x, V y) { return _mm256_sub_pd(x, y); }
inline V Mul(V x, V y) { return _mm256_mul_pd(x, y); }
inline V Div(V x, V y) { return _mm256_div_pd(x, y); }
inline V Sqrt(V x) { return _mm256_sqrt_pd(x); }
// Flips only the sign bit, so 0 becomes -0 and a NaN stays a NaN, unlike 0 - x, which gives +0 for
// x = 0.
inline V Neg(V x) { return _mm256_xor_pd(x, Broadcast(-0.0)); }
inline M FiniteMask(V x) {
  // Clears the sign bit and tests |x| <= the largest finite double with an ordered compare: an
  // infinity lies above it and a NaN compares false, so only finite lanes are set.
  return _mm256_cmp_pd(_mm256_andnot_pd(Broadcast(-0.0), x), Broadcast(1.7976931348623157e308), _CMP_LE_OQ);
}
inline M And(M p, M q) { return _mm256_and_pd(p, q); }
// blendv picks by each lane's top bit; compare masks are all ones or all zeros, so a lane takes v
// where ok holds.
inline V Select(M ok, V v, V otherwise) { return _mm256_blendv_pd(otherwise, v, ok); }
inline M BelowMask(V x, double limit) {
  return _mm256_cmp_pd(_mm256_andnot_pd(Broadcast(-0.0), x), Broadcast(limit), _CMP_LT_OQ);
}
inline int LaneBits(M m) { return _mm256_movemask_pd(m); }
inline V Abs(V x) { return _mm256_andnot_pd(Broadcast(-0.0), x); }
inline M NotAboveMask(V x, V y) { return _mm256_cmp_pd(x, y, _CMP_LE_OQ); }
// An ordered compare of x with itself is false only where x is a NaN.
inline M NumberMask(V x) { return _mm256_cmp_pd(x, x, _CMP_ORD_Q); }
FZ_SLEEF_KERNEL_FUNCTIONS(4, avx2, avx)

}  // namespace

// Names under which the included kernels are defined, matching the AVX2 declarations in
// FlatKernels.h.
#define FZ_KERNEL_NAME RunAvx2
#define FZ_FINISH_NAME FinishAvx2
#define FZ_SCORES_NAME RelativeScoresAvx2
#include "expr/FlatKernels.inc"
