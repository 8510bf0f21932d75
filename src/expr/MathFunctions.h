#pragma once
// The scalar functions that formula evaluation uses. They come from the same
// vector math library, in the same family (without fused multiply-add), as the
// block evaluator's vector functions, so that a formula has the same value bit
// for bit however it is evaluated: node by node, in blocks, with or without
// AVX-512.

namespace fzmath {

double Sin(double x);
double Cos(double x);
double Tan(double x);
double ASin(double x);
double ACos(double x);
double ATan(double x);
double Exp(double x);
double Log10(double x);
double Ln(double x);
double Pow(double base, double exponent);

}  // namespace fzmath
