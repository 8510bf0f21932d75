#include "expr/FlatProgram.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

#include "expr/MathFunctions.h"

namespace {

// Operand regions while compiling: the constants, the extra regions and the
// stack positions are numbered separately (the top two bits say which) and
// laid out once their counts are known.
constexpr std::uint32_t kConstTag = 0x40000000u;
constexpr std::uint32_t kStackTag = 0x80000000u;
constexpr std::uint32_t kExtraTag = 0xc0000000u;
constexpr std::uint32_t kTagMask = 0xc0000000u;
constexpr std::uint32_t kIndexMask = 0x3fffffffu;
// The input columns are regions 0 .. columns - 1, untagged.

bool IsStack(std::uint32_t r) { return (r & kTagMask) == kStackTag; }
bool IsConst(std::uint32_t r) { return (r & kTagMask) == kConstTag; }

std::atomic<bool> subtreeReuse{true};

// Digests of subtrees: two independent 64-bit mixes.
std::uint64_t Mix(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ull;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebull;
  x ^= x >> 31;
  return x;
}

// The operations whose values are worth keeping: the powers and the functions
// other than the square root.
bool Heavy(int op) { return op == kOpPow || (op >= kOpSin && op != kOpSqrt); }

const FlatKernelSet& KernelsFor(FlatIsa isa) {
  static const FlatKernelSet sse2{flatkernels::RunSse2, flatkernels::FinishSse2, flatkernels::RelativeScoresSse2};
  static const FlatKernelSet avx2{flatkernels::RunAvx2, flatkernels::FinishAvx2, flatkernels::RelativeScoresAvx2};
  static const FlatKernelSet avx512{flatkernels::RunAvx512, flatkernels::FinishAvx512,
                                    flatkernels::RelativeScoresAvx512};
  switch (isa) {
    case FlatIsa::Avx512: return avx512;
    case FlatIsa::Avx2: return avx2;
    default: return sse2;
  }
}

// Points of a block that starts `rest` points before the end: a whole block,
// or the rest rounded up to the 8 lanes of the widest vectors.
std::size_t BlockWidth(std::size_t rest) { return std::min(FlatProgram::kBlock, (rest + 7) / 8 * 8); }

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

void FlatProgram::RelativeScores(const double* v, const double* y, std::size_t n, double r, double* scores) {
  KernelsFor(Isa()).relativeScores(v, y, n, r, scores);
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

// Values of recently evaluated subtrees at one or two sets of points, in a
// two-way set-associative table of entries, each holding a subtree's values at
// every point of its set.
class FlatProgram::SubtreeStore {
 public:
  struct Entry {
    std::uint64_t h1 = 0, h2 = 0;
    std::uint32_t lastUse = 0;
    std::uint32_t pinned = 0;  ///< the compilation that loads or fills it
    bool valid = false;
  };
  struct PointSet {
    std::vector<double> xs;  ///< the points' columns, one after another
    std::size_t columns = 0;
    std::size_t stride = 0;  ///< doubles per entry: the points rounded up to a multiple of 8, as blocks are
    std::uint32_t lastUse = 0;
    std::vector<Entry> entries;
    std::vector<double> values;  ///< entries.size() * stride
  };

  /// The set for these points, made (replacing the one least recently used)
  /// when neither holds them; null when the points are too many to keep.
  PointSet* Select(const double* const* columns, std::size_t columnCount, std::size_t n) {
    const std::size_t stride = (n + 7) / 8 * 8;
    std::size_t entries = 1024;
    while (entries > 16 && entries * stride > kStoreDoubles) entries /= 2;
    if (entries * stride > kStoreDoubles) return nullptr;
    ++clock_;
    // Points compare by their bits, every column: 0 and -0, or two NaNs, are
    // different inputs.
    auto same = [&](const PointSet& set) {
      if (set.columns != columnCount || set.xs.size() != n * columnCount) return false;
      for (std::size_t c = 0; c < columnCount; ++c)
        if (std::memcmp(columns[c], set.xs.data() + c * n, n * sizeof(double)) != 0) return false;
      return true;
    };
    for (PointSet& set : sets_)
      if (same(set)) {
        set.lastUse = clock_;
        return &set;
      }
    PointSet& set = sets_[0].lastUse <= sets_[1].lastUse ? sets_[0] : sets_[1];
    set.columns = columnCount;
    set.xs.resize(n * columnCount);
    for (std::size_t c = 0; c < columnCount; ++c) std::copy_n(columns[c], n, set.xs.data() + c * n);
    set.stride = stride;
    set.lastUse = clock_;
    set.entries.assign(entries, Entry());
    set.values.resize(entries * stride);
    return &set;
  }

  void BeginCompile() { ++compilation_; }

  /// The valid entry holding this digest, pinned for this compilation; or -1.
  int Find(PointSet& set, std::uint64_t h1, std::uint64_t h2) {
    const std::size_t first = (h1 & (set.entries.size() / 2 - 1)) * 2;
    for (std::size_t i = first; i < first + 2; ++i) {
      Entry& e = set.entries[i];
      if (e.valid && e.h1 == h1 && e.h2 == h2) {
        e.lastUse = clock_;
        e.pinned = compilation_;
        return static_cast<int>(i);
      }
    }
    return -1;
  }

  /// An entry to fill with this digest's values: of the two that may hold it,
  /// one not used by this compilation, empty or used longest ago; or -1.
  int Claim(PointSet& set, std::uint64_t h1, std::uint64_t h2) {
    const std::size_t first = (h1 & (set.entries.size() / 2 - 1)) * 2;
    int best = -1;
    for (std::size_t i = first; i < first + 2; ++i) {
      const Entry& e = set.entries[i];
      if (e.pinned == compilation_) continue;
      if (best < 0 || !e.valid || (set.entries[best].valid && e.lastUse < set.entries[best].lastUse))
        best = static_cast<int>(i);
    }
    if (best >= 0) {
      Entry& e = set.entries[best];
      e.h1 = h1;
      e.h2 = h2;
      e.valid = false;
      e.pinned = compilation_;
      e.lastUse = clock_;
    }
    return best;
  }

  PointSet* current = nullptr;

 private:
  static constexpr std::size_t kStoreDoubles = 128 * 1024;
  PointSet sets_[2];
  std::uint32_t clock_ = 0;
  std::uint32_t compilation_ = 0;
};

void FlatProgram::StoreDeleter::operator()(SubtreeStore* s) const { delete s; }

void FlatProgram::UseSubtreeReuse(bool on) { subtreeReuse.store(on, std::memory_order_relaxed); }

void FlatProgram::AddExtra(bool load, int entry, std::uint64_t h1, std::uint64_t h2) {
  Extra& e = extras_.emplace_back();  // in place, like Push
  e.load = load;
  e.entry = entry;
  e.h1 = h1;
  e.h2 = h2;
}

inline std::uint32_t FlatProgram::NewDigest() {
  const std::uint32_t index = digestCount_++;
  if (index >= digestCapacity_) {
    digests_.resize(std::max<std::size_t>(64, 2 * digests_.size()));
    digestCapacity_ = static_cast<std::uint32_t>(digests_.size());
  }
  return index;
}

// Leaves are digested in their parent's call: they are half of every tree.
inline std::uint32_t FlatProgram::DigestAny(const Element& node) {
  if (node.kind >= 0) return Digest(node);
  const std::uint32_t index = NewDigest();
  NodeDigest& d = digests_[index];
  d.size = 1;
  d.heavy = false;
  if (node.kind == Element::kKindConst) {
    const double value = static_cast<const ElConst&>(node).value;
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    // Two different one-to-one maps of the bits; the operations above mix them.
    d.h1 = bits * 0x9e3779b97f4a7c15ull + 0x5bd1e9955bd1e995ull;
    d.h2 = ((bits << 29) | (bits >> 35)) * 0xd6e8feb86659fd93ull ^ 0x2545f4914f6cdd1dull;
    d.pure = d.fixed = true;
  } else {
    const unsigned variable = static_cast<const ElVar&>(node).index;
    // A variable with a column is pure; one without is a number that may
    // change between evaluations, never kept.
    const bool column = variable < columns_;
    if (variable == 0) {
      d.h1 = 0x8a5cd789635d2dffull;
      d.h2 = 0x853c49e6748fea9bull;
    } else {
      d.h1 = column ? Mix(0x8a5cd789635d2dffull + variable) : 0;
      d.h2 = column ? Mix(0x853c49e6748fea9bull ^ (static_cast<std::uint64_t>(variable) << 32)) : 0;
    }
    d.pure = column;
    d.fixed = false;
  }
  return index;
}

std::uint32_t FlatProgram::Digest(const Element& node) {
  const std::uint32_t index = NewDigest();
  const int kind = node.kind;
  const auto op = static_cast<std::uint64_t>(kind);
  std::uint64_t h1, h2, bh1, bh2;
  std::uint32_t size = 1;
  bool pure, fixed, heavy;
  if (OperationTable[kind].arity == 1) {
    const NodeDigest& a = digests_[DigestAny(*static_cast<const ElOpFn1&>(node).child)];
    h1 = a.h1;
    h2 = a.h2;
    bh1 = 0x6a09e667f3bcc908ull;
    bh2 = 0xbb67ae8584caa73bull;
    size += a.size;
    pure = a.pure;
    fixed = a.fixed;
    heavy = a.heavy;
  } else {
    const auto& two = static_cast<const ElOpFn2&>(node);
    const std::uint32_t left = DigestAny(*two.left);
    const std::uint32_t right = DigestAny(*two.right);
    const NodeDigest& a = digests_[left];
    const NodeDigest& b = digests_[right];
    h1 = a.h1;
    h2 = a.h2;
    bh1 = b.h1;
    bh2 = b.h2;
    size += a.size + b.size;
    pure = a.pure && b.pure;
    fixed = a.fixed && b.fixed;
    heavy = a.heavy || b.heavy;
  }
  NodeDigest& d = digests_[index];
  // One mix per half: the operands enter asymmetrically (a / b and b / a
  // differ), the operation in both halves.
  d.h1 = Mix((h1 ^ (op * 0x9e3779b97f4a7c15ull)) * 0xc2b2ae3d27d4eb4full + ((bh1 << 31) | (bh1 >> 33)));
  d.h2 = Mix((((h2 << 17) | (h2 >> 47)) ^ (bh2 * 0xff51afd7ed558ccdull)) + (op + 1) * 0x165667b19e3779f9ull);
  d.size = size;
  d.pure = pure;
  d.fixed = fixed;
  // A subtree of numbers only becomes one number: nothing to keep.
  d.heavy = !fixed && (heavy || Heavy(kind));
  return index;
}

// Leaves become operand regions in their parent's call.
inline std::uint32_t FlatProgram::EmitAny(const Element& node, std::uint32_t depth, std::uint32_t index) {
  const int kind = node.kind;
  if (kind >= 0) return Emit(node, depth, index);
  ++nodeCount_;
  if (kind == Element::kKindConst) {
    ValueSource& c = constants_.emplace_back();
    c.value = static_cast<const ElConst&>(node).value;
    c.variable = nullptr;
    return kConstTag | static_cast<std::uint32_t>(constants_.size() - 1);
  }
  const auto& var = static_cast<const ElVar&>(node);
  if (var.index < columns_) return var.index;
  ValueSource& c = constants_.emplace_back();
  c.value = 0.0;
  c.variable = &(*var.variables)[var.index];
  return kConstTag | static_cast<std::uint32_t>(constants_.size() - 1);
}

std::uint32_t FlatProgram::Emit(const Element& node, std::uint32_t depth, std::uint32_t index) {
  const int kind = node.kind;
  // A subtree whose values are known is looked up before anything below it:
  // its instructions and numbers are not needed at all.
  bool keep = false;
  if (store_) {
    const NodeDigest& d = digests_[index];
    if (d.pure && d.heavy) {
      const int entry = store_->Find(*store_->current, d.h1, d.h2);
      if (entry >= 0) {
        nodeCount_ += static_cast<int>(d.size);
        reusedNodes_ += static_cast<int>(d.size);
        AddExtra(true, entry, d.h1, d.h2);
        return kExtraTag | static_cast<std::uint32_t>(extras_.size() - 1);
      }
      keep = true;  // computed into a region of its own, kept after the evaluation
    }
  }
  ++nodeCount_;
  std::uint32_t dst = kStackTag | depth;
  stackRegions_ = std::max(stackRegions_, depth + 1);
  const auto op = static_cast<std::uint32_t>(kind);
  // An operation on numbers only is worked out here, once, with the scalar
  // functions (whose values every lane would have had), and becomes a number.
  auto fixed = [&](std::uint32_t r) { return IsConst(r) && !constants_[r & kIndexMask].variable; };
  const bool unary = OperationTable[kind].arity == 1;
  std::uint32_t a, b;
  if (unary) {
    a = b = EmitAny(*static_cast<const ElOpFn1&>(node).child, depth, index + 1);
  } else {
    const auto& two = static_cast<const ElOpFn2&>(node);
    a = EmitAny(*two.left, depth, index + 1);
    const std::uint32_t right = store_ ? index + 1 + digests_[index + 1].size : 0;
    // The left value holds this depth while the right one is computed.
    b = EmitAny(*two.right, IsStack(a) ? depth + 1 : depth, right);
  }
  if (unary ? fixed(a) : fixed(a) && fixed(b)) {
    // Each side left exactly one number: a the one before last, b the last.
    double right = 0.0;
    if (!unary) {
      right = constants_.back().value;
      constants_.pop_back();
    }
    double& v = constants_.back().value;
    v = ScalarOperation(kind, v, right);
    return a;
  }
  if (keep) {
    const NodeDigest& d = digests_[index];
    AddExtra(false, -1, d.h1, d.h2);
    dst = kExtraTag | static_cast<std::uint32_t>(extras_.size() - 1);
  }
  Push(op, dst, a, b);
  return dst;
}

void FlatProgram::Lay(std::uint32_t result) {
  const bool computed =
      IsStack(result) || ((result & kTagMask) == kExtraTag && !extras_[result & kIndexMask].load);
  if (!computed) {
    // A single leaf, or a whole tree whose values are known: copy it out.
    Push(kFlatCopy, kStackTag, result, result);
    stackRegions_ = std::max<std::uint32_t>(stackRegions_, 1);
    result = kStackTag;
  }
  // Layout: the columns, the constants, the extra regions, then the stack.
  const auto extraBase = static_cast<std::uint32_t>(columns_ + constants_.size());
  const auto stackBase = static_cast<std::uint32_t>(extraBase + extras_.size());
  // The base of each tag (columns, constants, stack, extra regions), without a branch.
  const std::uint32_t base[4] = {0, columns_, stackBase, extraBase};
  static_assert(kConstTag >> 30 == 1 && kStackTag >> 30 == 2 && kExtraTag >> 30 == 3, "tags index the bases");
  auto place = [&](std::uint32_t r) -> std::uint32_t { return base[r >> 30] + (r & kIndexMask); };
  for (FlatInstr& in : code_) {
    in.dst = place(in.dst);
    in.a = place(in.a);
    in.b = place(in.b);
  }
  result_ = place(result);
}

const Element* FlatProgram::BeginCompile(const Element& root, std::size_t columns) {
  columns_ = static_cast<std::uint32_t>(std::max<std::size_t>(columns, 1));
  code_.clear();
  constants_.clear();
  extras_.clear();
  stackRegions_ = 0;
  nodeCount_ = 0;
  reusedNodes_ = 0;
  store_ = nullptr;
  // The holder adds nothing to the value: the program starts below it.
  return root.kind == kOpHolder ? static_cast<const ElOpFn1&>(root).child.get() : &root;
}

void FlatProgram::Compile(const Element& root, std::size_t columns) {
  const Element* top = BeginCompile(root, columns);
  Lay(EmitAny(*top, 0, 0));
}

std::size_t FlatProgram::Evaluate(const double* const* columns, std::size_t n, double* out, bool stopAtNonFinite) {
  return Run(columns, n, out, stopAtNonFinite);
}

std::size_t FlatProgram::CompileAndEvaluate(const Element& root, const double* const* columns,
                                            std::size_t columnCount, std::size_t n, double* out,
                                            bool stopAtNonFinite) {
  columnCount = std::max<std::size_t>(columnCount, 1);
  SubtreeStore::PointSet* set = nullptr;
  if (n > 0 && n <= kChunkLimit && subtreeReuse.load(std::memory_order_relaxed)) {
    if (!ownStore_) ownStore_.reset(new SubtreeStore);
    set = ownStore_->Select(columns, columnCount, n);
  }
  if (!set) {
    Compile(root, columnCount);
    return Evaluate(columns, n, out, stopAtNonFinite);
  }
  const Element* top = BeginCompile(root, columnCount);
  store_ = ownStore_.get();
  store_->current = set;
  store_->BeginCompile();
  digestCount_ = 0;
  DigestAny(*top);
  const std::uint32_t result = EmitAny(*top, 0, 0);
  // Entries for the values to keep, chosen now that the loads are known.
  for (Extra& e : extras_)
    if (!e.load) e.entry = store_->Claim(*set, e.h1, e.h2);
  Lay(result);
  const std::size_t evaluated = Run(columns, n, out, stopAtNonFinite);
  if (evaluated == n)
    for (const Extra& e : extras_)
      if (!e.load && e.entry >= 0) set->entries[static_cast<std::size_t>(e.entry)].valid = true;
  store_ = nullptr;
  return evaluated;
}

std::size_t FlatProgram::Run(const double* const* columns, std::size_t n, double* out, bool stopAtNonFinite) {
  allFinite_ = true;
  if (n == 0 || code_.empty()) return 0;
  // Every region has kBlock doubles of the program's own; a column's region
  // holds the column when a block needs padding, and a kept subtree's region
  // is its store entry, so that the columns and known values are read, and
  // kept values written, in place.
  const std::size_t inputs = columns_;
  const std::size_t constants = constants_.size(), extras = extras_.size();
  const std::size_t regions = inputs + constants + extras + stackRegions_;
  if (buffer_.size() < regions * kBlock) buffer_.resize(regions * kBlock);
  if (regionPointers_.size() < regions) regionPointers_.resize(regions);
  double* buffer = buffer_.data();
  double** pointers = regionPointers_.data();
  for (std::size_t r = 0; r < regions; ++r) pointers[r] = buffer + r * kBlock;
  // No block is wider than the first.
  const std::size_t widest = BlockWidth(n);
  for (std::size_t c = 0; c < constants; ++c) {
    const ValueSource& s = constants_[c];
    std::fill_n(pointers[inputs + c], widest, s.variable ? s.variable->value : s.value);
  }
  SubtreeStore::PointSet* set = ownStore_ ? ownStore_->current : nullptr;
  const bool stored = extras > 0 && set;
  const FlatKernelSet& kernels = KernelsFor(Isa());
  for (std::size_t start = 0, width; start < n; start += width) {
    width = BlockWidth(n - start);
    const std::size_t m = std::min(width, n - start);
    if (m == width) {
      // The program never writes a column's region.
      for (std::size_t c = 0; c < inputs; ++c) pointers[c] = const_cast<double*>(columns[c] + start);
    } else {
      for (std::size_t c = 0; c < inputs; ++c) {
        double* own = buffer + c * kBlock;
        pointers[c] = own;
        std::copy_n(columns[c] + start, m, own);
        std::fill(own + m, own + width, 0.0);
      }
    }
    if (stored)
      for (std::size_t i = 0; i < extras; ++i)
        if (extras_[i].entry >= 0)
          pointers[inputs + constants + i] =
              set->values.data() + static_cast<std::size_t>(extras_[i].entry) * set->stride + start;
    kernels.run(code_.data(), code_.size(), pointers, width);
    if (!kernels.finish(pointers[result_], m, out + start)) {
      allFinite_ = false;
      if (stopAtNonFinite) return start + m;
    }
  }
  return n;
}
