// The block kernel for AVX-512 (8 doubles), built with -mavx512f.

#include <immintrin.h>

#include <cmath>

#include "expr/FlatKernels.h"
#include "expr/SleefFamily.h"

namespace {

using V = __m512d;
using M = __mmask8;
// Doubles per vector: a block width, a multiple of 8, is a whole number of vectors.
constexpr std::size_t W = 8;

inline V Load(const double* p) { return _mm512_loadu_pd(p); }
inline void Store(double* p, V v) { _mm512_storeu_pd(p, v); }
inline V Broadcast(double v) { return _mm512_set1_pd(v); }
inline V Add(V x, V y) { return _mm512_add_pd(x, y); }
inline V Sub(V x, V y) { return _mm512_sub_pd(x, y); }
inline V Mul(V x, V y) { return _mm512_mul_pd(x, y); }
inline V Div(V x, V y) { return _mm512_div_pd(x, y); }
// The zero-masked form: the plain one trips a false uninitialised warning in GCC 12.
inline V Sqrt(V x) { return _mm512_maskz_sqrt_pd(0xff, x); }
inline V Neg(V x) {
  // XOR with INT64_MIN, whose only set bit is the sign bit, flips the sign: 0 becomes -0 and NaNs
  // stay NaNs.
  return _mm512_castsi512_pd(_mm512_xor_si512(_mm512_castpd_si512(x), _mm512_set1_epi64(INT64_MIN)));
}
// An ordered |x| <= largest-finite compare: infinities lie above it and NaNs compare false.
inline M FiniteMask(V x) { return _mm512_cmp_pd_mask(_mm512_abs_pd(x), Broadcast(1.7976931348623157e308), _CMP_LE_OQ); }
// Masks here are bit masks, one bit per lane, so a plain bitwise AND combines them.
inline M And(M p, M q) { return static_cast<M>(p & q); }
// Takes v in the lanes whose mask bit is set and otherwise elsewhere.
inline V Select(M ok, V v, V otherwise) { return _mm512_mask_blend_pd(ok, otherwise, v); }
inline M BelowMask(V x, double limit) { return _mm512_cmp_pd_mask(_mm512_abs_pd(x), Broadcast(limit), _CMP_LT_OQ); }
// The mask already holds one bit per lane, lane 0 in bit 0.
inline int LaneBits(M m) { return m; }
inline V Abs(V x) { return _mm512_abs_pd(x); }
inline M NotAboveMask(V x, V y) { return _mm512_cmp_pd_mask(x, y, _CMP_LE_OQ); }
inline M NumberMask(V x) { return _mm512_cmp_pd_mask(x, x, _CMP_ORD_Q); }
FZ_SLEEF_KERNEL_FUNCTIONS(8, avx512f, avx512fnofma)

}  // namespace

// Names under which the included kernels are defined, matching the AVX-512 declarations in
// FlatKernels.h.
#define FZ_KERNEL_NAME RunAvx512
#define FZ_FINISH_NAME FinishAvx512
#define FZ_SCORES_NAME RelativeScoresAvx512
#include "expr/FlatKernels.inc"
