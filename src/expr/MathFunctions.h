#pragma once
// The scalar functions that formula evaluation uses. They come from the same
// vector math library, in the same family, as the block evaluator's vector
// functions, so that a formula has the same value bit for bit however it is
// evaluated on one machine: node by node, in blocks, with or without AVX-512.
// The family is the one with fused multiply-add on processors that have it
// (faster), the one without elsewhere; the two may differ in the last bit.

namespace fzmath {

/// True when this processor runs the library's fused multiply-add family
/// (AVX2 with FMA, and AVX-512); decided once per process.
bool UsesFma();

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
