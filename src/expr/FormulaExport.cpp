/*
 * Writes a formula tree as NumPy-based Python, as C, or as LaTeX text. Each writer walks the tree
 * recursively and returns a Code: the text plus the binding priority of its outermost operation.
 * The parent compares that priority with its own to decide whether to group the operand. Python
 * and C share WriteCode and differ only in the names held in a CodeStyle table, while LaTeX has
 * its own writer. Every public writer first runs NamesFit, and on failure it returns an empty
 * string with the reason in `error`.
 */
#include "expr/FormulaExport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <locale>
#include <sstream>

#include "common/Log.h"
#include "expr/Element.h"

namespace {

// Binding strength of a written operand: what decides where parentheses go.
constexpr int kPlusPriority = 3;   // + and -
constexpr int kMultPriority = 4;   // * and /
constexpr int kPowPriority = 5;    // a^{b} (LaTeX only)
constexpr int kUnaryPriority = 6;  // -a, also a negative constant
constexpr int kFracPriority = 7;   // \frac{a}{b}: bare as an operand, grouped as a base
constexpr int kAtomPriority = 10;  // names, numbers, calls, parenthesised text

// The text of a written subtree and the priority of its outermost operation; a parent groups the
// text when this priority is too low for the operand's place.
struct Code {
  std::string text;
  int priority;
};

std::string Group(const Code& c) { return "(" + c.text + ")"; }
// \left and \right make the parentheses grow with what they enclose, such as a \frac.
std::string LatexGroup(const Code& c) { return "\\left(" + c.text + "\\right)"; }

// %g with `digits` significant digits and ".", whatever the global locale.
std::string ClassicNumber(double value, int digits) {
  std::ostringstream out;
  // The classic locale keeps the decimal point a "." even when the global locale uses a comma.
  out.imbue(std::locale::classic());
  // With no fixed or scientific flag set, the precision counts significant digits as in %g: 100 at
  // precision 1 is "1e+02", at precision 3 it is "100".
  out.precision(digits);
  out << value;
  return out.str();
}

// Reads text from ClassicNumber back under the same classic locale, so ExactNumber can test
// whether a digit count round-trips.
double ReadClassic(const std::string& text) {
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  double v = 0;
  in >> v;
  return v;
}

// These casts hold only for operation nodes of the matching arity; callers check NodeClass and
// Arity first.
const Element& Child(const Element& n) { return *static_cast<const ElOpFn1&>(n).child; }
const Element& Left(const Element& n) { return *static_cast<const ElOpFn2&>(n).left; }
const Element& Right(const Element& n) { return *static_cast<const ElOpFn2&>(n).right; }

// Python and C share one writer; they differ in names only.
struct CodeStyle {
  bool python;
  const char* inf;
  const char* nan;
  const char* pow;
  // Indexed by TypeCode; the six leading null entries are operation codes that WriteCode writes as
  // operators, negation or holders rather than as calls.
  const char* functions[kNodeOperationCount];  // by operation code, functions only
};

// Python's pow, atan and exp calls go to the _fz_ helpers that FormulaPython writes out, which map
// non-finite operands as the C helpers do.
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
  // Negative infinity is written with a leading "-" and so takes the unary priority, which makes a
  // parent group it like any negative operand.
  if (std::isinf(v)) return v < 0 ? Code{std::string("-") + style.inf, kUnaryPriority} : Code{style.inf, kAtomPriority};
  std::string text = ExactNumber(v);
  // "2" would be an integer to C (and 1/2 then 0): always a floating literal.
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  // signbit is also true for -0.0: ExactNumber gives "-0", which becomes "-0.0" and, being unary,
  // is grouped, as in x-(-0.0).
  return {text, std::signbit(v) ? kUnaryPriority : kAtomPriority};
}

// The names a variable may not take in code: keywords, what the written code
// calls, and the constants <math.h> defines as macros.
const char* const kPythonKeptNames[] = {
    "False", "None", "True", "and", "as", "assert", "async", "await", "break", "class", "continue", "def", "del",
    "elif", "else", "except", "finally", "for", "from", "global", "if", "import", "in", "is", "lambda",
    "nonlocal", "not", "or", "pass", "raise", "return", "try", "while", "with", "yield", "np", "float",
};
// Checked for C output only; C++ keywords are refused too.
const char* const kCKeptNames[] = {
    // C, to C23.
    "auto", "break", "case", "char", "const", "continue", "default", "do", "double", "else", "enum", "extern",
    "float", "for", "goto", "if", "inline", "int", "long", "register", "restrict", "return", "short", "signed",
    "sizeof", "static", "struct", "switch", "typedef", "union", "unsigned", "void", "volatile", "while",
    "alignas", "alignof", "bool", "constexpr", "false", "nullptr", "static_assert", "thread_local", "true",
    "typeof", "typeof_unqual",
    // C++ adds these.
    "and", "and_eq", "asm", "bitand", "bitor", "catch", "char8_t", "char16_t", "char32_t", "class", "co_await",
    "co_return", "co_yield", "compl", "concept", "const_cast", "consteval", "constinit", "decltype", "delete",
    "dynamic_cast", "explicit", "export", "friend", "mutable", "namespace", "new", "noexcept", "not", "not_eq",
    "operator", "or", "or_eq", "private", "protected", "public", "reinterpret_cast", "requires", "static_cast",
    "template", "this", "throw", "try", "typeid", "typename", "using", "virtual", "wchar_t", "xor", "xor_eq",
    // The math functions a formula calls, and the constants of <math.h>.
    "sin", "cos", "tan", "asin", "acos", "sqrt", "log10", "log", "INFINITY", "NAN", "MAXFLOAT",
    "math_errhandling",
};
// Name prefixes of <math.h> constants (HUGE_VAL, M_PI, FP_NAN, MATH_ERRNO).
const char* const kCKeptPrefixes[] = {"HUGE_VAL", "M_", "FP_", "MATH_"};

bool StartsWith(const std::string& text, const char* prefix) {
  // A text shorter than the prefix compares unequal, so it does not count as starting with it.
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// The C standard keeps names beginning with "__" or "_" and a capital.
bool ReservedInC(const std::string& name) {
  // "_x" passes, while "_X" and "__x" are refused; a lone "_" passes because the size must exceed
  // one.
  return name.size() > 1 && name[0] == '_' && (name[1] == '_' || (name[1] >= 'A' && name[1] <= 'Z'));
}

// The function's own name and both helper prefixes are refused in either language. Python then
// checks only its keyword list. C also refuses the reserved forms and the <math.h> prefixes.
bool KeptName(const std::string& name, ExportLanguage language, const std::string& function) {
  if (name == function || StartsWith(name, "_fz_") || StartsWith(name, "fz_")) return true;
  if (language == ExportLanguage::kPython)
    return std::find(std::begin(kPythonKeptNames), std::end(kPythonKeptNames), name) != std::end(kPythonKeptNames);
  if (ReservedInC(name)) return true;
  for (const char* prefix : kCKeptPrefixes)
    if (StartsWith(name, prefix)) return true;
  return std::find(std::begin(kCKeptNames), std::end(kCKeptNames), name) != std::end(kCKeptNames);
}

// Calls `visit` with the index of each variable the tree reads.
template <typename Visit>
void ForEachVariable(const Element& n, const Visit& visit) {
  // NodeClass 0 is a constant and reads nothing; 1 is a variable. A variable read several times is
  // visited as often.
  switch (n.NodeClass()) {
    case 0:
      return;
    case 1:
      visit(static_cast<const ElVar&>(n).index);
      return;
    default:
      break;
  }
  // Holders and unary operations have one child, and every other operation has two.
  if (n.TypeCode() == kOpHolder || n.Arity() == 1) return ForEachVariable(Child(n), visit);
  ForEachVariable(Left(n), visit);
  ForEachVariable(Right(n), visit);
}

// Checks the names for `language` and that the tree reads no variable past
// their end; on failure sets `error` (when not null) and returns false.
bool NamesFit(const Element& root, const std::vector<std::string>& names, ExportLanguage language,
              const std::string& function, std::string* error) {
  std::string problem = ExportNameProblem(names, language, function);
  // Indices are checked only once the names themselves pass, so only one problem is reported.
  if (problem.empty()) {
    unsigned highest = 0;
    bool any = false;
    ForEachVariable(root, [&](unsigned index) {
      highest = std::max(highest, index);
      any = true;
    });
    // `any` keeps a tree of constants only from being checked. Example: a tree reading index 2
    // with names {x, y} gives highest 2 >= 2, reported as variable 3 of 2 names.
    if (any && highest >= names.size())
      problem = Format(Tr("The formula reads variable %u, but only %u variable names were given").c_str(),
                       highest + 1, static_cast<unsigned>(names.size()));
  }
  // A success writes an empty string into `error`, clearing any earlier message.
  if (error) *error = problem;
  return problem.empty();
}

Code WriteCode(const Element& n, const CodeStyle& style, const std::vector<std::string>& names) {
  switch (n.NodeClass()) {
    case 0:
      // A constant's value is taken from its own Evaluate.
      return CodeConstant(n.Evaluate(), style);
    case 1:
      // Indexing is unchecked here; NamesFit has already ensured every index has a name.
      return {names[static_cast<const ElVar&>(n).index], kAtomPriority};
    default:
      break;
  }
  const int op = n.TypeCode();
  if (op == kOpHolder) return WriteCode(Child(n), style, names);
  if (op == kOpNeg) {
    const Code c = WriteCode(Child(n), style, names);
    // Everything below atom priority is grouped, so a negated product is -(a*b) and a negated
    // negative constant is -(-2.0).
    return {"-" + (c.priority < kAtomPriority ? Group(c) : c.text), kUnaryPriority};
  }
  // The call's own parentheses delimit the argument, so it is never grouped.
  if (n.Arity() == 1) return {std::string(style.functions[op]) + "(" + WriteCode(Child(n), style, names).text + ")", kAtomPriority};
  const Code l = WriteCode(Left(n), style, names);
  const Code r = WriteCode(Right(n), style, names);
  if (op == kOpPow) return {std::string(style.pow) + "(" + l.text + ", " + r.text + ")", kAtomPriority};
  // Plain Python numbers would raise ZeroDivisionError where the program gives
  // an infinity: a division of two constant operands goes through NumPy.
  if (op == kOpDiv && style.python && n.IsConstant()) return {"np.divide(" + l.text + ", " + r.text + ")", kAtomPriority};
  // Each operator's priority and spelling come from OperationTable.
  const int p = OperationTable[op].priority;
  // The tree's grouping is kept exactly: a right operand of the same priority
  // is grouped too (a*(b*c) may round differently from a*b*c), and so is a
  // negated right operand (a--b is no subtraction to C).
  const std::string left = l.priority < p ? Group(l) : l.text;
  // Examples: a-(b-c) and a/(b*c) keep their parentheses, while (a*b)+c is written a*b+c because
  // the left priority of 4 is not below 3.
  const std::string right = r.priority <= p || r.priority == kUnaryPriority ? Group(r) : r.text;
  return {left + OperationTable[op].name + right, p};
}

// LaTeX ------------------------------------------------------------------

Code LatexConstant(double v) {
  if (std::isnan(v)) return {"\\mathrm{NaN}", kAtomPriority};
  if (std::isinf(v)) return v < 0 ? Code{"-\\infty", kUnaryPriority} : Code{"\\infty", kAtomPriority};
  // 15 significant digits for display, not the round-trip digits of ExactNumber.
  const std::string text = ClassicNumber(v, 15);
  // Used as a flag and as a value: nonzero only for negative numbers, including -0.0.
  const int sign = std::signbit(v) ? kUnaryPriority : 0;
  const std::string::size_type e = text.find('e');
  if (e == std::string::npos) return {text, sign ? sign : kAtomPriority};
  std::string mantissa = text.substr(0, e);
  std::string exponent = text.substr(e + 1);
  // Trace of 1.5e-7: the text "1.5e-07" splits into "1.5" and "-07". The sign is set aside, the
  // leading zero is dropped, and the result is "1.5 \cdot 10^{-7}".
  if (!exponent.empty() && exponent[0] == '+') exponent.erase(0, 1);
  const bool negativeExponent = !exponent.empty() && exponent[0] == '-';
  if (negativeExponent) exponent.erase(0, 1);
  while (exponent.size() > 1 && exponent[0] == '0') exponent.erase(0, 1);
  if (negativeExponent) exponent = "-" + exponent;
  const std::string power = "10^{" + exponent + "}";
  // Example: 1e20 gives "10^{20}", a power, and -1e20 gives "-10^{20}", a unary.
  if (mantissa == "1") return {power, kPowPriority};
  if (mantissa == "-1") return {"-" + power, kUnaryPriority};
  return {mantissa + " \\cdot " + power, sign ? sign : kMultPriority};
}

// Operations not listed give an empty name. WriteLatex handles negation, holders, sqrt and exp
// before it would call this.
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

// Underscores escaped for LaTeX; names hold nothing else it treats specially.
std::string LatexEscaped(const std::string& text) {
  std::string out;
  // Example: "max_len" becomes "max\_len".
  for (char c : text) out += c == '_' ? std::string("\\_") : std::string(1, c);
  return out;
}

// x, \mathit{len}, x_{1}, \mathit{len}_{2}, \mathit{max\_len}: the digits at
// the end, after an optional "_", are a subscript.
std::string LatexName(const std::string& name) {
  // Traces: "x1" gives x_{1}; "len_2" drops its "_" and gives \mathit{len}_{2}. "_1" keeps its "_"
  // because the base is one character long. It gives \mathit{\_}_{1}, since a lone "_" is not a
  // letter.
  std::string::size_type end = name.size();
  while (end > 0 && name[end - 1] >= '0' && name[end - 1] <= '9') --end;
  std::string base = name.substr(0, end);
  const std::string digits = name.substr(end);
  if (!digits.empty() && base.size() > 1 && base.back() == '_') base.pop_back();
  const bool letter = base.size() == 1 && base[0] != '_';
  const std::string shown = letter ? base : "\\mathit{" + LatexEscaped(base) + "}";
  return digits.empty() ? shown : shown + "_{" + digits + "}";
}

Code WriteLatex(const Element& n, const std::vector<std::string>& names) {
  switch (n.NodeClass()) {
    case 0:
      return LatexConstant(n.Evaluate());
    case 1:
      // The names were already converted by LatexName, so they are used as given.
      return {names[static_cast<const ElVar&>(n).index], kAtomPriority};
    default:
      break;
  }
  const int op = n.TypeCode();
  if (op == kOpHolder) return WriteLatex(Child(n), names);
  if (op == kOpNeg) {
    const Code c = WriteLatex(Child(n), names);
    // Atoms, powers and fractions need no grouping after a minus: -x^{2} and -\frac{a}{b} read
    // unambiguously.
    const bool bare = c.priority == kAtomPriority || c.priority == kPowPriority || c.priority == kFracPriority;
    return {"-" + (bare ? c.text : LatexGroup(c)), kUnaryPriority};
  }
  if (op == kOpSqrt) return {"\\sqrt{" + WriteLatex(Child(n), names).text + "}", kAtomPriority};
  // With power priority, an exp used as a base is grouped: \left(e^{x}\right)^{2}.
  if (op == kOpExp) return {"e^{" + WriteLatex(Child(n), names).text + "}", kPowPriority};
  if (n.Arity() == 1) return {std::string(LatexFunction(op)) + "\\left(" + WriteLatex(Child(n), names).text + "\\right)", kAtomPriority};
  const Code l = WriteLatex(Left(n), names);
  const Code r = WriteLatex(Right(n), names);
  // The braces delimit both operands, so neither is grouped. The fraction counts as bare next to
  // \cdot, but it is grouped as a base because only atoms stay bare there.
  if (op == kOpDiv) return {"\\frac{" + l.text + "}{" + r.text + "}", kFracPriority};
  if (op == kOpPow) return {(l.priority == kAtomPriority ? l.text : LatexGroup(l)) + "^{" + r.text + "}", kPowPriority};
  const int p = OperationTable[op].priority;
  // A right operand of equal priority stays bare only when both operations are associative: a + (b
  // + c) is written a + b + c, while a - (b - c) keeps its group. A negated right operand is
  // always grouped.
  const bool rightBare = r.priority != kUnaryPriority &&
                         (r.priority > p || (r.priority == p && OperationTable[op].associative &&
                                             OperationTable[Right(n).TypeCode()].associative));
  const std::string left = l.priority < p ? LatexGroup(l) : l.text;
  const std::string right = rightBare ? r.text : LatexGroup(r);
  // Multiplication is written with \cdot, and other operators are set apart by spaces.
  return {left + (op == kOpMult ? " \\cdot " : std::string(" ") + OperationTable[op].name + " ") + right, p};
}

}  // namespace

std::string ExactNumber(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // The fewest digits that read back, then the shortest text of those that
  // do: 100 is "100", not "1e+02".
  std::string best;
  // Trace of 100: one digit gives "1e+02", which reads back, so it becomes best. Two digits give
  // the same text. Three digits give "100", which is shorter and of size 3 <= 3, so the loop
  // stops. Seventeen digits are taken without checking because they always round-trip a double.
  for (int digits = 1; digits <= 17; ++digits) {
    const std::string text = ClassicNumber(value, digits);
    if (digits < 17 && ReadClassic(text) != value) continue;
    if (best.empty() || text.size() < best.size()) best = text;
    if (best.size() <= static_cast<std::size_t>(digits)) break;  // no later text is shorter
  }
  return best;
}

std::string ExportNameProblem(const std::vector<std::string>& names, ExportLanguage language,
                              const std::string& function) {
  // The general name rules come first; LaTeX has no reserved names beyond them.
  const std::string problem = VariableTable::NamesProblem(names);
  if (!problem.empty() || language == ExportLanguage::kLatex) return problem;
  // Only the first reserved name is reported.
  for (const std::string& name : names)
    if (KeptName(name, language, function))
      return Format(Tr("The variable name \"%s\" cannot be used in %s code: the language or the written code "
                       "needs it for itself").c_str(),
                    name.c_str(), language == ExportLanguage::kPython ? "Python" : "C");
  return std::string();
}

std::string FormulaPython(const Element& root, const std::string& name, const std::vector<std::string>& names,
                          std::string* error) {
  if (!NamesFit(root, names, ExportLanguage::kPython, name, error)) return std::string();
  std::string arguments, prepare;
  // Comma-joined argument names, reused as the target list of broadcast_arrays when there are
  // several.
  for (const std::string& n : names) arguments += (arguments.empty() ? "" : ", ") + n;
  // One argument becomes an array; several are broadcast to one shape, which
  // only repeats values, so every value is computed as for plain numbers.
  if (names.size() == 1) {
    prepare = "    " + names[0] + " = np.asarray(" + names[0] + ", dtype=float)\n";
  } else {
    prepare = "    " + arguments + " = np.broadcast_arrays(\n";
    for (size_t i = 0; i < names.size(); ++i)
      prepare += "        np.asarray(" + names[i] + ", dtype=float)" + (i + 1 < names.size() ? ",\n" : ")\n");
  }
  // errstate ignores NumPy's warnings, so divisions by zero or logs of negatives yield infinities
  // and NaNs silently. The last line broadcasts the result to the first argument's shape, which
  // all arguments share after broadcasting. A formula of constants thus still returns one value
  // per point. copy() turns broadcast_to's read-only view into an ordinary array.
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
         "def " + name + "(" + arguments + "):\n" +
         prepare +
         "    with np.errstate(all=\"ignore\"):\n"
         "        _fz_y = " + WriteCode(root, kPython, names).text + "\n"
         "    return np.broadcast_to(np.asarray(_fz_y, dtype=float), " + names[0] + ".shape).copy()\n";
}

std::string FormulaC(const Element& root, const std::string& name, const std::vector<std::string>& names,
                     std::string* error) {
  if (!NamesFit(root, names, ExportLanguage::kC, name, error)) return std::string();
  std::string arguments;
  // Example: names {x, y} give "double x, double y".
  for (const std::string& n : names) arguments += (arguments.empty() ? "double " : ", double ") + n;
  return "#include <math.h>\n"
         "\n"
         "/* a^b; negative infinity when an operand is not finite. */\n"
         "static inline double fz_pow(double a, double b) { return isfinite(a) && isfinite(b) ? pow(a, b) : -HUGE_VAL; }\n"
         "/* Arc tangent; negative infinity when the argument is not finite. */\n"
         "static inline double fz_atan(double v) { return isfinite(v) ? atan(v) : -HUGE_VAL; }\n"
         "/* e^v; positive infinity when the argument is not finite. */\n"
         "static inline double fz_exp(double v) { return isfinite(v) ? exp(v) : HUGE_VAL; }\n"
         "\n"
         "double " + name + "(" + arguments + ") { return " + WriteCode(root, kC, names).text + "; }\n";
}

std::string FormulaLatex(const Element& root, const std::vector<std::string>& names, std::string* error) {
  // LaTeX has no function name to collide with, so an empty one is passed. The raw names are
  // checked first, and their LaTeX forms are written after.
  if (!NamesFit(root, names, ExportLanguage::kLatex, std::string(), error)) return std::string();
  std::vector<std::string> shown;
  for (const std::string& name : names) shown.push_back(LatexName(name));
  return WriteLatex(root, shown).text;
}
