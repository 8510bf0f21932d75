// formulon-cli front: the best formula for each size.

#include <iostream>

#include "cli/CliOutput.h"
#include "cli/ProjectOutput.h"
#include "cli/Verbs.h"
#include "synthesis/ResultsFront.h"

namespace {

int RunFront(const CliArgs& args, bool json) {
  if (args.Positional().size() != 1) return kExitUsage;
  Document doc;
  if (!LoadProjectOrReport(args.Positional()[0], doc, json)) return kExitFailure;
  std::vector<ResultEntry*> entries;
  std::vector<FrontCandidate> candidates;
  for (ResultEntry* e = doc.results.Head(); e; e = e->next) {
    Variant& v = *e->variant;
    entries.push_back(e);
    candidates.push_back({v.Empty() ? 0 : v.ElementCount(), v.GetAllScore(), v.GetFitness()});
  }
  const std::vector<std::size_t> front = AccuracySizeFront(candidates);
  if (json) {
    nlohmann::json rows = nlohmann::json::array();
    for (std::size_t i : front) rows.push_back(ResultJson(*entries[i]));
    PrintJson({{"front", rows}});
    return kExitOk;
  }
  std::cout << "size  all-point score  fitness  id  formula\n";
  for (std::size_t i : front) {
    Variant& v = *entries[i]->variant;
    std::cout << Format("%4d  %14s  %10s  #%u  ", candidates[i].size, FitnessPercent(v.GetAllScore()).c_str(),
                        FitnessPercent(v.GetFitness()).c_str(), entries[i]->id)
              << v.Text() << '\n';
  }
  return kExitOk;
}

}  // namespace

std::vector<Verb> FrontVerbs() {
  return {{"front", "FILE.flx",
           "for each formula size (in nodes), the result with the highest all-point score among the results "
           "of that size or smaller: the accuracy-size front, smallest first",
           {},
           RunFront}};
}
