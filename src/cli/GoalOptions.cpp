/*
 * Turns the goal options of the command line into a GoalDefinition and builds the goal from it.
 * ReadGoalOptions resets the goal's settings and table, then fills them from one of two sources:
 * --expr with --min, --max and --count, or a --points file read by PointsReader, which yields
 * either x,y points or a table of several inputs. BuildGoal runs ReadGoalOptions and then GetGoal.
 * Under --json it keeps the build's messages off stderr and prints the goal's last failure as a
 * JSON error object instead.
 */
#include "cli/GoalOptions.h"

#include "cli/CliOutput.h"
#include "goal/GoalColumns.h"
#include "goal/PointsReader.h"

// Each spec is the option's name, whether it takes a value, and the value's label.
std::vector<OptionSpec> GoalOptionSpecs() {
  return {{"--expr", true, "TEXT"},    {"--min", true, "A"},     {"--max", true, "B"},
          {"--points", true, "FILE"}, {"--columns", true, "X,Y|A,B,...:Y"}, {"--count", true, "N"}, {"--apcf", true, "K"}};
}

// Reads the option's value as a number in the user's format. Every caller here checks Has first.
bool NumberOption(const CliArgs& args, const char* name, double& value, bool json) {
  return NumberArgument(name, args.Value(name), value, json);
}

int ReadGoalOptions(const CliArgs& args, GoalDefinition& goal, bool json) {
  const bool expr = args.Has("--expr"), points = args.Has("--points");
  // expr == points is true when both options are given or neither is.
  if (expr == points) return UsageError("give either --expr with --min, --max and --count, or --points", json);
  if (args.Has("--columns") && !points) return UsageError("--columns goes with --points", json);
  GoalSettings& s = goal.settings;
  // Resets settings and the table so that nothing from an earlier use of goal carries over. --apcf
  // is read for both sources, but a table goal later rejects it.
  s = GoalSettings();
  goal.SetTable(GoalTable());
  s.expressionSource = expr;
  if (args.Has("--apcf") && !IntOption(args, "--apcf", 0, 100, s.apcf, json)) return kExitUsage;
  if (expr) {
    if (!args.Has("--min") || !args.Has("--max") || !args.Has("--count"))
      return UsageError("an expression goal needs --min, --max and --count", json);
    s.expression = args.Value("--expr");
    if (!NumberOption(args, "--min", s.minX, json) || !NumberOption(args, "--max", s.maxX, json) ||
        !IntOption(args, "--count", 2, 2147483647, s.pointsCount, json))
      return kExitUsage;
  } else {
    const std::string path = args.Value("--points");
    PointsReader reader;
    std::string error;
    const std::string columns = args.Value("--columns");
    // A colon in --columns selects a table ("a,b:y"). Without one, it names the x and y columns
    // ("1,3").
    if (args.Has("--columns") &&
        !(columns.find(':') != std::string::npos ? reader.ChooseTable(columns, error)
                                                 : reader.ChooseColumns(columns, error)))
      return UsageError("--columns: " + error, json);
    // Without a choice, rows of more than two numeric columns are a table.
    reader.AllowTable(!args.Has("--columns"));
    if (!reader.ReadFile(path)) {
      ReportFailure(reader.Error(), json);
      return kExitFailure;
    }
    LogVerbose(reader.Description());
    if (reader.IsTable()) {
      if (args.Has("--count") || args.Has("--apcf"))
        return UsageError("--count and --apcf do not apply to a table of several inputs", json);
      if (!args.Has("--columns")) {
        std::string inputs;
        for (std::size_t i = 0; i < reader.InputColumns().size(); ++i)
          inputs += Format("%s%s (column %d)", i ? ", " : "", reader.Table().names[i].c_str(),
                           reader.InputColumns()[i] + 1);
        LogWarning(Format("%s has %d columns: a table of the inputs %s and the output %s, the last numeric column "
                          "(--columns A,B,...:Y or X,Y chooses others)",
                          path.c_str(), reader.ColumnCount(), inputs.c_str(), reader.Table().yName.c_str()));
      }
      // An empty problem text means SetTable accepted the table. The function then returns early
      // and skips the point branch.
      const std::string problem = goal.SetTable(reader.TakeTable());
      if (!problem.empty()) {
        ReportFailure(path + ": " + problem, json);
        return kExitFailure;
      }
      goal.InputChanged();
      return kExitOk;
    }
    if (reader.ColumnCount() > 2 && !args.Has("--columns"))
      LogWarning(Format("%s has %d columns; x and y are read from columns %d and %d (--columns X,Y chooses others)",
                        path.c_str(), reader.ColumnCount(), reader.XColumn() + 1, reader.YColumn() + 1));
    if (reader.RepeatedXCount() > 0) LogWarning(reader.RepeatedXWarning());
    // One point for each x, as building the goal keeps them, and as many goal
    // points: the file's own, none made up between them unless --count asks.
    SetPointsGoal(goal, reader.TakePoints());
    // --count is read only after the points are set. When it is absent, the goal keeps the file's
    // own points.
    if (args.Has("--count") && !IntOption(args, "--count", 2, 2147483647, s.pointsCount, json))
      return kExitUsage;
  }
  goal.InputChanged();
  return kExitOk;
}

// status is always set. Null is returned after an option failure, which is already reported, or
// after a failed build. In the JSON branch the quiet reporter's scope ends before PrintJson, so
// the previous reporter is back in place, and the build's message reaches the user only through
// LastFailure.
const GoalData* BuildGoal(const CliArgs& args, GoalDefinition& goal, bool json, int& status) {
  status = ReadGoalOptions(args, goal, json);
  if (status != kExitOk) return nullptr;
  const GoalData* data;
  if (json) {
    ScopedQuietReporter quiet;
    data = goal.GetGoal(false);
  } else {
    data = goal.GetGoal(false);
  }
  if (data) return data;
  if (json) {
    const GoalFailure& f = goal.LastFailure();
    PrintJson({{"error", {{"level", f.level == LogLevel::Error ? "error" : "warning"}, {"message", f.message}}}});
  }
  status = kExitFailure;
  return nullptr;
}
