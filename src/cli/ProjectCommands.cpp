// Verbs on project files: new, dump, add.

#include <sys/stat.h>

#include <iostream>

#include "cli/CliOutput.h"
#include "cli/GoalOptions.h"
#include "cli/ParamOptions.h"
#include "cli/ProjectOutput.h"
#include "cli/Verbs.h"
#include "document/ProjectFile.h"
#include "expr/Compiler.h"
#include "expr/NumberFormat.h"

namespace {

// Follows symbolic links; true whenever stat succeeds on the path.
bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// Loads a project. The reader's messages go to stderr; with --json the last
// of them ("Error reading file: ...") is also printed as the error object.
bool Load(const std::string& path, Document& doc, bool json) {
  const bool ok = LoadProjectFile(path, doc);
  if (!ok && json) ReportFailure(TheReporter().lastProblem, true);
  return ok;
}

// Takes the one-writer lock on a project. A refusal goes to stderr; with
// --json it is also printed as the error object.
bool LockOrReport(const std::string& path, FileLock& lock, bool json) {
  if (LockProjectFile(path, lock)) return true;
  if (json) ReportFailure(TheReporter().lastProblem, true);
  return false;
}

int RunNew(const CliArgs& args, bool json) {
  // Returns kExitUsage without a message unless exactly one path is given.
  if (args.Positional().size() != 1) return kExitUsage;
  const std::string path = args.Positional()[0];
  if (Exists(path) && !args.Has("--force")) {
    ReportFailure(Format(Tr("%s already exists; give --force to replace it").c_str(), path.c_str()), json);
    return kExitFailure;
  }
  Document doc;
  // A new goal searches with the evolution unless --method says otherwise.
  doc.params.searchMethod = SynthesisParams::kSearchEvolution;
  // Read after the evolution default is set, so --method can override it and the classic-only
  // warning sees evolution when --method is absent.
  int status = ReadParamOptions(args, doc.params, json);
  if (status != kExitOk) return status;
  // BuildGoal returns null with `status` set; parameter problems are reported before goal problems
  // because the parameters are read first.
  if (!BuildGoal(args, doc.goal, json, status)) return status;
  // Replacing a project another program is writing would lose its work.
  FileLock lock;
  // The lock is taken only once the goal is built, so a bad goal never touches the file; a refused
  // lock skips the save, and the save uses the same lock.
  if (!LockOrReport(path, lock, json) || !SaveProjectFile(path, doc, WriteHooks(), &lock)) return kExitFailure;
  if (json)
    PrintJson({{"saved", path}});
  else
    std::cout << "created " << path << '\n';
  return kExitOk;
}

// Four decimals in the user's number format.
std::string Percent(double fraction) { return Format("%.4f%%", fraction * 100); }

// CalmText adds the count of formulas refused between points only for methods other than classic.
void PrintStats(const char* title, const PeriodStats& s, const SynthesisParams& params) {
  std::cout << title << ": processed " << s.processed << ", seconds " << s.seconds << ", improvements "
            << s.improvements << ", rangecheck errors " << s.rangecheckErrors << CalmText(s, params) << '\n';
}

// A table goal: its size and names, and with `rows` every row.
nlohmann::json TableJson(const GoalTable& t, bool rows) {
  // "rows" always holds the row count; the values themselves are added only when `rows` is true.
  nlohmann::json out = {{"names", t.names}, {"yName", t.yName}, {"rows", t.Rows()}};
  if (rows) {
    nlohmann::json columns = nlohmann::json::object();
    // Each column is keyed by the input name at the same index, so names and columns are read in
    // step.
    for (std::size_t c = 0; c < t.columns.size(); ++c) columns[t.names[c]] = JsonNumbers(t.columns[c]);
    out["columns"] = columns;
    out["y"] = JsonNumbers(t.y);
  }
  return out;
}

// For inputs a and b with output y and 5 rows this prints "a table of 5 rows, inputs a, b, output
// y", then the rows on request.
void PrintTable(const GoalTable& t, bool rows) {
  std::cout << "a table of " << t.Rows() << " rows, inputs";
  for (std::size_t i = 0; i < t.names.size(); ++i) std::cout << (i ? ", " : " ") << t.names[i];
  std::cout << ", output " << t.yName << '\n';
  if (rows) PrintTableRows(t);
}

int RunDump(const CliArgs& args, bool json) {
  if (args.Positional().size() != 1) return kExitUsage;
  Document doc;
  if (!Load(args.Positional()[0], doc, json)) return kExitFailure;
  const SynthesisParams& p = doc.params;
  const GoalSettings& g = doc.goal.settings;
  const bool rows = args.Has("--rows");
  // The JSON branch prints one object and returns before any text output; "table" is null for
  // goals that are not tables.
  if (json) {
    nlohmann::json results = nlohmann::json::array();
    // Results are walked as a linked list from Head through next, in the list's stored order.
    for (ResultEntry* e = doc.results.Head(); e; e = e->next) results.push_back(ResultJson(*e));
    nlohmann::json pendings = nlohmann::json::array();
    for (const auto& pv : doc.pendings.All()) pendings.push_back(PendingJson(*pv));
    nlohmann::json points = nlohmann::json::array();
    // Each grid point becomes an [x, y] pair written through JsonNumber.
    for (const GoalPoint& pt : doc.goal.gridPoints) points.push_back({JsonNumber(pt.x), JsonNumber(pt.y)});
    PrintJson({{"version", doc.version},
               {"params", RecordJson(ParamsRecord(p))},
               {"results", results},
               {"nextId", doc.results.nextId},
               {"pendings", pendings},
               {"stats", {{"total", StatsJson(AllRuns(doc))}, {"current", StatsJson(doc.stats.currentStats)}}},
               {"goal",
                {{"built", doc.goal.goalBuilt},
                 {"expressionSource", g.expressionSource},
                 {"pointsCount", g.pointsCount},
                 {"apcf", g.apcf},
                 {"interpolation", g.interpolation},
                 {"minX", JsonNumber(g.minX)},
                 {"maxX", JsonNumber(g.maxX)},
                 {"expression", g.expression},
                 {"points", points},
                 {"table", doc.goal.IsTable() ? TableJson(doc.goal.Table(), rows) : nlohmann::json()}}},
               {"view", {{"sortByFitness", doc.view.sortByFitness}, {"followBest", doc.view.followBest}}},
               {"variables", VariablesJson(doc.variables)}});
    return kExitOk;
  }
  // The version keeps the minor number in its low four bits and the major above them: 0x23 prints
  // as 2.3.
  std::cout << "version: " << (doc.version >> 4) << '.' << (doc.version & 0xf) << '\n';
  // restartValue counts seconds or processed variants as restartByTime says; a negative
  // roundingPlaces prints as off.
  std::cout << "parameters: restart after " << p.restartValue << (p.restartByTime ? " seconds" : " processed variants")
            << " without progress; rangecheck " << (p.rangeCheck ? "on" : "off") << "; " << p.threadCount
            << " thread(s)" << (p.lowPriority ? " at low priority" : "") << "; mutation cycles " << p.mutationCycles
            << "; rounding " << (p.roundingPlaces < 0 ? std::string("off") : std::to_string(p.roundingPlaces) + " places")
            << "; cancellation " << (p.cancelConstants ? "on" : "off") << "; weight factor "
            << FormatNumber(p.weightFactor) << "; point fitness "
            << (p.pointFitness ? "exponential" : "relative to y range") << '\n';
  std::cout << "search method: " << SearchMethodName(p.searchMethod);
  // The evolution's settings are printed only for non-classic methods, matching the parameter
  // reader that warns the classic method ignores them.
  if (p.searchMethod != SynthesisParams::kSearchClassic)
    std::cout << "; population " << p.populationSize << " per thread; constant fitting "
              << (p.fitConstants ? "on" : "off") << "; at most " << p.maxElements << " elements";
  std::cout << '\n';
  std::cout << "goal: " << (doc.goal.goalBuilt ? "built" : "not built") << ", ";
  // A table goal's line is ended by PrintTable; the other two kinds stay open for the points count
  // and APCF below.
  if (doc.goal.IsTable()) {
    PrintTable(doc.goal.Table(), rows);
  } else if (g.expressionSource)
    std::cout << "expression " << g.expression << " on [" << FormatNumber(g.minX) << "; " << FormatNumber(g.maxX) << "]";
  else
    std::cout << doc.goal.gridPoints.size() << " grid point(s)";
  // Only non-table goals print pointsCount and APCF, and with them the newline that the expression
  // and grid cases left open.
  if (!doc.goal.IsTable()) std::cout << ", points count " << g.pointsCount << ", APCF " << g.apcf << '\n';
  std::cout << "variables:";
  for (std::size_t i = 0; i < doc.variables.size(); ++i)
    std::cout << (i ? ", " : " ") << doc.variables[i].name << " [" << FormatNumber(doc.variables[i].min) << "; "
              << FormatNumber(doc.variables[i].max) << "]";
  std::cout << '\n';
  std::cout << "results (" << doc.results.Count() << ", next id " << doc.results.nextId << "):\n";
  // Fitness and all-score are fractions shown with four decimals as percentages: 0.123456 prints
  // as 12.3456%.
  for (ResultEntry* e = doc.results.Head(); e; e = e->next)
    std::cout << "  #" << e->id << (e->currentPeriod ? " current " : " previous ") << Percent(e->variant->GetFitness())
              << " (" << Percent(e->variant->GetAllScore()) << ") " << e->variant->Text() << '\n';
  std::cout << "pending variants (" << doc.pendings.Count() << "):\n";
  for (const auto& pv : doc.pendings.All())
    std::cout << "  " << pv->Text() << "  " << pv->elapsedMs << " ms, " << pv->mutations << " mutations\n";
  // The total comes from AllRuns over the document, while the current period is the stored
  // currentStats alone.
  PrintStats("total of all runs", AllRuns(doc), doc.params);
  PrintStats("current period", doc.stats.currentStats, doc.params);
  std::cout << "view: sorted by " << (doc.view.sortByFitness ? "fitness" : "number") << ", follow best "
            << (doc.view.followBest ? "on" : "off") << '\n';
  return kExitOk;
}

int RunAdd(const CliArgs& args, bool json) {
  if (args.Positional().size() != 2) return kExitUsage;
  const std::string path = args.Positional()[0];
  // Held from before the reading to after the saving: no other writer's
  // save can fall in between and be lost.
  FileLock lock;
  // The lock is taken before loading, so the saved document is built from the contents no other
  // writer could change meanwhile.
  if (!LockOrReport(path, lock, json)) return kExitFailure;
  Document doc;
  if (!Load(path, doc, json)) return kExitFailure;
  // The formula is compiled against the project's variables, so it may use only their names.
  auto tree = CompileOrReport(args.Positional()[1], doc.variables, json);
  if (!tree) return kExitFailure;
  // Refused as the window refuses it: with the rangecheck on, such a result
  // would score 0 as soon as the project is read again.
  if (!TypedVariantRangeOk(doc, *tree)) {
    // The message names the variables' ranges for a table goal and Min X to Max X for the others.
    ReportFailure(doc.goal.IsTable() ? Tr("Expression may be infinite or indefinite over the ranges of the variables\n"
                                          "(Ensure Distinctness of Results is on)")
                                     : Tr("Expression may be infinite or indefinite between Min X and Max X\n"
                                          "(Ensure Distinctness of Results is on)"),
                  json);
    return kExitFailure;
  }
  ResultEntry* entry = AddVariant(doc, *tree);
  // A null entry fails without a message here; the save reuses the lock held since before loading.
  if (!entry || !SaveProjectFile(path, doc, WriteHooks(), &lock)) return kExitFailure;
  Variant& v = *entry->variant;
  if (json)
    PrintJson({{"id", entry->id}, {"fitness", JsonNumber(v.GetFitness())}, {"allScore", JsonNumber(v.GetAllScore())},
               {"text", v.Text()}});
  else
    std::cout << "#" << entry->id << ' ' << Percent(v.GetFitness()) << " (" << Percent(v.GetAllScore()) << ") "
              << v.Text() << '\n';
  return kExitOk;
}

std::vector<OptionSpec> NewOptions() {
  // Goal options first, then parameter options, then --force, the set that RunNew reads.
  std::vector<OptionSpec> o = GoalOptionSpecs();
  for (const OptionSpec& p : ParamOptionSpecs()) o.push_back(p);
  o.push_back({"--force", false});
  return o;
}

}  // namespace

// Of the three verbs, new takes the goal and parameter options, dump only --rows, and add none.
std::vector<Verb> ProjectVerbs() {
  return {
      {"new", "FILE.flx <goal options> [parameter options] [--force]", "create a project with that goal",
       NewOptions(), RunNew},
      {"dump", "FILE.flx [--rows]",
       "print a summary of a project: parameters, goal, variables, results, pending variants, statistics; --rows "
       "prints every row of a table goal",
       {{"--rows", false}}, RunDump},
      {"add", "FILE.flx EXPR", "add a typed formula to a project as a result and save it", {}, RunAdd},
  };
}
