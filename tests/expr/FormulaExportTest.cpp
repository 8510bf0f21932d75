// Formulas written as Python, C and LaTeX: the code forms must compute what
// the program computes, guards included, so the exported C is compiled with
// the system compiler and the exported Python run with NumPy.

#include "expr/FormulaExport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "expr/Compiler.h"
#include "support/LocaleScope.h"
#include "support/TreeBuilders.h"

using namespace tb;

namespace {

const double kInf = std::numeric_limits<double>::infinity();
const double kNan = std::numeric_limits<double>::quiet_NaN();

ElHolder Compiled(const std::string& text, const VariableTable& t) {
  Compiler compiler;
  auto h = compiler.Compile(text, t);
  if (!h) ADD_FAILURE() << "does not compile: " << text;
  return h ? *h : ElHolder();
}

// Body of the C function: what follows "return ".
std::string CBody(const ElHolder& h) {
  const std::string c = FormulaC(h);
  const auto from = c.find("{ return ", c.find("double formula")) + 9;
  return c.substr(from, c.rfind("; }") - from);
}

std::string PythonBody(const ElHolder& h) {
  const std::string py = FormulaPython(h);
  const auto from = py.find("y = ") + 4;
  return py.substr(from, py.find('\n', from) - from);
}

// Goal-like points, with the places where guards and domains bite.
const std::vector<double> kXs = {-3.5, -2, -1, -0.5, 0, 0.25, 0.5, 1, 1.5, 2, 3.7, 10};

// Formulas through each operation and guard, and constants the text form of
// the program cannot carry (negative constants, -0, infinities, NaN).
std::vector<ElHolder> Formulas(const VariableTable& t) {
  std::vector<ElHolder> f;
  for (const char* text :
       {"x^2", "x^0.5", "(x-1)^-1", "2^(1/x)", "x^x", "(-8)^(1/3)+x", "exp(1/x)", "exp(x)^x", "atan(1/x)",
        "atan(x)*x", "asin(x)", "acos(x/2)", "sqrt(x)", "log(x)", "ln(x)", "tan(x)", "sin(x)*cos(x)", "x/(x-1)",
        "-x^2", "--x", "x--2", "2*-x", "x*(x*0.1)", "x-(x-0.3)", "x/(x/3)", "1/0*x", "(1/0)^x", "0.1+0.2-x",
        "exp(x*1000)", "1/(x-x)", "ln(x)/log(x)", "sin(3)-0.14112000805986721+x"})
    f.push_back(Compiled(text, t));
  f.push_back(Hold(Mult(C(-2.5), X(t)), t));
  f.push_back(Hold(Minus(X(t), C(-0.0)), t));
  f.push_back(Hold(Div(C(1), Plus(X(t), C(-0.0))), t));
  f.push_back(Hold(Plus(C(-1e-300), Mult(X(t), C(1e300))), t));
  f.push_back(Hold(Div(C(1), C(-0.0)), t));
  f.push_back(Hold(Pow(C(-8), C(1.0 / 3)), t));
  f.push_back(Hold(Neg(C(-3)), t));
  f.push_back(Hold(Plus(C(kInf), X(t)), t));
  f.push_back(Hold(Minus(C(-kInf), X(t)), t));
  f.push_back(Hold(Mult(C(kNan), X(t)), t));
  f.push_back(Hold(Pow(Neg(X(t)), C(-3)), t));
  f.push_back(Hold(Op1(kOpExp, C(-kInf)), t));
  f.push_back(Hold(Op1(kOpATan, C(kInf)), t));
  f.push_back(Hold(C(0.1), t));
  return f;
}

bool Agree(double program, double exported) {
  if (std::isnan(program) || std::isnan(exported)) return std::isnan(program) && std::isnan(exported);
  if (std::isinf(program) || std::isinf(exported)) return program == exported;
  return std::fabs(program - exported) <= 1e-12 * std::max(std::fabs(program), std::fabs(exported));
}

std::string TempPath(const std::string& suffix) {
  char dir[] = "/tmp/fz-exportXXXXXX";
  if (!mkdtemp(dir)) return std::string();
  return std::string(dir) + "/export" + suffix;
}

std::vector<double> ReadValues(const std::string& path) {
  std::vector<double> values;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) values.push_back(std::strtod(line.c_str(), nullptr));
  return values;
}

// Evaluates every formula at every x through the program's trees and checks
// the exported values (read from `valuesPath`, one hexadecimal float a line,
// formula by formula) against them.
void ExpectSameValues(const std::vector<ElHolder>& formulas, VariableTable& t, const std::vector<double>& xs,
                      const std::vector<double>& exported, const std::string& language) {
  ASSERT_EQ(exported.size(), formulas.size() * xs.size()) << language;
  size_t k = 0, compared = 0;
  for (const ElHolder& f : formulas)
    for (double x : xs) {
      t[0].value = x;
      const double program = f.Evaluate();
      // The program and the exported code use different math libraries, which
      // may differ in the last bit. Where the formula turns a change of one
      // unit in the last place into more than the tolerance (nested tan near
      // a pole, say), neither value is that exact, so the point says nothing.
      bool wellConditioned = true;
      for (double near : {std::nextafter(x, -kInf), std::nextafter(x, kInf)}) {
        t[0].value = near;
        wellConditioned = wellConditioned && Agree(program, f.Evaluate());
      }
      if (wellConditioned) {
        ++compared;
        EXPECT_TRUE(Agree(program, exported[k])) << language << ": " << f.Text() << " at x = " << x << ": program "
                                                 << program << ", exported " << exported[k] << "\n"
                                                 << CBody(f);
      }
      ++k;
    }
  // Ill-conditioned points are the exception, not what the test checks.
  EXPECT_GE(compared * 10, exported.size() * 9) << language << ": " << compared << " of " << exported.size();
}

std::string ExportedC(const std::vector<ElHolder>& formulas, const std::vector<double>& xs) {
  std::ostringstream src;
  src << "#include <stdio.h>\n";
  for (size_t i = 0; i < formulas.size(); ++i) {
    std::string code = FormulaC(formulas[i], "f" + std::to_string(i));
    if (i > 0) code = code.substr(code.find("double f" + std::to_string(i)));  // the helpers once
    src << code;
  }
  src << "int main(void) {\n  static const double xs[] = {";
  for (double x : xs) src << ExactNumber(x) << ", ";
  src << "};\n";
  for (size_t i = 0; i < formulas.size(); ++i)
    src << "  for (unsigned i = 0; i < sizeof xs / sizeof xs[0]; ++i) printf(\"%a\\n\", f" << i << "(xs[i]));\n";
  src << "  return 0;\n}\n";
  return src.str();
}

void RoundTripThroughC(const std::vector<ElHolder>& formulas, VariableTable& t, const std::vector<double>& xs) {
  const std::string source = TempPath(".c");
  ASSERT_FALSE(source.empty());
  std::ofstream(source) << ExportedC(formulas, xs);
  const std::string exe = source + ".out", values = source + ".txt";
  // -fno-builtin: the compiler must not fold sin(3) more exactly than the library does.
  const std::string compile = "cc -std=c99 -O0 -fno-builtin -o " + exe + " " + source + " -lm";
  ASSERT_EQ(std::system(compile.c_str()), 0) << compile;
  ASSERT_EQ(std::system((exe + " > " + values).c_str()), 0);
  ExpectSameValues(formulas, t, xs, ReadValues(values), "C");
}

}  // namespace

TEST(FormulaExport, ExactNumbersReadBackAndIgnoreTheRegionalFormat) {
  LocaleScope de("de_DE.UTF-8");
  const struct {
    double value;
    const char* text;
  } cases[] = {{0.1, "0.1"},        {2, "2"},          {-2.5, "-2.5"},      {1.0 / 3, "0.3333333333333333"},
               {-0.0, "-0"},        {1e300, "1e+300"}, {1234567, "1234567"}, {5e-324, "5e-324"},
               {kInf, "inf"},       {-kInf, "-inf"},   {kNan, "nan"}};
  for (const auto& c : cases) EXPECT_EQ(ExactNumber(c.value), c.text) << c.text;
}

TEST(FormulaExport, CodeKeepsTheTreeGroupingAndWritesTheGuards) {
  VariableTable t("x");
  const struct {
    Node tree;
    const char* c;
    const char* python;
  } cases[] = {
      {Mult(X(t), Mult(C(2), X(t))), "x*(2.0*x)", "x*(2.0*x)"},
      {Mult(Mult(X(t), C(2)), X(t)), "x*2.0*x", "x*2.0*x"},
      {Minus(X(t), C(-2)), "x-(-2.0)", "x-(-2.0)"},
      {Minus(X(t), Neg(X(t))), "x-(-x)", "x-(-x)"},
      {Neg(Neg(X(t))), "-(-x)", "-(-x)"},
      {Neg(Plus(X(t), C(1))), "-(x+1.0)", "-(x+1.0)"},
      {Pow(Neg(X(t)), C(2)), "fz_pow(-x, 2.0)", "_fz_pow(-x, 2.0)"},
      {Div(Plus(X(t), C(1)), Minus(X(t), C(1))), "(x+1.0)/(x-1.0)", "(x+1.0)/(x-1.0)"},
      {Div(C(1), C(0)), "1.0/0.0", "np.divide(1.0, 0.0)"},
      {Op1(kOpATan, Op1(kOpExp, X(t))), "fz_atan(fz_exp(x))", "_fz_atan(_fz_exp(x))"},
      {Op1(kOpLog, Op1(kOpASin, X(t))), "log10(asin(x))", "np.log10(np.arcsin(x))"},
      {Plus(C(-kInf), C(kNan)), "-HUGE_VAL+NAN", "-np.inf+np.nan"},
  };
  for (const auto& c : cases) {
    const ElHolder h(c.tree->Clone(), &t);
    EXPECT_EQ(CBody(h), c.c);
    EXPECT_EQ(PythonBody(h), c.python);
  }
}

TEST(FormulaExport, LatexShowsTheMathematics) {
  VariableTable t("x");
  const struct {
    Node tree;
    const char* latex;
  } cases[] = {
      {Div(Plus(X(t), C(1)), Op1(kOpSqrt, X(t))), "\\frac{x + 1}{\\sqrt{x}}"},
      {Pow(Pow(X(t), C(2)), C(3)), "\\left(x^{2}\\right)^{3}"},
      {Pow(Neg(X(t)), C(2)), "\\left(-x\\right)^{2}"},
      {Neg(Pow(X(t), C(2))), "-x^{2}"},
      {Mult(Op1(kOpSin, X(t)), Op1(kOpExp, Neg(X(t)))), "\\sin\\left(x\\right) \\cdot e^{-x}"},
      {Minus(X(t), Minus(X(t), C(1))), "x - \\left(x - 1\\right)"},
      {Plus(X(t), Plus(X(t), C(-2.5))), "x + x + \\left(-2.5\\right)"},
      {Mult(C(2e-5), Op1(kOpLog, X(t))), "2 \\cdot 10^{-5} \\cdot \\log_{10}\\left(x\\right)"},
      {Mult(Plus(X(t), C(1)), Op1(kOpATan, X(t))), "\\left(x + 1\\right) \\cdot \\arctan\\left(x\\right)"},
      {Plus(C(kInf), Op1(kOpLn, X(t))), "\\infty + \\ln\\left(x\\right)"},
      // A power of ten alone needs no mantissa.
      {Mult(C(1e20), X(t)), "10^{20} \\cdot x"},
      {Plus(X(t), C(-1e-20)), "x + \\left(-10^{-20}\\right)"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormulaLatex(ElHolder(c.tree->Clone(), &t)), c.latex);
}

TEST(FormulaExport, CompiledCComputesTheProgramsValues) {
  VariableTable t("x");
  RoundTripThroughC(Formulas(t), t, kXs);
}

TEST(FormulaExport, CompiledCComputesTheProgramsValuesOfRandomTrees) {
  VariableTable t("x");
  std::mt19937 rng(16);
  std::uniform_real_distribution<double> constant(-5, 5);
  std::function<Node(int)> grow = [&](int depth) -> Node {
    const unsigned pick = depth <= 1 ? rng() % 2 : rng() % 18;
    if (pick == 0) return C(std::round(constant(rng) * 1000) / 1000);
    if (pick == 1) return X(t);
    const int code = static_cast<int>(pick) - 2;
    if (OperationTable[code].arity == 1) return Op1(code, grow(depth - 1));
    Node l = grow(depth - 1);
    return Op2(code, std::move(l), grow(depth - 1));
  };
  std::vector<ElHolder> trees;
  for (int i = 0; i < 300; ++i) trees.push_back(Hold(grow(6), t));
  RoundTripThroughC(trees, t, {-2.5, -1, -0.3, 0, 0.7, 1, 2, 4.5});
}

TEST(FormulaExport, PythonWithNumpyComputesTheProgramsValues) {
  // The Python on the PATH may be another than the system's, which has Debian's NumPy.
  std::string python;
  for (const char* candidate : {"python3", "/usr/bin/python3"})
    if (std::system((std::string(candidate) + " -c 'import numpy' >/dev/null 2>&1").c_str()) == 0) {
      python = candidate;
      break;
    }
  if (python.empty()) GTEST_SKIP() << "no python3 with numpy";
  VariableTable t("x");
  const std::vector<ElHolder> formulas = Formulas(t);
  const std::string script = TempPath(".py");
  ASSERT_FALSE(script.empty());
  {
    std::ofstream out(script);
    out << "xs = [";
    for (double x : kXs) out << ExactNumber(x) << ", ";
    out << "]\n";
    for (size_t i = 0; i < formulas.size(); ++i) {
      out << FormulaPython(formulas[i], "f" + std::to_string(i));
      // The whole array at once, as a user calls it.
      out << "for v in f" << i << "(xs): print(float(v).hex())\n";
    }
    // A single number gives a 0-d array of the same value.
    out << "assert float(f0(3.0)) == 9.0\n";
  }
  const std::string values = script + ".txt";
  ASSERT_EQ(std::system((python + " " + script + " > " + values).c_str()), 0);
  ExpectSameValues(formulas, t, kXs, ReadValues(values), "Python");
}
