#include "expr/FlatProgram.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "expr/MathFunctions.h"

namespace {

// Operand regions while compiling: the constants and the stack positions are
// numbered separately and laid out once their counts are known.
constexpr std::uint32_t kConstTag = 0x40000000u;
constexpr std::uint32_t kStackTag = 0x80000000u;
constexpr std::uint32_t kIndexMask = 0x3fffffffu;
constexpr std::uint32_t kXRegion = 0;

FlatKernel KernelFor(FlatIsa isa) {
  switch (isa) {
    case FlatIsa::Avx512: return flatkernels::RunAvx512;
    case FlatIsa::Avx2: return flatkernels::RunAvx2;
    default: return flatkernels::RunSse2;
  }
}

FlatIsa BestIsa() {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f")) return FlatIsa::Avx512;
  if (__builtin_cpu_supports("avx2")) return FlatIsa::Avx2;
  return FlatIsa::Sse2;
}

std::atomic<FlatIsa>& CurrentIsa() {
  static std::atomic<FlatIsa> isa{BestIsa()};
  return isa;
}

// One operation on two numbers, exactly as the node classes evaluate it.
double ScalarOperation(int op, double a, double b) {
  switch (op) {
    case kOpNeg: return -a;
    case kOpPow: return std::isfinite(a) && std::isfinite(b) ? fzmath::Pow(a, b) : -HUGE_VAL;
    case kOpMult: return a * b;
    case kOpDiv: return a / b;
    case kOpPlus: return a + b;
    case kOpMinus: return a - b;
    case kOpSin: return fzmath::Sin(a);
    case kOpCos: return fzmath::Cos(a);
    case kOpTan: return fzmath::Tan(a);
    case kOpASin: return fzmath::ASin(a);
    case kOpACos: return fzmath::ACos(a);
    case kOpATan: return std::isfinite(a) ? fzmath::ATan(a) : -HUGE_VAL;
    case kOpSqrt: return std::sqrt(a);
    case kOpExp: return std::isfinite(a) ? fzmath::Exp(a) : HUGE_VAL;
    case kOpLog: return fzmath::Log10(a);
    default: return fzmath::Ln(a);  // kOpLn
  }
}

}  // namespace

FlatIsa FlatProgram::Isa() { return CurrentIsa().load(std::memory_order_relaxed); }

bool FlatProgram::Supported(FlatIsa isa) {
  __builtin_cpu_init();
  switch (isa) {
    case FlatIsa::Avx512: return __builtin_cpu_supports("avx512f");
    case FlatIsa::Avx2: return __builtin_cpu_supports("avx2");
    default: return true;
  }
}

bool FlatProgram::UseIsa(FlatIsa isa) {
  if (!Supported(isa)) return false;
  CurrentIsa().store(isa, std::memory_order_relaxed);
  return true;
}

void FlatProgram::Push(std::uint32_t op, std::uint32_t dst, std::uint32_t a, std::uint32_t b) {
  // Field by field into place: a whole instruction built on the stack and
  // copied costs a store-forwarding stall per node.
  FlatInstr& in = code_.emplace_back();
  in.op = op;
  in.dst = dst;
  in.a = a;
  in.b = b;
}

std::uint32_t FlatProgram::Emit(const Element& node, std::uint32_t depth) {
  ++nodeCount_;
  const int kind = node.kind;
  if (kind == Element::kKindConst) {
    ValueSource& c = constants_.emplace_back();
    c.value = static_cast<const ElConst&>(node).value;
    c.variable = nullptr;
    return kConstTag | static_cast<std::uint32_t>(constants_.size() - 1);
  }
  if (kind == Element::kKindVar) {
    const auto& var = static_cast<const ElVar&>(node);
    if (var.index == 0) return kXRegion;
    ValueSource& c = constants_.emplace_back();
    c.value = 0.0;
    c.variable = &(*var.variables)[var.index];
    return kConstTag | static_cast<std::uint32_t>(constants_.size() - 1);
  }
  const std::uint32_t dst = kStackTag | depth;
  stackRegions_ = std::max(stackRegions_, depth + 1);
  const auto op = static_cast<std::uint32_t>(kind);
  // An operation on numbers only is worked out here, once, with the scalar
  // functions (whose values every lane would have had), and becomes a number.
  auto fixed = [&](std::uint32_t r) { return (r & kConstTag) && !constants_[r & kIndexMask].variable; };
  if (OperationTable[kind].arity == 1) {
    const std::uint32_t a = Emit(*static_cast<const ElOpFn1&>(node).child, depth);
    if (fixed(a)) {
      double& v = constants_.back().value;  // a is the last number
      v = ScalarOperation(kind, v, 0.0);
      return a;
    }
    Push(op, dst, a, a);
  } else {
    const auto& two = static_cast<const ElOpFn2&>(node);
    const std::uint32_t a = Emit(*two.left, depth);
    // The left value holds this depth while the right one is computed.
    const std::uint32_t b = Emit(*two.right, (a & kStackTag) ? depth + 1 : depth);
    if (fixed(a) && fixed(b)) {
      // Each side left exactly one number: a the one before last, b the last.
      const double right = constants_.back().value;
      constants_.pop_back();
      double& v = constants_.back().value;
      v = ScalarOperation(kind, v, right);
      return a;
    }
    Push(op, dst, a, b);
  }
  return dst;
}

void FlatProgram::Compile(const Element& root) {
  const Element* top = &root;
  if (top->kind == kOpHolder) top = static_cast<const ElOpFn1*>(top)->child.get();
  code_.clear();
  constants_.clear();
  stackRegions_ = 0;
  nodeCount_ = 0;
  std::uint32_t result = Emit(*top, 0);
  if (!(result & kStackTag)) {
    // A single leaf: copy it out like any other result.
    Push(kFlatCopy, kStackTag, result, result);
    stackRegions_ = 1;
    result = kStackTag;
  }
  // Layout: x, the constants, then the stack.
  const auto stackBase = static_cast<std::uint32_t>(1 + constants_.size());
  auto place = [&](std::uint32_t r) -> std::uint32_t {
    if (r & kStackTag) return stackBase + (r & kIndexMask);
    if (r & kConstTag) return 1 + (r & kIndexMask);
    return kXRegion;
  };
  for (FlatInstr& in : code_) {
    in.dst = place(in.dst);
    in.a = place(in.a);
    in.b = place(in.b);
  }
  result_ = place(result);
}

std::size_t FlatProgram::Evaluate(const double* xs, std::size_t n, double* out, bool stopAtNonFinite) {
  if (n == 0 || code_.empty()) return 0;
  const std::size_t width = std::min(kBlock, (n + 7) / 8 * 8);
  const std::size_t regions = 1 + constants_.size() + stackRegions_;
  if (buffer_.size() < regions * width) buffer_.resize(regions * width);
  double* buffer = buffer_.data();
  for (std::size_t c = 0; c < constants_.size(); ++c) {
    const ValueSource& s = constants_[c];
    std::fill_n(buffer + (1 + c) * width, width, s.variable ? s.variable->value : s.value);
  }
  const FlatKernel kernel = KernelFor(Isa());
  const double* result = buffer + result_ * width;
  for (std::size_t start = 0; start < n; start += width) {
    const std::size_t m = std::min(width, n - start);
    std::copy_n(xs + start, m, buffer);
    std::fill(buffer + m, buffer + width, 0.0);
    kernel(code_.data(), code_.size(), buffer, width);
    bool allFinite = true;
    for (std::size_t i = 0; i < m; ++i) {
      const double v = result[i];
      allFinite &= std::fabs(v) <= std::numeric_limits<double>::max();
      out[start + i] = v == v ? v : CanonicalNaN();
    }
    if (stopAtNonFinite && !allFinite) return start + m;
  }
  return n;
}
