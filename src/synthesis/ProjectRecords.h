#pragma once
// A project's formulas, its best one, its accuracy-size front, and the
// records that the command line's --json and the Python module give of them:
// flat lists of named values, so that both show the same keys with the same
// values (the command line writes them as JSON objects, the Python module as
// dictionaries).

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "document/Document.h"

/// One formula of a project: a stored result or a pending variant. A short
/// run leaves its formulas pending (stored only after the restart limit), so
/// whatever shows or picks formulas looks at both and marks the pending ones.
struct ProjectFormula {
  Variant* variant = nullptr;
  const ResultEntry* entry = nullptr;  ///< null for a pending variant
};
using BestFormula = ProjectFormula;

/// The results in the store's order, then the pending variants (none with
/// `resultsOnly`).
std::vector<ProjectFormula> ListFormulas(Document& doc, bool resultsOnly = false);

/// The formula with the highest fitness among the results and the pending
/// variants (a result wins a tie; only results with `resultsOnly`); none when
/// there is no such formula.
BestFormula FindBestFormula(Document& doc, bool resultsOnly = false);

/// Indices into `formulas` of the accuracy-size front (AccuracySizeFront of
/// ResultsFront.h), smallest size first: for each size the formula with the
/// highest all-point score among those of that size or smaller. Give the
/// results before the pending variants (as ListFormulas does), so that a
/// result wins a tie.
std::vector<std::size_t> FormulaFront(const std::vector<ProjectFormula>& formulas);

/// Number of nodes of a formula (0 for an empty one).
int FormulaSize(Variant& v);

/// The counters of all runs: the earlier periods' total and the current
/// period, as the window's statistics show "Total".
PeriodStats AllRuns(const Document& doc);

/// One value of a record.
using RecordValue = std::variant<bool, std::int64_t, std::uint64_t, double, std::string>;
/// One named value.
struct RecordField {
  const char* key;
  RecordValue value;
};
/// Named values in a fixed order.
using Record = std::vector<RecordField>;

/// id, currentPeriod, text, fitness, allScore, size (in nodes).
Record ResultRecord(const ResultEntry& entry);
/// text, fitness, allScore, elapsedMs, mutations, size.
Record PendingRecord(PendingVariant& pending);
/// ResultRecord or PendingRecord, and pending (true or false). Empty without
/// a formula.
Record FormulaRecord(const ProjectFormula& formula);
/// processed, seconds, improvements, rangecheckErrors, refusedBetweenPoints
/// (formulas the evolution refused for what they do between neighbouring
/// goal points).
Record StatsRecord(const PeriodStats& stats);
/// Every parameter: restartByTime, restartValue, rangeCheck, threadCount,
/// lowPriority, mutationCycles, roundingPlaces, cancelConstants,
/// weightFactor, pointFitness, searchMethod (as SearchMethodName), populationSize,
/// fitConstants, maxElements.
Record ParamsRecord(const SynthesisParams& params);

/// The search method as the command line's --method names it: "classic",
/// "evolution", or the number of an unknown one.
std::string SearchMethodName(std::uint8_t method);

/// Fitness as a percentage with four decimals ("99.8890%").
std::string FitnessPercent(double fraction);

/// The forms ExportFormula writes.
enum class FormulaForm { kText, kPython, kC, kLatex };

/// The formula `formula` over the variables `names` as `export` writes it:
/// its text (with a line end), LaTeX (with a line end), or Python (the
/// function f) or C (the function formula) after a heading comment with its
/// text, which formula it is (a result's id or a pending variant, its fitness
/// and all-point score) and how near the code's values come to the
/// program's. An empty text, with `error` set, when the names cannot be
/// written in that language (FormulaExport.h).
std::string ExportFormula(const ProjectFormula& formula, FormulaForm form, const std::vector<std::string>& names,
                          std::string* error);
