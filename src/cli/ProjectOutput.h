#pragma once
// What the project verbs of formulon-cli share: loading a project with the
// failure reported, the JSON form of results and pending variants, and the
// best formula of a project.

#include <nlohmann/json.hpp>
#include <string>

#include "document/ProjectFile.h"

/// Loads a project. The reader's messages go to stderr; with --json the last
/// of them ("Error reading file: ...") is also printed as the error object.
bool LoadProjectOrReport(const std::string& path, Document& doc, bool json);

/// {"id", "currentPeriod", "text", "fitness", "allScore", "size"}; size in nodes.
nlohmann::json ResultJson(const ResultEntry& entry);

/// {"text", "fitness", "allScore", "elapsedMs", "mutations", "size"}.
nlohmann::json PendingJson(PendingVariant& pending);

/// The formula with the highest fitness among the results and the pending
/// variants (a result wins a tie); none when the project holds neither.
struct BestFormula {
  Variant* variant = nullptr;
  const ResultEntry* entry = nullptr;  ///< null for a pending variant
};
BestFormula FindBestFormula(Document& doc);

/// ResultJson or PendingJson with "pending": true or false; null without a formula.
nlohmann::json BestJson(const BestFormula& best);

/// Fitness as a percentage with four decimals ("99.8890%").
std::string FitnessPercent(double fraction);
