#pragma once
// The vector math library's functions for one vector width, in one family:
// with fused multiply-add on processors that have it, without elsewhere. Every
// evaluation path of one process (the scalar functions and each block kernel)
// takes the same family, so a formula has the same value bit for bit however
// it is evaluated on this machine. A processor of the other kind may differ in
// the last bit.

#include <sleef.h>

#include "expr/MathFunctions.h"

// A table of the ten functions Sleef_<name>d<lanes>_u10<suffix>, typed after
// one family (both families of a width have the same types).
#define FZ_SLEEF_TABLE_TYPE(Name, lanes, suffix)                                                  \
  struct Name {                                                                                   \
    decltype(&Sleef_sind##lanes##_u10##suffix) sin, cos, tan, asin, acos, atan, exp, log10, ln; \
    decltype(&Sleef_powd##lanes##_u10##suffix) pow;                                               \
  }

// The table of the functions Sleef_<name>d<lanes>_u10<suffix>.
#define FZ_SLEEF_TABLE(lanes, suffix)                                                                     \
  {                                                                                                       \
    Sleef_sind##lanes##_u10##suffix, Sleef_cosd##lanes##_u10##suffix, Sleef_tand##lanes##_u10##suffix,   \
        Sleef_asind##lanes##_u10##suffix, Sleef_acosd##lanes##_u10##suffix,                               \
        Sleef_atand##lanes##_u10##suffix, Sleef_expd##lanes##_u10##suffix,                                \
        Sleef_log10d##lanes##_u10##suffix, Sleef_logd##lanes##_u10##suffix, Sleef_powd##lanes##_u10##suffix \
  }

// In a block kernel (vector type V): Math(), the table of this processor's
// family chosen once, and the kernel's VSin ... VPow calling through it.
#define FZ_SLEEF_KERNEL_FUNCTIONS(lanes, fmaSuffix, plainSuffix)                                           \
  FZ_SLEEF_TABLE_TYPE(MathTable, lanes, plainSuffix);                                                      \
  const MathTable& Math() {                                                                                \
    static const MathTable table = fzmath::UsesFma() ? MathTable FZ_SLEEF_TABLE(lanes, fmaSuffix)          \
                                                     : MathTable FZ_SLEEF_TABLE(lanes, plainSuffix);       \
    return table;                                                                                          \
  }                                                                                                        \
  inline V VSin(V x) { return Math().sin(x); }                                                             \
  inline V VCos(V x) { return Math().cos(x); }                                                             \
  inline V VTan(V x) { return Math().tan(x); }                                                             \
  inline V VASin(V x) { return Math().asin(x); }                                                           \
  inline V VACos(V x) { return Math().acos(x); }                                                           \
  inline V VATan(V x) { return Math().atan(x); }                                                           \
  inline V VExp(V x) { return Math().exp(x); }                                                             \
  inline V VLog10(V x) { return Math().log10(x); }                                                         \
  inline V VLn(V x) { return Math().ln(x); }                                                               \
  inline V VPow(V x, V y) { return Math().pow(x, y); }
