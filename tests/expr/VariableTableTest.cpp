// The rules for variable names: what a table goal may call its columns.

#include "expr/VariableTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(VariableTable, NamesFollowTheRulesOfFormulaText) {
  const struct {
    std::string name;
    bool good;
  } cases[] = {
      {"x", true},       {"x1", true},      {"_", true},      {"len_2", true},  {"Sin", true},
      {"sinx", true},    {"inf1", true},    {std::string(30, 'a'), true},
      {"", false},       {std::string(31, 'a'), false},       {"1x", false},    {"a-b", false},
      {"a b", false},    {"\xc3\xa4", false},                 {"sin", false},   {"ln", false},
      {"inf", false},    {"ind", false},
  };
  for (const auto& c : cases) {
    const std::string problem = VariableTable::NameProblem(c.name);
    EXPECT_EQ(problem.empty(), c.good) << c.name << ": " << problem;
    // A good name alone is a good set of names; a bad one spoils any set.
    EXPECT_EQ(VariableTable::NamesProblem({c.name}), problem) << c.name;
    EXPECT_EQ(VariableTable::NamesProblem({"a", c.name}).empty(), c.good) << c.name;
  }
}

TEST(VariableTable, ASetOfNamesHoldsOneToSixteenDifferentNames) {
  std::vector<std::string> sixteen;
  for (size_t i = 0; i < VariableTable::kMaxVariables; ++i) sixteen.push_back("x" + std::to_string(i + 1));
  std::vector<std::string> seventeen = sixteen;
  seventeen.push_back("y");
  const struct {
    std::vector<std::string> names;
    const char* problem;
  } cases[] = {
      {sixteen, ""},
      {{"a", "b", "A"}, ""},  // names are told apart by case
      {{}, "A goal has from 1 to 16 input variables"},
      {seventeen, "A goal has from 1 to 16 input variables"},
      {{"a", "b", "a"}, "The variable name \"a\" is used twice"},
      {{"a", "1b", "1b"}, "The variable name \"1b\" must begin with a letter or \"_\""},
  };
  for (const auto& c : cases) EXPECT_EQ(VariableTable::NamesProblem(c.names), c.problem);
}
