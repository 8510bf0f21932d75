/*
 * Collects a document's formulas, the stored results first and then the pending variants, and
 * turns them into flat Records, front indices and export texts. ListFormulas is the common source,
 * so FindBestFormula and FormulaFront both see results before pendings. The record builders read
 * each Variant's fitness, all-point score, text and size through FormulaSize. FormulaRecord
 * appends the pending flag to whichever record fits the formula's kind. ExportFormula hands the
 * formula to the writers of FormulaExport.h and puts a heading comment in front of the Python and
 * C code.
 */
#include "synthesis/ProjectRecords.h"

#include "expr/FormulaExport.h"
#include "synthesis/ResultsFront.h"

std::vector<ProjectFormula> ListFormulas(Document& doc, bool resultsOnly) {
  std::vector<ProjectFormula> formulas;
  // Walks the store's list from Head along next; each result keeps its entry pointer, which is
  // what later tells it apart from a pending variant.
  for (ResultEntry* e = doc.results.Head(); e; e = e->next) formulas.push_back({e->variant.get(), e});
  // Pending variants get a null entry, which FormulaRecord and ExportFormula test to choose their
  // output.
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

// An empty variant counts as size 0 without asking ElementCount.
int FormulaSize(Variant& v) { return v.Empty() ? 0 : v.ElementCount(); }

std::vector<std::size_t> FormulaFront(const std::vector<ProjectFormula>& formulas) {
  std::vector<FrontCandidate> candidates;
  candidates.reserve(formulas.size());
  for (const ProjectFormula& f : formulas) {
    Variant& v = *f.variant;
    // Candidates are built in the same order as `formulas`, so the indices AccuracySizeFront
    // returns index `formulas` directly.
    candidates.push_back({FormulaSize(v), v.GetAllScore(), v.GetFitness()});
  }
  return AccuracySizeFront(candidates);
}

PeriodStats AllRuns(const Document& doc) {
  // Works on a copy, so the document's stored counters are left unchanged.
  PeriodStats total = doc.stats.totalStats;
  total += doc.stats.currentStats;
  return total;
}

Record ResultRecord(const ResultEntry& entry) {
  Variant& v = *entry.variant;
  // Ids and counters widen to uint64 and the size to int64, so each value picks a single
  // RecordValue alternative; currentPeriod becomes a bool.
  return {{"id", std::uint64_t{entry.id}},
          {"currentPeriod", entry.currentPeriod != 0},
          {"text", v.Text()},
          {"fitness", v.GetFitness()},
          {"allScore", v.GetAllScore()},
          {"size", std::int64_t{FormulaSize(v)}}};
}

Record PendingRecord(PendingVariant& p) {
  return {{"text", p.Text()},
          {"fitness", p.GetFitness()},
          {"allScore", p.GetAllScore()},
          {"elapsedMs", std::uint64_t{p.elapsedMs}},
          {"mutations", std::uint64_t{p.mutations}},
          {"size", std::int64_t{FormulaSize(p)}}};
}

Record FormulaRecord(const ProjectFormula& f) {
  // A formula without a variant gives an empty record, without even the pending field.
  if (!f.variant) return {};
  // The entry decides the kind: with one, the result record; without, the variant is treated as a
  // PendingVariant, as ListFormulas builds pending formulas from the pending list.
  Record r = f.entry ? ResultRecord(*f.entry) : PendingRecord(static_cast<PendingVariant&>(*f.variant));
  // Set in place: moving a field in draws a false "may be used uninitialized"
  // from GCC 12 for the text alternative.
  r.emplace_back();
  r.back().key = "pending";
  // pending is true exactly when there is no entry, and it is always the last field.
  r.back().value = f.entry == nullptr;
  return r;
}

Record StatsRecord(const PeriodStats& s) {
  // The counter calmRejections is given under the key refusedBetweenPoints.
  return {{"processed", std::uint64_t{s.processed}},
          {"seconds", std::uint64_t{s.seconds}},
          {"improvements", std::uint64_t{s.improvements}},
          {"rangecheckErrors", std::uint64_t{s.rangecheckErrors}},
          {"refusedBetweenPoints", std::uint64_t{s.calmRejections}}};
}

std::string SearchMethodName(std::uint8_t method) {
  switch (method) {
    case SynthesisParams::kSearchClassic:
      return "classic";
    case SynthesisParams::kSearchEvolution:
      return "evolution";
    default:
      // An unknown method comes out as its number, for example 7 as "7".
      return std::to_string(method);
  }
}

Record ParamsRecord(const SynthesisParams& p) {
  // Flag bytes become bools by comparison with 0; the numeric fields widen to int64, so both
  // outputs show them as integers.
  return {{"restartByTime", p.restartByTime != 0},
          {"restartValue", std::int64_t{p.restartValue}},
          {"rangeCheck", p.rangeCheck != 0},
          {"threadCount", std::int64_t{p.threadCount}},
          {"lowPriority", p.lowPriority != 0},
          {"mutationCycles", std::int64_t{p.mutationCycles}},
          {"roundingPlaces", std::int64_t{p.roundingPlaces}},
          {"cancelConstants", p.cancelConstants != 0},
          {"weightFactor", p.weightFactor},
          {"pointFitness", std::int64_t{p.pointFitness}},
          {"searchMethod", SearchMethodName(p.searchMethod)},
          {"populationSize", std::int64_t{p.populationSize}},
          {"fitConstants", p.fitConstants != 0},
          {"maxElements", std::int64_t{p.maxElements}}};
}

// The fraction is scaled by 100: 0.99889 gives "99.8890%".
std::string FitnessPercent(double fraction) { return Format("%.4f%%", fraction * 100); }

namespace {

// How near the exported code comes to the program's values: the same
// operations and guards, but the C library's (or NumPy's) functions instead
// of the program's vector math, which differ in the last bit of some values.
const char kLastBits[] =
    "Same operations and guards as formulon; its vector math (SLEEF) and this code's math library may "
    "differ in the last bits.";

}  // namespace

std::string ExportFormula(const ProjectFormula& formula, FormulaForm form, const std::vector<std::string>& names,
                          std::string* error) {
  // Clearing first leaves `error` empty for every form that succeeds, including the text form,
  // which calls no writer.
  if (error) error->clear();
  Variant& v = *formula.variant;
  // Only the Python and C headings use this description; the text and LaTeX forms ignore it.
  const std::string what = (formula.entry ? "result #" + std::to_string(formula.entry->id)
                                          : std::string("pending variant")) +
                           ", fitness " + FitnessPercent(v.GetFitness()) + ", all-point score " +
                           FitnessPercent(v.GetAllScore());
  std::string code;
  switch (form) {
    case FormulaForm::kText:
      // The text form needs no names and cannot fail.
      return v.Text() + "\n";
    case FormulaForm::kLatex:
      code = FormulaLatex(v, names, error);
      // An empty code means the writer failed; it is returned without a line end, so callers can
      // test for emptiness.
      return code.empty() ? code : code + "\n";
    case FormulaForm::kPython:
      code = FormulaPython(v, "f", names, error);
      // Every heading line starts with "#", so the whole output stays valid Python.
      return code.empty() ? code : "# y = " + v.Text() + "\n# " + what + "\n# " + kLastBits + "\n" + code;
    case FormulaForm::kC:
      code = FormulaC(v, "formula", names, error);
      // The heading is one C block comment placed ahead of the function.
      return code.empty() ? code : "/* y = " + v.Text() + "\n   " + what + "\n   " + kLastBits + " */\n" + code;
  }
  // Reached only for a value outside the enum's four forms, giving an empty text.
  return code;
}
