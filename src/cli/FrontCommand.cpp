// formulon-cli front: the best formula for each size.

#include <iostream>

#include "cli/CliOutput.h"
#include "cli/ProjectOutput.h"
#include "cli/Verbs.h"

namespace {

int RunFront(const CliArgs& args, bool json) {
  if (args.Positional().size() != 1) return kExitUsage;
  Document doc;
  if (!LoadProjectOrReport(args.Positional()[0], doc, json)) return kExitFailure;
  // Results first, then the pending variants: a result wins a tie with a
  // pending variant of the same size and score. After a run shorter than the
  // restart limit every formula is still pending, and the front is theirs.
  const std::vector<ProjectFormula> formulas = ListFormulas(doc, args.Has("--results-only"));
  const std::vector<std::size_t> front = FormulaFront(formulas);
  if (json) {
    nlohmann::json rows = nlohmann::json::array();
    for (std::size_t i : front) rows.push_back(BestJson(formulas[i]));
    PrintJson({{"front", rows}});
    return kExitOk;
  }
  std::cout << "size  all-point score  fitness  id  formula\n";
  for (std::size_t i : front) {
    const ProjectFormula& f = formulas[i];
    Variant& v = *f.variant;
    const std::string id = f.entry ? "#" + std::to_string(f.entry->id) : std::string("pending");
    std::cout << Format("%4d  %14s  %10s  %s  ", FormulaSize(v), FitnessPercent(v.GetAllScore()).c_str(),
                        FitnessPercent(v.GetFitness()).c_str(), id.c_str())
              << v.Text() << '\n';
  }
  return kExitOk;
}

}  // namespace

std::vector<Verb> FrontVerbs() {
  return {{"front", "FILE.flx [--results-only]",
           "for each formula size (in nodes), the formula with the highest all-point score among the results "
           "and pending variants of that size or smaller: the accuracy-size front, smallest first; pending "
           "variants are marked, and --results-only leaves them out",
           {{"--results-only", false}},
           RunFront}};
}
