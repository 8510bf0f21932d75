#pragma once
// The variables that ElVar nodes read. A one-variable project has the single
// variable "x"; a table goal names one variable per input column. Each
// synthesis worker evaluates through a copy of its own.

#include <cstddef>
#include <string>
#include <vector>

/// One variable: its name in formulas, its current value and its range.
struct Variable {
  std::string name;
  double value = 0.0;
  double min = 0.0;
  double max = 0.0;
};

/// Ordered array of variables. A variable's position is what ElVar stores and
/// what the tree encoding writes, so the order is part of the stored format;
/// the encoding has room for at most 64 variables.
class VariableTable {
 public:
  /// Most input variables a goal may have.
  static constexpr std::size_t kMaxVariables = 16;
  /// Longest variable name, in bytes.
  static constexpr std::size_t kMaxNameLength = 30;

  VariableTable() = default;
  /// A table holding exactly one variable named `name`, all numbers 0.
  explicit VariableTable(const std::string& name) { Add(name); }

  /// Appends a variable with all numbers 0 and returns its index.
  std::size_t Add(const std::string& name) {
    items_.push_back(Variable{name, 0.0, 0.0, 0.0});
    return items_.size() - 1;
  }
  /// Makes the table exactly these variables, in this order, all numbers 0.
  /// Trees bound to the table keep reading it: they hold the table and an
  /// index, not a variable. The caller checks the names (NamesProblem).
  void SetNames(const std::vector<std::string>& names) {
    items_.clear();
    for (const std::string& name : names) Add(name);
  }
  /// The variables' names, in order.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const Variable& v : items_) names.push_back(v.name);
    return names;
  }
  /// Index of the first variable called `name`, or -1.
  int Find(const std::string& name) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
      if (items_[i].name == name) return static_cast<int>(i);
    return -1;
  }
  std::size_t size() const { return items_.size(); }
  Variable& operator[](std::size_t i) { return items_[i]; }
  const Variable& operator[](std::size_t i) const { return items_[i]; }

  /// Why `name` cannot name a variable, translated, or an empty text when it
  /// can: a name is [A-Za-z_][A-Za-z0-9_]*, at most kMaxNameLength bytes, and
  /// neither a function name nor "inf" or "ind" (which formulas read as
  /// numbers).
  static std::string NameProblem(const std::string& name);
  /// Why `names` cannot name a table goal's variables, translated, or an
  /// empty text: 1 to kMaxVariables names, each valid (NameProblem) and
  /// different from the others.
  static std::string NamesProblem(const std::vector<std::string>& names);

 private:
  std::vector<Variable> items_;
};
