// Verbs on goals and on judging formulas: goal, range, fitness.

#include <iostream>

#include "cli/CliOutput.h"
#include "cli/GoalOptions.h"
#include "cli/ParamOptions.h"
#include "cli/VariableOptions.h"
#include "cli/Verbs.h"
#include "engine/Variant.h"
#include "expr/Compiler.h"
#include "expr/NumberFormat.h"

namespace {

// Prints a heading with the point count, then one tab-separated x and y line per point. y is read
// at x's indices, so it must hold at least x.size() values.
void PrintPoints(const char* title, const std::vector<double>& x, const std::vector<double>& y) {
  std::cout << title << " (" << x.size() << "):\n";
  for (size_t i = 0; i < x.size(); ++i) std::cout << FormatNumber(x[i]) << '\t' << FormatNumber(y[i]) << '\n';
}

void PrintValue(const char* name, double value) { std::cout << name << ": " << FormatNumber(value) << '\n'; }

// A table goal: its variables with their ranges, then every row.
int PrintTableGoal(const GoalDefinition& goal, const GoalData& g, const VariableTable& vars, bool json) {
  // The JSON columns come from the built data g, with column c keyed by the name of variable c, so
  // the table must hold a variable for every data column. The text rows come from the GoalTable t
  // instead.
  const GoalTable& t = goal.Table();
  if (json) {
    nlohmann::json columns = nlohmann::json::object();
    for (std::size_t c = 0; c < g.ColumnCount(); ++c) columns[vars[c].name] = JsonNumbers(g.Column(c));
    PrintJson({{"variables", VariablesJson(vars)},
               {"rows", g.y.size()},
               {"columns", columns},
               {"yName", t.yName},
               {"y", JsonNumbers(g.y)},
               {"yMin", JsonNumber(g.yMin)},
               {"yMax", JsonNumber(g.yMax)},
               {"constRange", JsonNumber(g.constRange)}});
    return kExitOk;
  }
  // Text output: each variable's range, then PrintTableRows writes a header line and the rows,
  // then the y extents and constRange.
  std::cout << "variables:\n";
  for (std::size_t i = 0; i < vars.size(); ++i)
    std::cout << vars[i].name << ": " << FormatNumber(vars[i].min) << " to " << FormatNumber(vars[i].max) << '\n';
  std::cout << "rows (" << g.y.size() << "):\n";
  PrintTableRows(t);
  PrintValue("yMin", g.yMin);
  PrintValue("yMax", g.yMax);
  PrintValue("constRange", g.constRange);
  return kExitOk;
}

// Any positional argument returns kExitUsage without a message from this function. The table
// starts with the single variable x.
int RunGoal(const CliArgs& args, bool json) {
  if (!args.Positional().empty()) return kExitUsage;
  VariableTable table("x");
  GoalDefinition goal(table);
  int status;
  // BuildGoal has already reported a failure, and status then holds kExitUsage or kExitFailure,
  // which is passed straight through.
  const GoalData* g = BuildGoal(args, goal, json, status);
  if (!g) return status;
  // Table goals print through PrintTableGoal. The rest of this function handles point goals, whose
  // data holds x and y vectors.
  if (goal.IsTable()) return PrintTableGoal(goal, *g, table, json);
  if (json) {
    nlohmann::json out = {{"variables", VariablesJson(table)},
                          {"x", JsonNumbers(g->x)},
                          {"y", JsonNumbers(g->y)},
                          {"additionalX", JsonNumbers(g->additionalX)},
                          {"additionalY", JsonNumbers(g->additionalY)},
                          {"yMin", JsonNumber(g->yMin)},
                          {"yMax", JsonNumber(g->yMax)},
                          {"xFirst", JsonNumber(g->xFirst)},
                          {"xLast", JsonNumber(g->xLast)},
                          {"constRange", JsonNumber(g->constRange)},
                          {"rangeWarning", goal.RangeWarning()}};
    // Only a goal read from points carries gridPoints. An expression goal leaves the key out of
    // the object.
    if (!goal.settings.expressionSource) {
      // The grid the goal was built from: sorted, one point for each x.
      nlohmann::json grid = nlohmann::json::array();
      for (const GoalPoint& p : goal.gridPoints) grid.push_back({JsonNumber(p.x), JsonNumber(p.y)});
      out["gridPoints"] = grid;
    }
    PrintJson(out);
    return kExitOk;
  }
  // The text output omits rangeWarning and the grid points, which only the JSON object carries.
  PrintPoints("goal points", g->x, g->y);
  PrintPoints("additional points", g->additionalX, g->additionalY);
  PrintValue("yMin", g->yMin);
  PrintValue("yMax", g->yMax);
  PrintValue("xFirst", g->xFirst);
  PrintValue("xLast", g->xLast);
  PrintValue("constRange", g->constRange);
  return kExitOk;
}

// The ranges of several variables: --var NAME=A:B for each; the variables
// are those of --vars or --project, or else the names in the order given.
int ReadVariableRanges(const CliArgs& args, VariableTable& table, bool json) {
  // First parses every spec and keeps names and ranges in the order given, then sets up the table,
  // then assigns the ranges. For "--var t=0:2", equals is 1 and the colon, searched from the '=',
  // is 3, so a reads "0" and b reads "2". A colon before the '=' stays part of the name.
  const std::vector<std::string> specs = args.Values("--var");
  std::vector<std::string> names;
  std::vector<std::pair<double, double>> ranges;
  for (const std::string& spec : specs) {
    const std::size_t equals = spec.find('='), colon = spec.find(':', equals == std::string::npos ? 0 : equals);
    if (equals == std::string::npos || colon == std::string::npos)
      return UsageError("--var " + spec + ": give a variable's range as NAME=A:B", json);
    double a, b;
    const std::string name = spec.substr(0, equals);
    // The `what` prefixes make a bad number read as "--var t=..." or "--var t=A:...".
    // NumberArgument has already reported it, so only the status is returned.
    if (!NumberArgument("--var " + name + "=", spec.substr(equals + 1, colon - equals - 1), a, json) ||
        !NumberArgument("--var " + name + "=A:", spec.substr(colon + 1), b, json))
      return kExitUsage;
    // A non-empty RangeProblem text means a and b do not make a usable range. Here it is a usage
    // error, whereas RunRange reports a bad --min/--max pair as a failure.
    const std::string problem = GoalDefinition::RangeProblem(a, b);
    if (!problem.empty()) return UsageError("--var " + spec + ": " + problem, json);
    names.push_back(name);
    ranges.emplace_back(a, b);
  }
  // With --vars or --project, those options supply the variables and each --var must name one of
  // them. Otherwise the --var names, in order, become the variables once NamesProblem finds
  // nothing wrong with them.
  if (args.Has("--vars") || args.Has("--project")) {
    if (const int status = ReadVariableOptions(args, table, json); status != kExitOk) return status;
  } else {
    const std::string problem = VariableTable::NamesProblem(names);
    if (!problem.empty()) return UsageError("--var: " + problem, json);
    table.SetNames(names);
  }
  // given marks the variables that received a range. When the table comes from --vars or
  // --project, a name given twice keeps its later range.
  std::vector<bool> given(table.size(), false);
  for (std::size_t k = 0; k < names.size(); ++k) {
    const int index = table.Find(names[k]);
    if (index < 0)
      return UsageError("--var " + specs[k] + ": there is no variable " + names[k] + " (the variables are: " +
                            NameList(table) + ")",
                        json);
    table[static_cast<std::size_t>(index)].min = ranges[k].first;
    table[static_cast<std::size_t>(index)].max = ranges[k].second;
    given[static_cast<std::size_t>(index)] = true;
  }
  // Every variable needs a range. The first one without a range is the one reported.
  for (std::size_t i = 0; i < table.size(); ++i)
    if (!given[i]) return UsageError("--var: the range of " + table[i].name + " is missing (--var " + table[i].name + "=A:B)", json);
  return kExitOk;
}

// Needs exactly one positional formula. It takes either --var ranges, or --min and --max for a
// table of one variable: x, or the single variable of --vars or --project.
int RunRange(const CliArgs& args, bool json) {
  if (args.Positional().size() != 1) return kExitUsage;
  VariableTable table("x");
  if (args.Has("--var")) {
    if (args.Has("--min") || args.Has("--max")) return UsageError("give either --min and --max, or --var", json);
    if (const int status = ReadVariableRanges(args, table, json); status != kExitOk) return status;
  } else {
    if (args.Has("--vars") || args.Has("--project")) {
      if (const int status = ReadVariableOptions(args, table, json); status != kExitOk) return status;
      // With more than one variable, --min and --max cannot say which variable they bound, so
      // --var is required.
      if (table.size() != 1) return UsageError("give each variable's range with --var NAME=A:B", json);
    }
    if (!args.Has("--min") || !args.Has("--max")) return UsageError("range needs --min and --max", json);
    if (!NumberOption(args, "--min", table[0].min, json) || !NumberOption(args, "--max", table[0].max, json))
      return kExitUsage;
    const std::string rangeProblem = GoalDefinition::RangeProblem(table[0].min, table[0].max);
    // Unlike a bad --var range, a bad --min/--max pair ends with kExitFailure rather than
    // kExitUsage.
    if (!rangeProblem.empty()) {
      ReportFailure(rangeProblem, json);
      return kExitFailure;
    }
  }
  // The formula is compiled only after the table holds its final names and ranges, so its names
  // resolve against them. ValueRange fills lower and upper over those ranges, and RangeCheck gives
  // the pass flag.
  auto tree = CompileOrReport(args.Positional()[0], table, json);
  if (!tree) return kExitFailure;
  double lower, upper;
  tree->ValueRange(lower, upper);
  const bool pass = tree->RangeCheck();
  if (json) {
    PrintJson({{"lower", JsonNumber(lower)}, {"upper", JsonNumber(upper)}, {"pass", pass}});
  } else {
    PrintValue("lower", lower);
    PrintValue("upper", upper);
    std::cout << "pass: " << (pass ? "yes" : "no") << '\n';
  }
  return kExitOk;
}

// Parameter options are read first, so a bad --kind, --weight or --places fails before any goal
// file is read. The goal is built before the formula is compiled, so goal errors come before
// compile errors.
int RunFitness(const CliArgs& args, bool json) {
  if (args.Positional().size() != 1) return kExitUsage;
  // The judging parameters: relative point scores, weight 0.01, no rounding
  // unless given.
  SynthesisParams p;
  p.roundingPlaces = -1;
  const int optionStatus = ReadParamOptions(args, p, json);
  if (optionStatus != kExitOk) return optionStatus;
  VariableTable table("x");
  GoalDefinition goal(table);
  int status;
  const GoalData* g = BuildGoal(args, goal, json, status);
  if (!g) return status;
  auto tree = CompileOrReport(args.Positional()[0], table, json);
  if (!tree) return kExitFailure;
  Variant v;
  // v keeps a pointer to tree. Because v is declared later, it is destroyed before tree at the end
  // of the function.
  v.Setup(g, &table, p.roundingPlaces, static_cast<std::uint32_t>(p.pointFitness), p.weightFactor, tree.get(), true);
  const double mainScore = v.GetMainScore(), mainFitness = v.GetMainFitness();
  const double allScore = v.GetAllScore(), fitness = v.GetFitness();
  // All the scores and checks are taken after Setup and before any output, so the text and JSON
  // branches print the same values.
  const bool rangeOk = v.CheckRange(false);
  const VariantDifferences d = v.Differences();
  if (json) {
    PrintJson({{"mainScore", JsonNumber(mainScore)},
               {"mainFitness", JsonNumber(mainFitness)},
               {"allScore", JsonNumber(allScore)},
               {"fitness", JsonNumber(fitness)},
               {"nonFinite", v.nonFinite},
               {"rangeOk", rangeOk},
               {"maxDifference", JsonNumber(d.maxDifference)},
               {"mainDifferenceSum", JsonNumber(d.mainDifferenceSum)},
               {"allDifferenceSum", JsonNumber(d.allDifferenceSum)},
               {"elements", v.ElementCount()}});
    return kExitOk;
  }
  PrintValue("mainScore", mainScore);
  PrintValue("mainFitness", mainFitness);
  PrintValue("allScore", allScore);
  PrintValue("fitness", fitness);
  std::cout << "nonFinite: " << (v.nonFinite ? "yes" : "no") << '\n';
  std::cout << "rangeOk: " << (rangeOk ? "yes" : "no") << '\n';
  PrintValue("maxDifference", d.maxDifference);
  PrintValue("mainDifferenceSum", d.mainDifferenceSum);
  PrintValue("allDifferenceSum", d.allDifferenceSum);
  std::cout << "elements: " << v.ElementCount() << '\n';
  return kExitOk;
}

// Returns a copy of a with b appended. The order is a's specs, then b's.
std::vector<OptionSpec> With(std::vector<OptionSpec> a, const std::vector<OptionSpec>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace

// Each Verb is its name, usage line, description, option specs and runner. range adds --min, --max
// and --var to the variable options, and fitness adds the judging options to the goal options.
std::vector<Verb> EngineVerbs() {
  return {
      {"goal", "<goal options>", "build the goal and print its points and extents", GoalOptionSpecs(), RunGoal},
      {"range", "EXPR --min A --max B | EXPR [--vars A,B,... | --project FILE.flx] --var NAME=A:B ...",
       "print the formula's value range over [A, B], or over each variable's range, and the rangecheck",
       With({{"--min", true, "A"}, {"--max", true, "B"}, {"--var", true, "NAME=A:B"}}, VariableOptionSpecs()),
       RunRange},
      {"fitness", "EXPR <goal options>", "judge the formula against the goal",
       With(GoalOptionSpecs(), {{"--kind", true, "relative|exponential"}, {"--weight", true, "W"}, {"--places", true, "P"}}), RunFitness},
  };
}
