#include "expr/MathFunctions.h"

#include <sleef.h>

namespace fzmath {

double Sin(double x) { return Sleef_sind1_u10purec(x); }
double Cos(double x) { return Sleef_cosd1_u10purec(x); }
double Tan(double x) { return Sleef_tand1_u10purec(x); }
double ASin(double x) { return Sleef_asind1_u10purec(x); }
double ACos(double x) { return Sleef_acosd1_u10purec(x); }
double ATan(double x) { return Sleef_atand1_u10purec(x); }
double Exp(double x) { return Sleef_expd1_u10purec(x); }
double Log10(double x) { return Sleef_log10d1_u10purec(x); }
double Ln(double x) { return Sleef_logd1_u10purec(x); }
double Pow(double base, double exponent) { return Sleef_powd1_u10purec(base, exponent); }

}  // namespace fzmath
