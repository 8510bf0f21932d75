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

class Element;

/// The shortest decimal form with "." that reads back as exactly `value`
/// ("0.1", "2", "-0", "1e+300"); "inf", "-inf", "nan" when not finite.
std::string ExactNumber(double value);

/// A Python source text: `import numpy as np`, the guard helpers and
/// `def NAME(x)` returning the formula's values as a float array shaped like x
/// (x may be a number or anything NumPy turns into an array). Floating-point
/// warnings are silenced inside the function: infinities and NaN come back as
/// values, as in the program.
std::string FormulaPython(const Element& root, const std::string& name = "f");

/// A C (also C++) source text: `#include <math.h>`, the guard helpers as
/// static inline functions and `double NAME(double x)`.
std::string FormulaC(const Element& root, const std::string& name = "formula");

/// The formula as a LaTeX math expression (without the math delimiters), for
/// reading: \frac for divisions, \cdot for products, \sqrt, e^{...}, \log_{10}.
/// It shows the mathematics, not the guards.
std::string FormulaLatex(const Element& root);
