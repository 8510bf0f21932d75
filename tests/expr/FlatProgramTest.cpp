#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "engine/Variant.h"
#include "expr/FlatProgram.h"
#include "support/TreeBuilders.h"

using namespace tb;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

#if defined(__SANITIZE_THREAD__)
constexpr int kTrees = 5000;  // the thread sanitizer slows every load and store
#else
constexpr int kTrees = 100000;
#endif

// Values that trigger the guards and the edge cases of the functions.
const double kSpecial[] = {0.0,     -0.0,    kInf,   -kInf,     kNaN,    -kNaN,   1.0,    -1.0,   0.5,
                           2.0,     3.0,     -8.0,   1.0 / 3,   1e308,   -1e308,  1e-308, 5e-324, -5e-324,
                           709.8,   -745.2,  1e22,   1.5707963267948966, 3.141592653589793, 1e-8, 1.0000001,
                           -0.9999999, 100.0, 2.5};

std::uint64_t Bits(double v) {
  std::uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

class RandomTrees {
 public:
  RandomTrees(const VariableTable& t, std::uint64_t seed) : table_(t), rng_(seed) {}

  Node Make(int depth) {
    const unsigned r = Draw(100);
    if (depth <= 0 || r < 30) return Leaf();
    const int code = static_cast<int>(Draw(kNodeOperationCount));
    if (OperationTable[code].arity == 1) return Op1(code, Make(depth - 1));
    Node left = Make(depth - 1);
    return Op2(code, std::move(left), Make(depth - 1));
  }

  double Point() {
    const unsigned r = Draw(4);
    if (r == 0) return kSpecial[Draw(sizeof kSpecial / sizeof kSpecial[0])];
    return std::uniform_real_distribution<double>(-4, 4)(rng_);
  }

  unsigned Draw(unsigned n) { return static_cast<unsigned>(rng_() % n); }

 private:
  Node Leaf() {
    const unsigned r = Draw(10);
    if (r < 4) {
      if (table_.size() == 1) return X(table_);
      return std::make_unique<ElVar>(&table_, Draw(static_cast<unsigned>(table_.size())));
    }
    if (r < 7) return C(kSpecial[Draw(sizeof kSpecial / sizeof kSpecial[0])]);
    return C(std::uniform_real_distribution<double>(-10, 10)(rng_));
  }

  const VariableTable& table_;
  std::mt19937_64 rng_;
};

std::vector<FlatIsa> SupportedIsas() {
  std::vector<FlatIsa> isas;
  for (FlatIsa isa : {FlatIsa::Sse2, FlatIsa::Avx2, FlatIsa::Avx512})
    if (FlatProgram::Supported(isa)) isas.push_back(isa);
  return isas;
}

// Restores the instruction set chosen at start-up.
struct IsaScope {
  FlatIsa saved = FlatProgram::Isa();
  ~IsaScope() { FlatProgram::UseIsa(saved); }
};

}  // namespace

// Random trees over all sixteen operations, special constants and points: the
// block evaluator gives the tree walk's double bit for bit, non-finite values
// included, on every instruction set the processor has and for point counts
// that fill blocks partly, exactly and more than once.
TEST(FlatProgram, MatchesTheTreeWalkBitForBit) {
  IsaScope scope;
  VariableTable t("x");
  RandomTrees random(t, 12345);
  const std::size_t counts[] = {1, 3, 8, 20, FlatProgram::kBlock, FlatProgram::kBlock + 5};
  const std::vector<FlatIsa> isas = SupportedIsas();
  FlatProgram program;
  std::vector<double> xs, out;
  int mismatches = 0, nonFinite = 0;
  for (int n = 0; n < kTrees && mismatches < 5; ++n) {
    ElHolder tree = Hold(random.Make(1 + random.Draw(6)), t);
    const std::size_t count = counts[random.Draw(sizeof counts / sizeof counts[0])];
    xs.resize(count);
    for (double& x : xs) x = random.Point();
    program.Compile(tree);
    ASSERT_EQ(program.NodeCount(), tree.ElementCount());
    const FlatIsa isa = isas[random.Draw(static_cast<unsigned>(isas.size()))];
    FlatProgram::UseIsa(isa);
    out.assign(count, 0.0);
    ASSERT_EQ(program.Evaluate(xs.data(), count, out.data()), count);
    for (std::size_t i = 0; i < count; ++i) {
      t[0].value = xs[i];
      const double expected = tree.Evaluate();
      if (!std::isfinite(expected)) ++nonFinite;
      if (Bits(out[i]) != Bits(expected)) {
        ++mismatches;
        ADD_FAILURE() << tree.Text() << " at x = " << xs[i] << " on instruction set " << static_cast<int>(isa)
                      << ": " << out[i] << " instead of " << expected;
        break;
      }
    }
  }
  EXPECT_GT(nonFinite, kTrees / 10);  // the guards and the non-finite paths were exercised
}

// The guards of the node classes, element-wise, on every instruction set.
TEST(FlatProgram, GuardsGiveTheFixedInfinities) {
  IsaScope scope;
  VariableTable t("x");
  const double xs[] = {-kInf, kInf, kNaN, 0.0, -1.0, 1000.0, -8.0, 2.0};
  struct Case {
    const char* name;
    Node (*make)(const VariableTable&);
    double expected[8];
  };
  const Case cases[] = {
      {"exp(x)", [](const VariableTable& v) { return Op1(kOpExp, X(v)); },
       {kInf, kInf, kInf, 1.0, std::exp(-1.0), kInf, std::exp(-8.0), std::exp(2.0)}},
      {"atan(x)", [](const VariableTable& v) { return Op1(kOpATan, X(v)); },
       {-kInf, -kInf, -kInf, 0.0, std::atan(-1.0), std::atan(1000.0), std::atan(-8.0), std::atan(2.0)}},
      {"x^2", [](const VariableTable& v) { return Pow(X(v), C(2)); },
       {-kInf, -kInf, -kInf, 0.0, 1.0, 1e6, 64.0, 4.0}},
      {"2^x", [](const VariableTable& v) { return Pow(C(2), X(v)); },
       {-kInf, -kInf, -kInf, 1.0, 0.5, std::pow(2.0, 1000.0), 1.0 / 256, 4.0}},
      {"ln(x)", [](const VariableTable& v) { return Op1(kOpLn, X(v)); },
       {kNaN, kInf, kNaN, -kInf, kNaN, std::log(1000.0), kNaN, std::log(2.0)}},
      {"1/x", [](const VariableTable& v) { return Div(C(1), X(v)); },
       {-0.0, 0.0, kNaN, kInf, -1.0, 0.001, -0.125, 0.5}},
  };
  FlatProgram program;
  for (FlatIsa isa : SupportedIsas()) {
    FlatProgram::UseIsa(isa);
    for (const Case& c : cases) {
      ElHolder tree = Hold(c.make(t), t);
      program.Compile(tree);
      double out[8];
      program.Evaluate(xs, 8, out);
      for (int i = 0; i < 8; ++i) {
        if (std::isnan(c.expected[i]))
          EXPECT_TRUE(std::isnan(out[i])) << c.name << " at " << xs[i];
        else if (std::isinf(c.expected[i]))
          EXPECT_EQ(out[i], c.expected[i]) << c.name << " at " << xs[i];
        else
          EXPECT_NEAR(out[i], c.expected[i], std::fabs(c.expected[i]) * 1e-15) << c.name << " at " << xs[i];
      }
    }
  }
}

// Stopping at a non-finite value ends after the block that holds it; a leaf
// formula and a second variable (read from its record) evaluate too.
TEST(FlatProgram, StopsAfterTheBlockWithANonFiniteValue) {
  VariableTable t("x");
  FlatProgram program;
  ElHolder tree = Hold(Div(C(1), X(t)), t);
  program.Compile(tree);
  std::vector<double> xs(3 * FlatProgram::kBlock, 1.0), out(xs.size());
  xs[FlatProgram::kBlock + 2] = 0.0;
  EXPECT_EQ(program.Evaluate(xs.data(), xs.size(), out.data(), true), 2 * FlatProgram::kBlock);
  EXPECT_FALSE(program.AllFinite());
  EXPECT_EQ(program.Evaluate(xs.data(), xs.size(), out.data(), false), xs.size());
  EXPECT_FALSE(program.AllFinite());
  EXPECT_TRUE(std::isinf(out[FlatProgram::kBlock + 2]));
  // A non-finite value in the short last block, past its last whole vector.
  xs[FlatProgram::kBlock + 2] = 1.0;
  EXPECT_EQ(program.Evaluate(xs.data(), FlatProgram::kBlock + 5, out.data(), true), FlatProgram::kBlock + 5);
  EXPECT_TRUE(program.AllFinite());
  xs[FlatProgram::kBlock + 4] = 0.0;
  EXPECT_EQ(program.Evaluate(xs.data(), FlatProgram::kBlock + 5, out.data(), true), FlatProgram::kBlock + 5);
  EXPECT_FALSE(program.AllFinite());

  ElHolder leaf = Hold(C(-0.0), t);
  program.Compile(leaf);
  EXPECT_EQ(program.NodeCount(), 1);
  program.Evaluate(xs.data(), 5, out.data());
  EXPECT_TRUE(std::signbit(out[4]) && out[4] == 0);

  t.Add("y");
  ElHolder two = Hold(Plus(X(t), std::make_unique<ElVar>(&t, 1u)), t);
  program.Compile(two);
  t[1].value = 9.0;  // read when evaluating, not when compiling
  program.Evaluate(xs.data(), 2, out.data());
  EXPECT_EQ(out[0], 10.0);
}

// The vectorised relative point scores equal the scalar expression bit for
// bit on every instruction set: near and far points, exactly the range away,
// exact hits, and counts that end inside a vector.
TEST(FlatProgram, RelativeScoresMatchTheScalarExpression) {
  IsaScope scope;
  std::mt19937_64 rng(77);
  std::uniform_real_distribution<double> spread(-5, 5);
  for (FlatIsa isa : SupportedIsas()) {
    FlatProgram::UseIsa(isa);
    for (std::size_t n : {1u, 7u, 8u, 13u, 100u}) {
      const double r = 1.75;
      std::vector<double> v(n), y(n), scores(n);
      for (std::size_t i = 0; i < n; ++i) {
        y[i] = spread(rng);
        switch (i % 4) {
          case 0: v[i] = y[i]; break;      // exact
          case 1: v[i] = y[i] + r; break;  // about the range away
          default: v[i] = spread(rng) * (i % 4 == 2 ? 0.1 : 10); break;
        }
      }
      FlatProgram::RelativeScores(v.data(), y.data(), n, r, scores.data());
      for (std::size_t i = 0; i < n; ++i) {
        const double d = std::fabs(v[i] - y[i]);
        const double expected = d <= r ? 1.0 - d / r : r / d - 1.0;
        ASSERT_EQ(Bits(scores[i]), Bits(expected)) << "point " << i << " of " << n << " on instruction set "
                                                   << static_cast<int>(isa);
      }
      // In place, as the fitness computes them.
      FlatProgram::RelativeScores(v.data(), y.data(), n, r, v.data());
      for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(Bits(v[i]), Bits(scores[i]));
    }
  }
}

// The trigonometric functions reduce a vector's arguments all in one way; a
// block that mixes small arguments with large ones (past the short reduction,
// past the long one, infinite) still gives each point the scalar value.
TEST(FlatProgram, TrigonometryOfMixedBlocksMatchesTheScalarValues) {
  IsaScope scope;
  VariableTable t("x");
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> small(-20, 20);
  const double large[] = {1e6, -3e14, 1e300, kInf, -kInf, kNaN};
  FlatProgram program;
  std::vector<double> xs(FlatProgram::kBlock), out(xs.size());
  for (FlatIsa isa : SupportedIsas()) {
    FlatProgram::UseIsa(isa);
    for (int code : {kOpSin, kOpCos, kOpTan}) {
      ElHolder tree = Hold(Op1(code, X(t)), t);
      program.Compile(tree);
      std::uniform_real_distribution<double> beyond(15, 1e7);
      for (int round = 0; round < 300; ++round) {
        // Mostly small with a few large lanes, or every lane large.
        if (round % 3 == 2)
          for (double& x : xs) x = rng() % 2 ? beyond(rng) : -beyond(rng);
        else
          for (double& x : xs) x = rng() % 8 == 0 ? large[rng() % 6] : small(rng);
        program.Evaluate(xs.data(), xs.size(), out.data());
        for (std::size_t i = 0; i < xs.size(); ++i) {
          t[0].value = xs[i];
          ASSERT_EQ(Bits(out[i]), Bits(tree.Evaluate()))
              << tree.Text() << " at " << xs[i] << " on instruction set " << static_cast<int>(isa);
        }
      }
    }
  }
}

// A program that reuses the values of subtrees it evaluated before (at the
// same points) gives what the tree walk gives, bit for bit, along a long
// chain of mutated trees like a search's, over point sets that take turns,
// one of them new now and then, and evaluations that stop early.
TEST(FlatProgram, ReusedSubtreeValuesMatchTheTreeWalk) {
  VariableTable t("x");
  t[0].min = -3;
  t[0].max = 3;
  Variant v;
  v.SetVariables(&t);
  v.constRange = 4;
  ThRTable::SeedWith(2024);
  ThRTable::RestartAll();
  v.randWord = ThRTable::WordFunction(0);
  v.randUniform = ThRTable::UniformFunction(0);
  std::mt19937_64 rng(3);
  std::vector<std::vector<double>> sets;
  for (std::size_t n : {20u, 100u, 7u}) {
    std::vector<double> xs(n);
    for (std::size_t i = 0; i < n; ++i) xs[i] = -3.0 + 6.0 * static_cast<double>(i) / static_cast<double>(n);
    sets.push_back(xs);
  }
  FlatProgram program;
  std::vector<double> out(200);
  // An evaluation that stops in the first block keeps nothing of the second:
  // ln(sin(x)) is NaN early, sin(x)+1 then needs sin(x) at every point.
  {
    const std::vector<double>& xs = sets[1];
    ElHolder stops = Hold(Op1(kOpLn, Sin(X(t))), t);
    ElHolder full = Hold(Plus(Sin(X(t)), C(1)), t);
    ASSERT_LT(program.CompileAndEvaluate(stops, xs.data(), xs.size(), out.data(), true), xs.size());
    ASSERT_EQ(program.CompileAndEvaluate(full, xs.data(), xs.size(), out.data(), true), xs.size());
    for (std::size_t i = 0; i < xs.size(); ++i) {
      t[0].value = xs[i];
      ASSERT_EQ(Bits(out[i]), Bits(full.Evaluate())) << "sin(x)+1 at " << xs[i];
    }
    EXPECT_EQ(program.ReusedNodeCount(), 0);
    // Nested known subtrees count once: sin(x) and sin(sin(x)) are both known.
    ElHolder twice = Hold(Sin(Sin(X(t))), t);
    ElHolder more = Hold(Plus(Sin(Sin(X(t))), C(1)), t);
    program.CompileAndEvaluate(twice, xs.data(), xs.size(), out.data(), true);
    program.CompileAndEvaluate(more, xs.data(), xs.size(), out.data(), true);
    EXPECT_EQ(program.NodeCount(), 5);
    EXPECT_EQ(program.ReusedNodeCount(), 3);
  }
  int mismatches = 0;
  const int trees = kTrees / 5;
  for (int k = 0; k < trees && mismatches < 3; ++k) {
    if (k % 40 == 0 || v.ElementCount() > 60)
      v.Regenerate();
    else
      v.Mutate();
    std::vector<double>& xs = sets[k % 3 == 0 ? 1 : k % 11 == 0 ? 2 : 0];
    if (k % 500 == 0) {  // now and then points never seen before
      xs = sets[2];
      for (double& x : xs) x = std::uniform_real_distribution<double>(-3, 3)(rng);
    }
    // Stopping early leaves later blocks unevaluated: the 100 points fill two.
    const bool stop = k % 2 == 0 || xs.size() > FlatProgram::kBlock;
    const std::size_t evaluated = program.CompileAndEvaluate(v, xs.data(), xs.size(), out.data(), stop);
    ASSERT_EQ(program.NodeCount(), v.ElementCount());
    ASSERT_LE(program.ReusedNodeCount(), program.NodeCount());
    for (std::size_t i = 0; i < evaluated; ++i) {
      t[0].value = xs[i];
      const double expected = v.Evaluate();
      if (Bits(out[i]) != Bits(expected)) {
        ++mismatches;
        ADD_FAILURE() << "tree " << k << ": " << v.Text() << " at x = " << xs[i] << ": " << out[i]
                      << " instead of " << expected;
        break;
      }
    }
  }
}

// The program keeps subtree values for the two point sets it used last:
// evaluations that take turns between two sets reuse at both, and a third set
// takes the place of the one used longest ago, whose use refreshed it or not.
TEST(FlatProgram, KeepsSubtreeValuesOfTheTwoPointSetsUsedLast) {
  VariableTable t("x");
  std::vector<double> a(20), b(20), c(20);
  for (std::size_t i = 0; i < a.size(); ++i) {
    a[i] = 0.1 * static_cast<double>(i);
    b[i] = -0.1 * static_cast<double>(i) - 0.05;
    c[i] = 0.3 * static_cast<double>(i) + 0.01;
  }
  FlatProgram program;
  std::vector<double> out(a.size());
  double k = 0;
  // sin(x) + k for a new k each time: only sin(x), two nodes, can be known.
  auto reused = [&](const std::vector<double>& xs) {
    ElHolder tree = Hold(Plus(Sin(X(t)), C(++k)), t);
    program.CompileAndEvaluate(tree, xs.data(), xs.size(), out.data(), false);
    for (std::size_t i = 0; i < xs.size(); ++i) {
      t[0].value = xs[i];
      EXPECT_EQ(Bits(out[i]), Bits(tree.Evaluate())) << "sin(x)+" << k << " at " << xs[i];
    }
    return program.ReusedNodeCount();
  };
  const struct {
    const std::vector<double>* xs;
    int reused;
    const char* what;
  } steps[] = {
      {&a, 0, "a: first use"},
      {&b, 0, "b: first use"},
      {&a, 2, "a: kept beside b"},
      {&b, 2, "b: kept beside a"},
      {&a, 2, "a: used again, now the later of the two"},
      {&c, 0, "c: first use, replaces b"},
      {&a, 2, "a: kept beside c"},
      {&c, 2, "c: kept beside a"},
  };
  for (const auto& s : steps) EXPECT_EQ(reused(*s.xs), s.reused) << s.what;
}

// Over three input columns, random trees give the tree walk's values bit for
// bit on every instruction set, each variable read from its own column, for
// point counts that fill blocks partly and more than once; with subtree reuse,
// point sets that differ in one column only are told apart.
TEST(FlatProgram, ColumnsMatchTheTreeWalkBitForBit) {
  IsaScope scope;
  VariableTable t;
  t.SetNames({"a", "b", "c"});
  RandomTrees random(t, 777);
  const std::size_t counts[] = {1, 5, 8, FlatProgram::kBlock, FlatProgram::kBlock + 3, 3 * FlatProgram::kBlock + 1};
  const std::vector<FlatIsa> isas = SupportedIsas();
  FlatProgram program, reusing;
  std::vector<std::vector<double>> columns(3);
  std::vector<double> out, again;
  int mismatches = 0, usedB = 0;
  for (int n = 0; n < kTrees / 10 && mismatches < 5; ++n) {
    ElHolder tree = Hold(random.Make(1 + random.Draw(6)), t);
    const std::size_t count = counts[random.Draw(sizeof counts / sizeof counts[0])];
    for (auto& column : columns) {
      column.resize(count);
      for (double& v : column) v = random.Point();
    }
    const double* at[3] = {columns[0].data(), columns[1].data(), columns[2].data()};
    FlatProgram::UseIsa(isas[random.Draw(static_cast<unsigned>(isas.size()))]);
    program.Compile(tree, 3);
    ASSERT_EQ(program.NodeCount(), tree.ElementCount());
    out.assign(count, 0.0);
    ASSERT_EQ(program.Evaluate(at, count, out.data()), count);
    // Reuse: the same points first, then with column b changed only.
    again.assign(count, 0.0);
    reusing.CompileAndEvaluate(tree, at, 3, count, again.data(), false);
    const std::string text = tree.Text();
    if (text.find('b') != std::string::npos) ++usedB;
    const std::vector<double> b = columns[1];
    for (double& v : columns[1]) v += 0.25;
    std::vector<double> shifted(count);
    reusing.CompileAndEvaluate(tree, at, 3, count, shifted.data(), false);
    for (std::size_t i = 0; i < count && mismatches < 5; ++i) {
      auto walk = [&](double b) {
        t[0].value = columns[0][i];
        t[1].value = b;
        t[2].value = columns[2][i];
        return tree.Evaluate();
      };
      const double expected = walk(b[i]), expectedShifted = walk(columns[1][i]);
      if (Bits(out[i]) != Bits(expected) || Bits(again[i]) != Bits(expected) ||
          Bits(shifted[i]) != Bits(expectedShifted)) {
        ++mismatches;
        ADD_FAILURE() << text << " at row " << i << " of " << count << ": " << out[i] << ", " << again[i]
                      << " (reused), " << shifted[i] << " (b shifted) instead of " << expected << ", "
                      << expectedShifted;
      }
    }
  }
  EXPECT_GT(usedB, kTrees / 100);  // the trees did read the second column
}

// Compiled for two columns, a variable beyond them keeps the value its record
// has; compiled for one, the second variable does too, as it always did.
TEST(FlatProgram, VariablesBeyondTheColumnsKeepTheirValues) {
  VariableTable t;
  t.SetNames({"a", "b", "c"});
  t[2].value = 100.0;
  ElHolder tree = Hold(Plus(Mult(X(t), std::make_unique<ElVar>(&t, 1u)), std::make_unique<ElVar>(&t, 2u)), t);
  const double a[] = {1, 2, 3}, b[] = {10, 20, 30};
  const double* columns[] = {a, b};
  FlatProgram program;
  double out[3];
  program.Compile(tree, 2);
  EXPECT_EQ(program.ColumnCount(), 2u);
  program.Evaluate(columns, 3, out);
  EXPECT_EQ(std::vector<double>(out, out + 3), (std::vector<double>{110, 140, 190}));
  t[1].value = -1.0;
  program.Compile(tree);
  program.Evaluate(a, 3, out);
  EXPECT_EQ(std::vector<double>(out, out + 3), (std::vector<double>{99, 98, 97}));
}
