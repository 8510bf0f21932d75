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

/// Runs `count` instructions over one block: region r is `buffer + r * width`;
/// `width` is a multiple of 8.
using FlatKernel = void (*)(const FlatInstr* code, std::size_t count, double* buffer, std::size_t width);

namespace flatkernels {
void RunSse2(const FlatInstr* code, std::size_t count, double* buffer, std::size_t width);
void RunAvx2(const FlatInstr* code, std::size_t count, double* buffer, std::size_t width);
void RunAvx512(const FlatInstr* code, std::size_t count, double* buffer, std::size_t width);
}  // namespace flatkernels
