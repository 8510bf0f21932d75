// The block kernel for SSE2 (2 doubles), which every x86-64 processor has.

#include <emmintrin.h>

#include <cmath>

#include "expr/FlatKernels.h"
#include "expr/SleefFamily.h"

namespace {

using V = __m128d;
using M = __m128d;
// Doubles per vector: a block width, a multiple of 8, is four or more whole vectors.
constexpr std::size_t W = 2;

inline V Load(const double* p) { return _mm_loadu_pd(p); }
inline void Store(double* p, V v) { _mm_storeu_pd(p, v); }
inline V Broadcast(double v) { return _mm_set1_pd(v); }
inline V Add(V x, V y) { return _mm_add_pd(x, y); }
inline V Sub(V x, V y) { return _mm_sub_pd(x, y); }
inline V Mul(V x, V y) { return _mm_mul_pd(x, y); }
inline V Div(V x, V y) { return _mm_div_pd(x, y); }
inline V Sqrt(V x) { return _mm_sqrt_pd(x); }
inline V Neg(V x) { return _mm_xor_pd(x, Broadcast(-0.0)); }
// cmple is an ordered compare, so NaN lanes are false and infinities exceed the largest finite
// double.
inline M FiniteMask(V x) { return _mm_cmple_pd(_mm_andnot_pd(Broadcast(-0.0), x), Broadcast(1.7976931348623157e308)); }
inline M And(M p, M q) { return _mm_and_pd(p, q); }
// SSE2 has no blend instruction; since each mask lane is all ones or all zeros, AND, ANDNOT and OR
// pick v or otherwise per lane.
inline V Select(M ok, V v, V otherwise) { return _mm_or_pd(_mm_and_pd(ok, v), _mm_andnot_pd(ok, otherwise)); }
inline M BelowMask(V x, double limit) { return _mm_cmplt_pd(_mm_andnot_pd(Broadcast(-0.0), x), Broadcast(limit)); }
// One bit per lane from the sign bits; lanes 0 and 1 both set give 3.
inline int LaneBits(M m) { return _mm_movemask_pd(m); }
inline V Abs(V x) { return _mm_andnot_pd(Broadcast(-0.0), x); }
inline M NotAboveMask(V x, V y) { return _mm_cmple_pd(x, y); }
inline M NumberMask(V x) { return _mm_cmpord_pd(x, x); }
FZ_SLEEF_KERNEL_FUNCTIONS(2, avx2128, sse2)

}  // namespace

// Names under which the included kernels are defined, matching the SSE2 declarations in
// FlatKernels.h.
#define FZ_KERNEL_NAME RunSse2
#define FZ_FINISH_NAME FinishSse2
#define FZ_SCORES_NAME RelativeScoresSse2
#include "expr/FlatKernels.inc"
