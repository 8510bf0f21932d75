#pragma once
// A formula written for other programs: Python with NumPy, C, LaTeX.
//
// The Python and C forms compute exactly what Element::Evaluate computes, in
// the same order of operations: the three guarded operations (a power with an
// operand that is not finite gives negative infinity, the arc tangent of a
// value that is not finite negative infinity, the exponential of a value that
// is not finite positive infinity) go through small helper functions written
// with the code, every two-operand operation keeps the tree's grouping (a
// right operand of equal priority is parenthesised even where the program's
// own text leaves it bare), and constants are written with as many digits as
// it takes to read back the same double. Numbers never follow the user's
// regional format here: other programs read "." only.

#include <string>
#include <vector>

class Element;

/// The shortest decimal form with "." that reads back as exactly `value`
/// ("0.1", "2", "-0", "1e+300"); "inf", "-inf", "nan" when not finite.
std::string ExactNumber(double value);

/// The forms a formula is written in for other programs.
enum class ExportLanguage { kPython, kC, kLatex };

/// Why `names` cannot be the variables of a formula written in `language`
/// as the function `function` (Python and C), translated and naming the
/// first variable at fault, or an empty text when they can. The names must
/// make a valid set of variable names (VariableTable::NamesProblem). Python
/// and C code also refuse a name the language keeps for itself (Python's
/// keywords; the keywords of C and C++, identifiers the C standard reserves
/// and the constants <math.h> defines), a name the written code uses
/// itself (np and float in Python; the C math functions the formula calls),
/// any name beginning with "_fz_" or "fz_" (the code's own helpers) and
/// `function`. LaTeX takes every valid name.
std::string ExportNameProblem(const std::vector<std::string>& names, ExportLanguage language,
                              const std::string& function = std::string());

/// A Python source text: `import numpy as np`, the guard helpers and
/// `def NAME(a, b, ...)`, one argument per name of `names`, in order; the
/// tree's variable of index i is names[i]. The arguments may be numbers or
/// anything NumPy turns into arrays of shapes that broadcast together; the
/// function returns the formula's values as a float array of the broadcast
/// shape, also where the formula reads none of them. Floating-point warnings
/// are silenced inside the function: infinities and NaN come back as values,
/// as in the program.
/// Returns an empty text when ExportNameProblem refuses `names` or the tree
/// reads a variable past the end of `names`; `error`, when not null, then
/// receives the reason and is cleared otherwise.
std::string FormulaPython(const Element& root, const std::string& name = "f",
                          const std::vector<std::string>& names = {"x"}, std::string* error = nullptr);

/// A C (also C++) source text: `#include <math.h>`, the guard helpers as
/// static inline functions and `double NAME(double a, double b, ...)`, one
/// argument per name of `names`. Refuses names as FormulaPython does.
std::string FormulaC(const Element& root, const std::string& name = "formula",
                     const std::vector<std::string>& names = {"x"}, std::string* error = nullptr);

/// The formula as a LaTeX math expression (without the math delimiters), for
/// reading: \frac for divisions, \cdot for products, \sqrt, e^{...}, \log_{10}.
/// It shows the mathematics, not the guards. A variable's name shows as one
/// letter as it is, a longer name as one word in \mathit{}, and digits at the
/// end of a name (after an optional "_") as a subscript: x1 and x_1 give
/// x_{1}, len2 gives \mathit{len}_{2}. Refuses names as FormulaPython does.
std::string FormulaLatex(const Element& root, const std::vector<std::string>& names = {"x"},
                         std::string* error = nullptr);
