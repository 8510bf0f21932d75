#include "expr/FormulaExport.h"

#include <cmath>
#include <locale>
#include <sstream>

#include "expr/Element.h"

namespace {

// Binding strength of a written operand: what decides where parentheses go.
constexpr int kPlusPriority = 3;   // + and -
constexpr int kMultPriority = 4;   // * and /
constexpr int kPowPriority = 5;    // a^{b} (LaTeX only)
constexpr int kUnaryPriority = 6;  // -a, also a negative constant
constexpr int kFracPriority = 7;   // \frac{a}{b}: bare as an operand, grouped as a base
constexpr int kAtomPriority = 10;  // names, numbers, calls, parenthesised text

struct Code {
  std::string text;
  int priority;
};

std::string Group(const Code& c) { return "(" + c.text + ")"; }
std::string LatexGroup(const Code& c) { return "\\left(" + c.text + "\\right)"; }

// %g with `digits` significant digits and ".", whatever the global locale.
std::string ClassicNumber(double value, int digits) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out.precision(digits);
  out << value;
  return out.str();
}

double ReadClassic(const std::string& text) {
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  double v = 0;
  in >> v;
  return v;
}

const Element& Child(const Element& n) { return *static_cast<const ElOpFn1&>(n).child; }
const Element& Left(const Element& n) { return *static_cast<const ElOpFn2&>(n).left; }
const Element& Right(const Element& n) { return *static_cast<const ElOpFn2&>(n).right; }

// Python and C share one writer; they differ in names only.
struct CodeStyle {
  bool python;
  const char* inf;
  const char* nan;
  const char* pow;
  const char* functions[kNodeOperationCount];  // by operation code, functions only
};

const CodeStyle kPython = {true,
                           "np.inf",
                           "np.nan",
                           "_fz_pow",
                           {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "np.sin", "np.cos", "np.tan",
                            "np.arcsin", "np.arccos", "_fz_atan", "np.sqrt", "_fz_exp", "np.log10", "np.log"}};

const CodeStyle kC = {false,
                      "HUGE_VAL",
                      "NAN",
                      "fz_pow",
                      {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "sin", "cos", "tan", "asin", "acos",
                       "fz_atan", "sqrt", "fz_exp", "log10", "log"}};

Code CodeConstant(double v, const CodeStyle& style) {
  if (std::isnan(v)) return {style.nan, kAtomPriority};
  if (std::isinf(v)) return v < 0 ? Code{std::string("-") + style.inf, kUnaryPriority} : Code{style.inf, kAtomPriority};
  std::string text = ExactNumber(v);
  // "2" would be an integer to C (and 1/2 then 0): always a floating literal.
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return {text, std::signbit(v) ? kUnaryPriority : kAtomPriority};
}

Code WriteCode(const Element& n, const CodeStyle& style) {
  switch (n.NodeClass()) {
    case 0:
      return CodeConstant(n.Evaluate(), style);
    case 1:
      return {n.Label(), kAtomPriority};
    default:
      break;
  }
  const int op = n.TypeCode();
  if (op == kOpHolder) return WriteCode(Child(n), style);
  if (op == kOpNeg) {
    const Code c = WriteCode(Child(n), style);
    return {"-" + (c.priority < kAtomPriority ? Group(c) : c.text), kUnaryPriority};
  }
  if (n.Arity() == 1) return {std::string(style.functions[op]) + "(" + WriteCode(Child(n), style).text + ")", kAtomPriority};
  const Code l = WriteCode(Left(n), style);
  const Code r = WriteCode(Right(n), style);
  if (op == kOpPow) return {std::string(style.pow) + "(" + l.text + ", " + r.text + ")", kAtomPriority};
  // Plain Python numbers would raise ZeroDivisionError where the program gives
  // an infinity: a division of two constant operands goes through NumPy.
  if (op == kOpDiv && style.python && n.IsConstant()) return {"np.divide(" + l.text + ", " + r.text + ")", kAtomPriority};
  const int p = OperationTable[op].priority;
  // The tree's grouping is kept exactly: a right operand of the same priority
  // is grouped too (a*(b*c) may round differently from a*b*c), and so is a
  // negated right operand (a--b is no subtraction to C).
  const std::string left = l.priority < p ? Group(l) : l.text;
  const std::string right = r.priority <= p || r.priority == kUnaryPriority ? Group(r) : r.text;
  return {left + OperationTable[op].name + right, p};
}

// LaTeX ------------------------------------------------------------------

Code LatexConstant(double v) {
  if (std::isnan(v)) return {"\\mathrm{NaN}", kAtomPriority};
  if (std::isinf(v)) return v < 0 ? Code{"-\\infty", kUnaryPriority} : Code{"\\infty", kAtomPriority};
  const std::string text = ClassicNumber(v, 15);
  const int sign = std::signbit(v) ? kUnaryPriority : 0;
  const std::string::size_type e = text.find('e');
  if (e == std::string::npos) return {text, sign ? sign : kAtomPriority};
  std::string mantissa = text.substr(0, e);
  std::string exponent = text.substr(e + 1);
  if (!exponent.empty() && exponent[0] == '+') exponent.erase(0, 1);
  const bool negativeExponent = !exponent.empty() && exponent[0] == '-';
  if (negativeExponent) exponent.erase(0, 1);
  while (exponent.size() > 1 && exponent[0] == '0') exponent.erase(0, 1);
  if (negativeExponent) exponent = "-" + exponent;
  const std::string power = "10^{" + exponent + "}";
  if (mantissa == "1") return {power, kPowPriority};
  if (mantissa == "-1") return {"-" + power, kUnaryPriority};
  return {mantissa + " \\cdot " + power, sign ? sign : kMultPriority};
}

const char* LatexFunction(int op) {
  switch (op) {
    case kOpSin: return "\\sin";
    case kOpCos: return "\\cos";
    case kOpTan: return "\\tan";
    case kOpASin: return "\\arcsin";
    case kOpACos: return "\\arccos";
    case kOpATan: return "\\arctan";
    case kOpLog: return "\\log_{10}";
    case kOpLn: return "\\ln";
    default: return "";
  }
}

Code WriteLatex(const Element& n) {
  switch (n.NodeClass()) {
    case 0:
      return LatexConstant(n.Evaluate());
    case 1:
      return {n.Label(), kAtomPriority};
    default:
      break;
  }
  const int op = n.TypeCode();
  if (op == kOpHolder) return WriteLatex(Child(n));
  if (op == kOpNeg) {
    const Code c = WriteLatex(Child(n));
    const bool bare = c.priority == kAtomPriority || c.priority == kPowPriority || c.priority == kFracPriority;
    return {"-" + (bare ? c.text : LatexGroup(c)), kUnaryPriority};
  }
  if (op == kOpSqrt) return {"\\sqrt{" + WriteLatex(Child(n)).text + "}", kAtomPriority};
  if (op == kOpExp) return {"e^{" + WriteLatex(Child(n)).text + "}", kPowPriority};
  if (n.Arity() == 1) return {std::string(LatexFunction(op)) + "\\left(" + WriteLatex(Child(n)).text + "\\right)", kAtomPriority};
  const Code l = WriteLatex(Left(n));
  const Code r = WriteLatex(Right(n));
  if (op == kOpDiv) return {"\\frac{" + l.text + "}{" + r.text + "}", kFracPriority};
  if (op == kOpPow) return {(l.priority == kAtomPriority ? l.text : LatexGroup(l)) + "^{" + r.text + "}", kPowPriority};
  const int p = OperationTable[op].priority;
  const bool rightBare = r.priority != kUnaryPriority &&
                         (r.priority > p || (r.priority == p && OperationTable[op].associative &&
                                             OperationTable[Right(n).TypeCode()].associative));
  const std::string left = l.priority < p ? LatexGroup(l) : l.text;
  const std::string right = rightBare ? r.text : LatexGroup(r);
  return {left + (op == kOpMult ? " \\cdot " : std::string(" ") + OperationTable[op].name + " ") + right, p};
}

}  // namespace

std::string ExactNumber(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  for (int digits = 1; digits < 17; ++digits) {
    const std::string text = ClassicNumber(value, digits);
    if (ReadClassic(text) == value) return text;
  }
  return ClassicNumber(value, 17);
}

std::string FormulaPython(const Element& root, const std::string& name) {
  return "import numpy as np\n"
         "\n"
         "\n"
         "def _fz_pow(a, b):\n"
         "    # a^b; negative infinity when an operand is not finite.\n"
         "    a = np.asarray(a, dtype=float)\n"
         "    b = np.asarray(b, dtype=float)\n"
         "    return np.where(np.isfinite(a) & np.isfinite(b), np.power(a, b), -np.inf)\n"
         "\n"
         "\n"
         "def _fz_atan(v):\n"
         "    # Arc tangent; negative infinity when the argument is not finite.\n"
         "    v = np.asarray(v, dtype=float)\n"
         "    return np.where(np.isfinite(v), np.arctan(v), -np.inf)\n"
         "\n"
         "\n"
         "def _fz_exp(v):\n"
         "    # e^v; positive infinity when the argument is not finite.\n"
         "    v = np.asarray(v, dtype=float)\n"
         "    return np.where(np.isfinite(v), np.exp(v), np.inf)\n"
         "\n"
         "\n"
         "def " + name + "(x):\n"
         "    x = np.asarray(x, dtype=float)\n"
         "    with np.errstate(all=\"ignore\"):\n"
         "        y = " + WriteCode(root, kPython).text + "\n"
         "    return np.broadcast_to(np.asarray(y, dtype=float), x.shape).copy()\n";
}

std::string FormulaC(const Element& root, const std::string& name) {
  return "#include <math.h>\n"
         "\n"
         "/* a^b; negative infinity when an operand is not finite. */\n"
         "static inline double fz_pow(double a, double b) { return isfinite(a) && isfinite(b) ? pow(a, b) : -HUGE_VAL; }\n"
         "/* Arc tangent; negative infinity when the argument is not finite. */\n"
         "static inline double fz_atan(double v) { return isfinite(v) ? atan(v) : -HUGE_VAL; }\n"
         "/* e^v; positive infinity when the argument is not finite. */\n"
         "static inline double fz_exp(double v) { return isfinite(v) ? exp(v) : HUGE_VAL; }\n"
         "\n"
         "double " + name + "(double x) { return " + WriteCode(root, kC).text + "; }\n";
}

std::string FormulaLatex(const Element& root) { return WriteLatex(root).text; }
