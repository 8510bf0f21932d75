#pragma once
// A formula compiled into a flat program and evaluated over many points at a
// time. This is the evaluator of the synthesis, the revalidation and every
// other place that needs a formula's values at a list of x.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "expr/Element.h"
#include "expr/FlatKernels.h"

/// The instruction sets a flat program can run on.
enum class FlatIsa { Sse2, Avx2, Avx512 };

/// A tree compiled into postfix order, one instruction per operation node;
/// constants and the variables are operand regions rather than instructions,
/// and an operation on constants only is worked out once while compiling.
/// Evaluation runs the program over blocks of up to kBlock points, one kernel
/// dispatch per instruction and block, with the node classes' guards applied
/// element-wise. Every value is the same double, bit for bit, as the tree's
/// own Evaluate gives for the same x, on every instruction set.
///
/// A program keeps its storage between compilations: once it has seen a tree
/// of a given size, compiling and evaluating another one no larger allocates
/// nothing.
class FlatProgram {
 public:
  /// Points per block.
  static constexpr std::size_t kBlock = 64;

  /// Compiles the tree under `root` for `columns` input columns: variable i
  /// below `columns` takes the values of column i at the evaluated points;
  /// other variables keep the value their Variable has when Evaluate runs.
  /// With one column (x) the program is what it always was, instruction for
  /// instruction.
  void Compile(const Element& root, std::size_t columns = 1);

  /// Number of nodes of the compiled tree (its ElementCount).
  int NodeCount() const { return nodeCount_; }
  /// Nodes whose values the last CompileAndEvaluate took from an earlier
  /// evaluation instead of computing them (0 after Compile).
  int ReusedNodeCount() const { return reusedNodes_; }
  /// Input columns of the last compilation.
  std::size_t ColumnCount() const { return columns_; }

  /// Values of the last Compile's program at points 0 .. n of the columns
  /// (columns[c][i] is variable c at point i, one array per column the
  /// program was compiled for) into out[0 .. n) (a program made by
  /// CompileAndEvaluate holds values of those points only and must be
  /// compiled again first), a NaN as CanonicalNaN (like ElHolder::Evaluate).
  /// The columns are read in place, a block at a time. With
  /// `stopAtNonFinite`, stops after the first block that holds a non-finite
  /// value; returns the number of points evaluated (a multiple of kBlock, or n).
  std::size_t Evaluate(const double* const* columns, std::size_t n, double* out, bool stopAtNonFinite = false);
  /// Evaluate of a program compiled for the one column x.
  std::size_t Evaluate(const double* xs, std::size_t n, double* out, bool stopAtNonFinite = false) {
    return Evaluate(&xs, n, out, stopAtNonFinite);
  }
  /// Whether every value the last Evaluate or CompileAndEvaluate gave was
  /// finite (false after one that stopped at a non-finite value).
  bool AllFinite() const { return allFinite_; }

  /// Compile and Evaluate in one, reusing the values of subtrees that this
  /// program has evaluated before at exactly the same points (a search's
  /// successive trees share most of their subtrees). The values are those of
  /// Compile and Evaluate, bit for bit: a subtree is recognised by a 128-bit
  /// digest of its structure, constants and variables, a set of points by
  /// every column's values, and only whole evaluations are kept. Points
  /// beyond kChunkLimit are evaluated without reuse.
  std::size_t CompileAndEvaluate(const Element& root, const double* const* columns, std::size_t columnCount,
                                 std::size_t n, double* out, bool stopAtNonFinite);
  /// CompileAndEvaluate over the one column x.
  std::size_t CompileAndEvaluate(const Element& root, const double* xs, std::size_t n, double* out,
                                 bool stopAtNonFinite) {
    return CompileAndEvaluate(root, &xs, 1, n, out, stopAtNonFinite);
  }
  /// Most points for which CompileAndEvaluate keeps subtree values.
  static constexpr std::size_t kChunkLimit = 1024;
  /// Turns the reuse of CompileAndEvaluate on or off for the whole process
  /// (for tests and benchmarks; on by default).
  static void UseSubtreeReuse(bool on);

  /// The instruction set evaluation runs on: the best the processor has unless
  /// a test chose another with UseIsa.
  static FlatIsa Isa();
  /// Whether this processor runs `isa`.
  static bool Supported(FlatIsa isa);
  /// Chooses the instruction set (for tests and benchmarks); false when the
  /// processor lacks it. Affects every program of the process.
  static bool UseIsa(FlatIsa isa);

  /// The relative point scores of `n` finite values v against goal values y
  /// and a y range r > 0, into `scores` (which may be `v`): with d = |v - y|,
  /// 1 - d / r when d <= r, otherwise r / d - 1; bit for bit the scalar
  /// expression's values, computed a vector at a time.
  static void RelativeScores(const double* v, const double* y, std::size_t n, double r, double* scores);

 private:
  /// Empties the program for a new compilation of `root`; returns the node
  /// the program starts from.
  const Element* BeginCompile(const Element& root, std::size_t columns);
  struct ValueSource {
    double value;
    const Variable* variable;  ///< a variable without a column, or null
  };
  /// A subtree's digest and what the compilation needs to know of it before
  /// emitting it (for CompileAndEvaluate: known subtrees are looked up top-down).
  struct NodeDigest {
    std::uint64_t h1, h2;
    std::uint32_t size;  ///< nodes of the subtree
    bool pure;           ///< variables with columns only: the values follow from the points alone
    bool heavy;          ///< holds a function or a power (and is not folded into a number): worth keeping
    bool fixed;          ///< numbers only: folded into one number while compiling
  };
  /// A region filled from the subtree store (load) or copied into it (save).
  struct Extra {
    bool load;
    int entry;  ///< store entry, -1: none
    std::uint64_t h1, h2;
  };
  class SubtreeStore;

  /// Digests of the subtree in pre-order into digests_; returns the node's index.
  std::uint32_t DigestAny(const Element& node);
  /// Digest of an operation node.
  std::uint32_t Digest(const Element& node);
  std::uint32_t NewDigest();
  /// Emits the subtree (`index`: its pre-order index in digests_, when reusing).
  std::uint32_t EmitAny(const Element& node, std::uint32_t depth, std::uint32_t index);
  /// Emit of an operation node.
  std::uint32_t Emit(const Element& node, std::uint32_t depth, std::uint32_t index);
  void Push(std::uint32_t op, std::uint32_t dst, std::uint32_t a, std::uint32_t b);
  void AddExtra(bool load, int entry, std::uint64_t h1, std::uint64_t h2);
  void Lay(std::uint32_t result);
  std::size_t Run(const double* const* columns, std::size_t n, double* out, bool stopAtNonFinite);

  std::vector<FlatInstr> code_;
  std::vector<ValueSource> constants_;  ///< the regions after the columns
  std::vector<Extra> extras_;           ///< the regions after the constants
  std::vector<NodeDigest> digests_;  ///< the first digestCount_ are this compilation's
  std::uint32_t digestCount_ = 0;
  std::uint32_t digestCapacity_ = 0;  ///< digests_.size(), without the division
  std::vector<double> buffer_;          ///< kBlock doubles per region the program owns
  std::vector<double*> regionPointers_;  ///< where each region of the current block is
  bool allFinite_ = true;
  std::uint32_t stackRegions_ = 0;
  std::uint32_t columns_ = 1;
  std::uint32_t result_ = 0;
  int nodeCount_ = 0;
  int reusedNodes_ = 0;
  SubtreeStore* store_ = nullptr;  ///< while compiling for CompileAndEvaluate
  struct StoreDeleter {
    void operator()(SubtreeStore* s) const;
  };
  std::unique_ptr<SubtreeStore, StoreDeleter> ownStore_;
};
