#include "cli/ProjectOutput.h"

#include "cli/CliOutput.h"

bool LoadProjectOrReport(const std::string& path, Document& doc, bool json) {
  const bool ok = LoadProjectFile(path, doc);
  if (!ok && json) ReportFailure(TheReporter().lastProblem, true);
  return ok;
}

nlohmann::json ResultJson(const ResultEntry& entry) {
  Variant& v = *entry.variant;
  return {{"id", entry.id},
          {"currentPeriod", entry.currentPeriod != 0},
          {"text", v.Text()},
          {"fitness", JsonNumber(v.GetFitness())},
          {"allScore", JsonNumber(v.GetAllScore())},
          {"size", v.Empty() ? 0 : v.ElementCount()}};
}

nlohmann::json PendingJson(PendingVariant& p) {
  return {{"text", p.Text()},
          {"fitness", JsonNumber(p.GetFitness())},
          {"allScore", JsonNumber(p.GetAllScore())},
          {"elapsedMs", p.elapsedMs},
          {"mutations", p.mutations},
          {"size", p.Empty() ? 0 : p.ElementCount()}};
}

std::vector<ProjectFormula> ListFormulas(Document& doc, bool resultsOnly) {
  std::vector<ProjectFormula> formulas;
  for (ResultEntry* e = doc.results.Head(); e; e = e->next) formulas.push_back({e->variant.get(), e});
  if (!resultsOnly)
    for (const auto& p : doc.pendings.All()) formulas.push_back({p.get(), nullptr});
  return formulas;
}

BestFormula FindBestFormula(Document& doc, bool resultsOnly) {
  BestFormula best;
  // Strictly higher: the first of equals wins, and the results come first.
  for (const ProjectFormula& f : ListFormulas(doc, resultsOnly))
    if (!best.variant || f.variant->GetFitness() > best.variant->GetFitness()) best = f;
  return best;
}

nlohmann::json BestJson(const BestFormula& best) {
  if (!best.variant) return nullptr;
  nlohmann::json j = best.entry ? ResultJson(*best.entry) : PendingJson(static_cast<PendingVariant&>(*best.variant));
  j["pending"] = best.entry == nullptr;
  return j;
}

std::string FitnessPercent(double fraction) { return Format("%.4f%%", fraction * 100); }

PeriodStats AllRuns(const Document& doc) {
  PeriodStats total = doc.stats.totalStats;
  total += doc.stats.currentStats;
  return total;
}

nlohmann::json StatsJson(const PeriodStats& s) {
  return {{"processed", s.processed},
          {"seconds", s.seconds},
          {"improvements", s.improvements},
          {"rangecheckErrors", s.rangecheckErrors},
          {"refusedBetweenPoints", s.calmRejections}};
}

std::string CalmText(const PeriodStats& s, const SynthesisParams& params) {
  if (params.searchMethod == SynthesisParams::kSearchClassic) return "";
  return ", " + std::to_string(s.calmRejections) + " refused between points";
}
