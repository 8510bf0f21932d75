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

const std::vector<std::string> kX{"x"};

// Body of the C function: what follows "return ".
std::string CBody(const ElHolder& h, const std::vector<std::string>& names = kX) {
  const std::string c = FormulaC(h, "formula", names);
  const auto header = c.find("double formula");
  if (header == std::string::npos) return "(no C code)";
  const auto from = c.find("{ return ", header) + 9;
  return c.substr(from, c.rfind("; }") - from);
}

std::string PythonBody(const ElHolder& h, const std::vector<std::string>& names = kX) {
  const std::string py = FormulaPython(h, "f", names);
  const auto from = py.find("_fz_y = ");
  if (from == std::string::npos) return "(no Python code)";
  return py.substr(from + 8, py.find('\n', from) - from - 8);
}

// One value per variable of the table, in order.
using Row = std::vector<double>;

std::vector<Row> RowsOf(const std::vector<double>& xs) {
  std::vector<Row> rows;
  for (double x : xs) rows.push_back({x});
  return rows;
}

std::string RowText(const Row& row) {
  std::string text;
  for (double v : row) text += (text.empty() ? "" : ", ") + ExactNumber(v);
  return text;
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

// Sets the table to `row`, every value moved one unit in the last place
// toward `toward` unless that is 0.
void SetRow(VariableTable& t, const Row& row, double toward = 0) {
  for (size_t i = 0; i < row.size(); ++i) t[i].value = toward == 0 ? row[i] : std::nextafter(row[i], toward);
}

// Evaluates every formula at every row through the program's trees and checks
// the exported values (one a row, formula by formula) against them.
void ExpectSameValues(const std::vector<ElHolder>& formulas, VariableTable& t, const std::vector<Row>& rows,
                      const std::vector<double>& exported, const std::string& language) {
  ASSERT_EQ(exported.size(), formulas.size() * rows.size()) << language;
  size_t k = 0, compared = 0;
  for (const ElHolder& f : formulas)
    for (const Row& row : rows) {
      SetRow(t, row);
      const double program = f.Evaluate();
      // The program and the exported code use different math libraries, which
      // may differ in the last bit. Where the formula turns a change of one
      // unit in the last place into more than the tolerance (nested tan near
      // a pole, say), neither value is that exact, so the point says nothing.
      bool wellConditioned = true;
      for (double toward : {-kInf, kInf}) {
        SetRow(t, row, toward);
        wellConditioned = wellConditioned && Agree(program, f.Evaluate());
      }
      if (wellConditioned) {
        ++compared;
        EXPECT_TRUE(Agree(program, exported[k])) << language << ": " << f.Text() << " at " << RowText(row)
                                                 << ": program " << program << ", exported " << exported[k] << "\n"
                                                 << CBody(f, t.Names());
      }
      ++k;
    }
  // Ill-conditioned points are the exception, not what the test checks.
  EXPECT_GE(compared * 10, exported.size() * 9) << language << ": " << compared << " of " << exported.size();
}

std::string ExportedC(const std::vector<ElHolder>& formulas, const std::vector<std::string>& names,
                      const std::vector<Row>& rows) {
  std::ostringstream src;
  src << "#include <stdio.h>\n";
  for (size_t i = 0; i < formulas.size(); ++i) {
    std::string code = FormulaC(formulas[i], "f" + std::to_string(i), names);
    if (i > 0) code = code.substr(code.find("double f" + std::to_string(i)));  // the helpers once
    src << code;
  }
  src << "int main(void) {\n  static const double rows[][" << names.size() << "] = {";
  for (const Row& row : rows) src << "{" << RowText(row) << "}, ";
  src << "};\n";
  std::string arguments;
  for (size_t v = 0; v < names.size(); ++v) arguments += (v ? ", rows[i][" : "rows[i][") + std::to_string(v) + "]";
  for (size_t i = 0; i < formulas.size(); ++i)
    src << "  for (unsigned i = 0; i < sizeof rows / sizeof rows[0]; ++i) printf(\"%a\\n\", f" << i << "("
        << arguments << "));\n";
  src << "  return 0;\n}\n";
  return src.str();
}

// Compiles the exported C of the formulas over the table's names, runs it at
// every row and checks its values against the program's.
void RoundTripThroughC(const std::vector<ElHolder>& formulas, VariableTable& t, const std::vector<Row>& rows) {
  const std::string source = TempPath(".c");
  ASSERT_FALSE(source.empty());
  std::ofstream(source) << ExportedC(formulas, t.Names(), rows);
  const std::string exe = source + ".out", values = source + ".txt";
  // -fno-builtin: the compiler must not fold sin(3) more exactly than the library does.
  const std::string compile = "cc -std=c99 -O0 -fno-builtin -o " + exe + " " + source + " -lm";
  ASSERT_EQ(std::system(compile.c_str()), 0) << compile;
  ASSERT_EQ(std::system((exe + " > " + values).c_str()), 0);
  ExpectSameValues(formulas, t, rows, ReadValues(values), "C");
}

// A Python with NumPy, or an empty text. The Python on the PATH may be
// another than the system's, which has Debian's NumPy.
std::string PythonWithNumpy() {
  for (const char* candidate : {"python3", "/usr/bin/python3"})
    if (std::system((std::string(candidate) + " -c 'import numpy' >/dev/null 2>&1").c_str()) == 0) return candidate;
  return std::string();
}

// Runs the exported Python of the formulas over the table's names, each
// called once with every row at once (one array per variable, as a user
// calls it), then `checks` (Python statements that may call f0, f1, ...),
// and checks the values against the program's.
void RoundTripThroughPython(const std::string& python, const std::vector<ElHolder>& formulas, VariableTable& t,
                            const std::vector<Row>& rows, const std::string& checks) {
  const std::string script = TempPath(".py");
  ASSERT_FALSE(script.empty());
  const std::vector<std::string> names = t.Names();
  {
    std::ofstream out(script);
    out << "columns = [";
    for (size_t v = 0; v < names.size(); ++v) {
      out << "[";
      for (const Row& row : rows) out << ExactNumber(row[v]) << ", ";
      out << "], ";
    }
    out << "]\n";
    for (size_t i = 0; i < formulas.size(); ++i) {
      out << FormulaPython(formulas[i], "f" + std::to_string(i), names);
      out << "for v in f" << i << "(*columns): print(float(v).hex())\n";
    }
    out << checks;
  }
  const std::string values = script + ".txt", errors = script + ".err";
  ASSERT_EQ(std::system((python + " " + script + " > " + values + " 2> " + errors).c_str()), 0)
      << script << ":\n" << std::ifstream(errors).rdbuf();
  ExpectSameValues(formulas, t, rows, ReadValues(values), "Python");
}

}  // namespace

TEST(FormulaExport, ExactNumbersReadBackAndIgnoreTheRegionalFormat) {
  LocaleScope de("de_DE.UTF-8");
  const struct {
    double value;
    const char* text;
  } cases[] = {{0.1, "0.1"},        {2, "2"},          {-2.5, "-2.5"},      {1.0 / 3, "0.3333333333333333"},
               {-0.0, "-0"},        {1e300, "1e+300"}, {1234567, "1234567"}, {5e-324, "5e-324"},
               {kInf, "inf"},       {-kInf, "-inf"},   {kNan, "nan"},
               // The shortest text of the fewest digits: not 1e+02 or 1.2345e+06.
               {100, "100"},        {-2000, "-2000"},  {1234500, "1234500"}, {1e22, "1e+22"},
               {120000000, "1.2e+08"}, {0.0001, "0.0001"}};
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
  RoundTripThroughC(Formulas(t), t, RowsOf(kXs));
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
  RoundTripThroughC(trees, t, RowsOf({-2.5, -1, -0.3, 0, 0.7, 1, 2, 4.5}));
}

TEST(FormulaExport, PythonWithNumpyComputesTheProgramsValues) {
  const std::string python = PythonWithNumpy();
  if (python.empty()) GTEST_SKIP() << "no python3 with numpy";
  VariableTable t("x");
  // A single number gives a 0-d array of the same value.
  RoundTripThroughPython(python, Formulas(t), t, RowsOf(kXs), "assert float(f0(3.0)) == 9.0\n");
}

namespace {

// Three variables whose names try the written code: the Python code must not
// take y for its own result, and len_2 and x1 hold digits.
const std::vector<std::string> kThree{"y", "len_2", "x1"};

const std::vector<Row> kThreeRows = {{1.5, 2, -0.5}, {-2, 0.25, 3},   {0.25, 4, 0.75},
                                     {3.7, -1, 2},   {0.5, 0.5, 0.5}, {10, 3, -3}};

// f0 reads all three, f6 one, f7 none.
std::vector<ElHolder> ThreeVariableFormulas(const VariableTable& t) {
  std::vector<ElHolder> f;
  for (const char* text : {"y*len_2+x1", "y^x1-sin(len_2)", "len_2/(y-x1)", "exp(y)*atan(x1/len_2)",
                           "sqrt(x1)-ln(y)", "log(len_2)^2/y", "x1", "2.5"})
    f.push_back(Compiled(text, t));
  return f;
}

VariableTable TableOf(const std::vector<std::string>& names) {
  VariableTable t;
  t.SetNames(names);
  return t;
}

}  // namespace

TEST(FormulaExport, CodeTakesTheNamesInTheirOrder) {
  const VariableTable t = TableOf(kThree);
  const std::vector<std::string> abc{"a", "b", "c"};
  const struct {
    std::vector<std::string> names;
    const char* text;
    const char* c;
    const char* python;
  } cases[] = {
      {kThree, "y*len_2+x1", "y*len_2+x1", "y*len_2+x1"},
      {kThree, "x1^y", "fz_pow(x1, y)", "_fz_pow(x1, y)"},
      // The names given, not the table's, are written.
      {abc, "y*len_2+x1", "a*b+c", "a*b+c"},
      {abc, "-x1/y", "-c/a", "-c/a"},
  };
  for (const auto& c : cases) {
    const ElHolder h = Compiled(c.text, t);
    EXPECT_EQ(CBody(h, c.names), c.c);
    EXPECT_EQ(PythonBody(h, c.names), c.python);
  }
  const ElHolder h = Compiled("x1", t);
  EXPECT_NE(FormulaC(h, "formula", abc).find("double formula(double a, double b, double c) {"), std::string::npos);
  EXPECT_NE(FormulaPython(h, "f", abc).find("def f(a, b, c):\n"), std::string::npos);
  // One variable keeps the one-argument forms.
  VariableTable x("x");
  EXPECT_NE(FormulaC(Hold(X(x), x)).find("double formula(double x) { return x; }"), std::string::npos);
  EXPECT_NE(FormulaPython(Hold(X(x), x)).find("def f(x):\n    x = np.asarray(x, dtype=float)\n"), std::string::npos);
}

TEST(FormulaExport, CompiledCOfSeveralVariablesComputesTheProgramsValues) {
  VariableTable t = TableOf(kThree);
  RoundTripThroughC(ThreeVariableFormulas(t), t, kThreeRows);
}

TEST(FormulaExport, PythonOfSeveralVariablesBroadcastsItsArguments) {
  const std::string python = PythonWithNumpy();
  if (python.empty()) GTEST_SKIP() << "no python3 with numpy";
  VariableTable t = TableOf(kThree);
  RoundTripThroughPython(python, ThreeVariableFormulas(t), t, kThreeRows,
                         // Numbers and arrays mixed give the broadcast shape,
                         // with each value as the numbers alone give it.
                         "r = f0(2.0, [1.0, 2.0, 3.0], 0.5)\n"
                         "assert r.shape == (3,), r.shape\n"
                         "assert [float(v) for v in r] == [float(f0(2.0, v, 0.5)) for v in (1.0, 2.0, 3.0)], r\n"
                         "r = f0(np.ones((2, 1)), np.ones((1, 3)), 1.0)\n"
                         "assert r.shape == (2, 3) and (r == 2.0).all(), r\n"
                         "r[0, 0] = 7.0  # an array of its own, not a view of an argument\n"
                         // Variables the formula does not read still shape the result.
                         "r = f6(np.zeros((2, 2)), 1.0, 5.0)\n"
                         "assert r.shape == (2, 2) and (r == 5.0).all(), r\n"
                         "assert f7(np.zeros((3, 1)), np.zeros(4), 1.0).shape == (3, 4)\n"
                         "assert f7(1.0, 2.0, 3.0).shape == () and float(f7(1.0, 2.0, 3.0)) == 2.5\n");
}

TEST(FormulaExport, LatexWritesDigitsAtTheEndOfANameAsASubscript) {
  const struct {
    std::vector<std::string> names;
    const char* text;
    const char* latex;
  } cases[] = {
      {{"x"}, "x", "x"},
      {{"B"}, "B", "B"},
      {{"x1"}, "x1", "x_{1}"},
      {{"x_1"}, "x_1", "x_{1}"},
      {{"x12"}, "x12", "x_{12}"},
      {{"len"}, "len", "\\mathit{len}"},
      {{"len2"}, "len2", "\\mathit{len}_{2}"},
      {{"len_2"}, "len_2", "\\mathit{len}_{2}"},
      {{"max_len"}, "max_len", "\\mathit{max\\_len}"},
      {{"a2b"}, "a2b", "\\mathit{a2b}"},
      {{"x_"}, "x_", "\\mathit{x\\_}"},
      {{"_1"}, "_1", "\\mathit{\\_}_{1}"},
      {{"x1", "len_2"}, "len_2/x1", "\\frac{\\mathit{len}_{2}}{x_{1}}"},
      {{"x1", "len_2"}, "x1^2*len_2", "x_{1}^{2} \\cdot \\mathit{len}_{2}"},
      {{"x1", "len_2"}, "-len_2^x1", "\\left(-\\mathit{len}_{2}\\right)^{x_{1}}"},
  };
  for (const auto& c : cases) {
    const VariableTable t = TableOf(c.names);
    std::string error = "stale";
    EXPECT_EQ(FormulaLatex(Compiled(c.text, t), c.names, &error), c.latex) << c.text;
    EXPECT_EQ(error, "") << c.text;
  }
}

TEST(FormulaExport, RefusesNamesTheCodeNeedsForItself) {
  using L = ExportLanguage;
  // `refused` is the name at fault, or empty where the names are taken.
  const struct {
    L language;
    std::vector<std::string> names;
    const char* function;
    const char* refused;
  } cases[] = {
      {L::kPython, {"a", "lambda"}, "f", "lambda"},
      {L::kPython, {"def"}, "f", "def"},
      {L::kPython, {"None"}, "f", "None"},
      {L::kPython, {"np"}, "f", "np"},
      {L::kPython, {"float"}, "f", "float"},
      {L::kPython, {"_fz_pow"}, "f", "_fz_pow"},
      {L::kPython, {"_fz_y"}, "f", "_fz_y"},
      {L::kPython, {"x", "f"}, "f", "f"},
      {L::kPython, {"y", "int", "double", "formula", "sum", "fzx", "_x", "__x"}, "f", ""},
      {L::kC, {"int"}, "formula", "int"},
      {L::kC, {"a", "double"}, "formula", "double"},
      {L::kC, {"return"}, "formula", "return"},
      {L::kC, {"class"}, "formula", "class"},
      {L::kC, {"formula"}, "formula", "formula"},
      {L::kC, {"fz_exp"}, "formula", "fz_exp"},
      {L::kC, {"log10"}, "formula", "log10"},
      {L::kC, {"NAN"}, "formula", "NAN"},
      {L::kC, {"HUGE_VAL"}, "formula", "HUGE_VAL"},
      {L::kC, {"M_PI"}, "formula", "M_PI"},
      {L::kC, {"__x"}, "formula", "__x"},
      {L::kC, {"_X"}, "formula", "_X"},
      {L::kC, {"lambda", "np", "y", "f", "_x", "x_1", "M", "Nan", "pow"}, "formula", ""},
      {L::kLatex, {"lambda", "int", "np", "formula", "_fz_y"}, "", ""},
  };
  for (const auto& c : cases) {
    const std::string problem = ExportNameProblem(c.names, c.language, c.function);
    const std::string quoted = std::string("\"") + c.refused + "\"";
    if (*c.refused)
      EXPECT_NE(problem.find(quoted), std::string::npos) << c.refused << ": " << problem;
    else
      EXPECT_EQ(problem, "") << c.names[0];
    // The exporter writes nothing for names it refuses, and says why.
    const VariableTable t = TableOf(c.names);
    ElHolder h = Hold(X(t), t);
    std::string error = "stale";
    const std::string code = c.language == L::kPython ? FormulaPython(h, c.function, c.names, &error)
                             : c.language == L::kC    ? FormulaC(h, c.function, c.names, &error)
                                                      : FormulaLatex(h, c.names, &error);
    EXPECT_EQ(code.empty(), !problem.empty()) << c.names[0];
    EXPECT_EQ(error, problem) << c.names[0];
    if (c.language == L::kC && problem.empty()) {
      // Names that C takes are good C and C++: the code compiles as both.
      const std::string source = TempPath(".c");
      ASSERT_FALSE(source.empty());
      std::ofstream(source) << code;
      for (const char* compiler : {"cc -std=c99 -x c", "c++ -std=c++17 -x c++"})
        EXPECT_EQ(std::system((std::string(compiler) + " -fsyntax-only -Wall -Werror " + source).c_str()), 0)
            << compiler << ": " << code;
    }
  }
  // Names that are no variable names at all are refused in every language.
  for (L language : {L::kPython, L::kC, L::kLatex}) {
    EXPECT_NE(ExportNameProblem({"sin"}, language, "f"), "");
    EXPECT_NE(ExportNameProblem({"a", "a"}, language, "f"), "");
    EXPECT_NE(ExportNameProblem({}, language, "f"), "");
  }
}

TEST(FormulaExport, WritesNothingForAVariableWithoutAName) {
  const VariableTable t = TableOf(kThree);
  const ElHolder h = Compiled("y+x1", t);
  const std::vector<std::string> two{"a", "b"};
  std::string python, c, latex;
  EXPECT_EQ(FormulaPython(h, "f", two, &python), "");
  EXPECT_EQ(FormulaC(h, "formula", two, &c), "");
  EXPECT_EQ(FormulaLatex(h, two, &latex), "");
  EXPECT_NE(python, "");
  EXPECT_EQ(c, python);
  EXPECT_EQ(latex, python);
  // The default names are the one-variable program's "x".
  EXPECT_EQ(FormulaC(h), "");
  EXPECT_NE(FormulaC(Compiled("y+len_2", t), "formula", two), "");
}
