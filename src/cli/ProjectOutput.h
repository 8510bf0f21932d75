#pragma once
// What the project verbs of formulon-cli share: loading a project with the
// failure reported, and the JSON form of results, pending variants and the
// core's other records.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "document/ProjectFile.h"
#include "synthesis/ProjectRecords.h"

/// Loads a project. The reader's messages go to stderr; with --json the last
/// of them ("Error reading file: ...") is also printed as the error object.
bool LoadProjectOrReport(const std::string& path, Document& doc, bool json);

/// A record of the core (ProjectRecords.h) as a JSON object; numbers that are
/// not finite as JsonNumber writes them.
nlohmann::json RecordJson(const Record& record);

/// {"id", "currentPeriod", "text", "fitness", "allScore", "size"}; size in nodes.
nlohmann::json ResultJson(const ResultEntry& entry);

/// {"text", "fitness", "allScore", "elapsedMs", "mutations", "size"}.
nlohmann::json PendingJson(PendingVariant& pending);

/// ResultJson or PendingJson with "pending": true or false; null without a formula.
nlohmann::json BestJson(const BestFormula& best);

/// The counters as `dump --json` and `search --json` print them: {"processed",
/// "seconds", "improvements", "rangecheckErrors", "refusedBetweenPoints"}.
nlohmann::json StatsJson(const PeriodStats& stats);

/// ", N refused between points" for the evolution, whose check between
/// neighbouring goal points refuses formulas; empty for the classic method.
std::string CalmText(const PeriodStats& s, const SynthesisParams& params);
