#pragma once
// What the project verbs of formulon-cli share: loading a project with the
// failure reported, the JSON form of results and pending variants, and the
// best formula of a project.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "document/ProjectFile.h"

/// Loads a project. The reader's messages go to stderr; with --json the last
/// of them ("Error reading file: ...") is also printed as the error object.
bool LoadProjectOrReport(const std::string& path, Document& doc, bool json);

/// {"id", "currentPeriod", "text", "fitness", "allScore", "size"}; size in nodes.
nlohmann::json ResultJson(const ResultEntry& entry);

/// {"text", "fitness", "allScore", "elapsedMs", "mutations", "size"}.
nlohmann::json PendingJson(PendingVariant& pending);

/// One formula of a project: a stored result or a pending variant. A short
/// run leaves its formulas pending (stored only after the restart limit), so
/// the verbs that show or pick formulas look at both and mark the pending ones.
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

/// ResultJson or PendingJson with "pending": true or false; null without a formula.
nlohmann::json BestJson(const BestFormula& best);

/// The counters of all runs: the earlier periods' total and the current
/// period, as the window's statistics show "Total".
PeriodStats AllRuns(const Document& doc);

/// The counters as `dump --json` and `search --json` print them.
nlohmann::json StatsJson(const PeriodStats& s);

/// ", N refused between points" for the evolution, whose check between
/// neighbouring goal points refuses formulas; empty for the classic method.
std::string CalmText(const PeriodStats& s, const SynthesisParams& params);

/// Fitness as a percentage with four decimals ("99.8890%").
std::string FitnessPercent(double fraction);
