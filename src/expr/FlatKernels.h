#pragma once
// The block kernels of FlatProgram: one per instruction set, chosen at run time.

#include <cstddef>
#include <cstdint>

/// One instruction of a flat program: the operation code (OperationTable rows
/// 0 to 15, or kFlatCopy) and three operand regions of the block buffer.
struct FlatInstr {
  std::uint32_t op;
  std::uint32_t dst;
  std::uint32_t a;
  std::uint32_t b;  ///< the second operand of the two-operand operations
};

/// Copies region a into dst (a program whose formula is a single leaf).
constexpr std::uint32_t kFlatCopy = 16;

/// Runs `count` instructions over one block of `width` points (a multiple of
/// 8): region r is the `width` doubles at `regions[r]`.
using FlatKernel = void (*)(const FlatInstr* code, std::size_t count, double* const* regions, std::size_t width);
/// Copies `m` values to `out`, a NaN as CanonicalNaN; returns whether every
/// value was finite.
using FlatFinish = bool (*)(const double* values, std::size_t m, double* out);
/// The relative point scores of `n` finite values v against the goal values y
/// and a y range r > 0, into `scores` (which may be `v`): with d = |v - y|,
/// 1 - d / r when d <= r, otherwise r / d - 1, each rounded as the scalar
/// expression is.
using FlatScores = void (*)(const double* v, const double* y, std::size_t n, double r, double* scores);

/// The kernels of one instruction set.
struct FlatKernelSet {
  FlatKernel run;
  FlatFinish finish;
  FlatScores relativeScores;
};

namespace flatkernels {
void RunSse2(const FlatInstr* code, std::size_t count, double* const* regions, std::size_t width);
void RunAvx2(const FlatInstr* code, std::size_t count, double* const* regions, std::size_t width);
void RunAvx512(const FlatInstr* code, std::size_t count, double* const* regions, std::size_t width);
bool FinishSse2(const double* values, std::size_t m, double* out);
bool FinishAvx2(const double* values, std::size_t m, double* out);
bool FinishAvx512(const double* values, std::size_t m, double* out);
void RelativeScoresSse2(const double* v, const double* y, std::size_t n, double r, double* scores);
void RelativeScoresAvx2(const double* v, const double* y, std::size_t n, double r, double* scores);
void RelativeScoresAvx512(const double* v, const double* y, std::size_t n, double r, double* scores);
}  // namespace flatkernels
