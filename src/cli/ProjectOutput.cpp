/*
 * Turns the core's records into JSON for the project verbs: each *Json function builds a Record
 * with ProjectRecords and RecordJson copies its fields in order. BestJson gives null when there is
 * no formula, and CalmText gives an empty suffix for the classic method.
 */
#include "cli/ProjectOutput.h"

#include "cli/CliOutput.h"

bool LoadProjectOrReport(const std::string& path, Document& doc, bool json) {
  const bool ok = LoadProjectFile(path, doc);
  if (!ok && json) ReportFailure(TheReporter().lastProblem, true);
  return ok;
}

nlohmann::json RecordJson(const Record& record) {
  nlohmann::json j = nlohmann::json::object();
  for (const RecordField& field : record)
    std::visit(
        [&](const auto& value) {
          using T = std::decay_t<decltype(value)>;
          // Doubles go through JsonNumber so values that are not finite get its form; other kinds
          // are stored as they are, and a repeated key keeps the last value.
          if constexpr (std::is_same_v<T, double>)
            j[field.key] = JsonNumber(value);
          else
            j[field.key] = value;
        },
        field.value);
  return j;
}

nlohmann::json ResultJson(const ResultEntry& entry) { return RecordJson(ResultRecord(entry)); }

nlohmann::json PendingJson(PendingVariant& p) { return RecordJson(PendingRecord(p)); }

nlohmann::json BestJson(const BestFormula& best) {
  if (!best.variant) return nullptr;
  return RecordJson(FormulaRecord(best));
}

nlohmann::json StatsJson(const PeriodStats& stats) { return RecordJson(StatsRecord(stats)); }

std::string CalmText(const PeriodStats& s, const SynthesisParams& params) {
  if (params.searchMethod == SynthesisParams::kSearchClassic) return "";
  return ", " + std::to_string(s.calmRejections) + " refused between points";
}
