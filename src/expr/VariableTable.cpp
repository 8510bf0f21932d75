/*
 * Checks proposed variable names. NameProblem tests one name in a fixed order (empty, length,
 * first character, all characters, reserved words) and returns the first reason it finds,
 * translated. NamesProblem checks the count first, then each name in turn, and stops at the first
 * failure.
 */
#include "expr/VariableTable.h"

#include <set>

#include "common/Log.h"
#include "expr/OperationTable.h"

namespace {
// Only ASCII letters count here, and "_" counts as a letter, so a name may begin with it.
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

std::string VariableTable::NameProblem(const std::string& name) {
  if (name.empty()) return Tr("A variable name may not be empty");
  if (name.size() > kMaxNameLength)
    return Format(Tr("The variable name \"%s\" is longer than %d characters").c_str(), name.c_str(),
                  static_cast<int>(kMaxNameLength));
  if (!IsLetter(name[0]))
    return Format(Tr("The variable name \"%s\" must begin with a letter or \"_\"").c_str(), name.c_str());
  for (char c : name)
    if (!IsLetter(c) && !IsDigit(c))
      return Format(Tr("The variable name \"%s\" may hold only letters, digits and \"_\"").c_str(), name.c_str());
  // The reserved-word test runs after the character tests, so a well-formed name is refused only
  // when it is "inf", "ind" or the name of a row of OperationTable.
  bool reserved = name == "inf" || name == "ind";
  for (int row = 0; row < kOperationCount && !reserved; ++row)
    reserved = name == OperationTable[row].name;
  if (reserved)
    return Format(Tr("\"%s\" cannot name a variable: formulas read it as a function or a number").c_str(),
                  name.c_str());
  return std::string();
}

std::string VariableTable::NamesProblem(const std::vector<std::string>& names) {
  if (names.empty() || names.size() > kMaxVariables)
    return Format(Tr("A goal has from 1 to %d input variables").c_str(), static_cast<int>(kMaxVariables));
  std::set<std::string> seen;
  for (const std::string& name : names) {
    const std::string problem = NameProblem(name);
    if (!problem.empty()) return problem;
    // Each name is checked for validity before it is checked for a repeat. {"x","x"} reports "used
    // twice", but {"1","1"} reports the first-letter problem.
    if (!seen.insert(name).second)
      return Format(Tr("The variable name \"%s\" is used twice").c_str(), name.c_str());
  }
  return std::string();
}
