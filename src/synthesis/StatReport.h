#pragma once
// The Statistics page's report without the window: the figures gathered from
// the document under its locks, the number and time texts, and the HTML page.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/Document.h"
#include "engine/Synthesis.h"

/// A number of the report: three significant digits ("%.3g", the user's
/// decimal separator), values from 1000 up to 1e26 scaled by thousands with
/// the suffixes K, M, G, T, P, E, Z, Y. 1234567 gives "1.23M".
std::string ReportNumber(double value);

/// A duration as "HH:MM:SS", preceded by the whole days and a space from one
/// day on: 90061 gives "1 01:01:01".
std::string TimeText(std::uint32_t seconds);

/// One worker's table: its current round, and the run so far (the finished
/// rounds and the current one; the worker has run as long as the period).
struct ThreadFigures {
  std::uint64_t processed = 0;
  std::uint32_t seconds = 0;
  std::uint32_t improvements = 0;
  std::uint32_t rangecheckErrors = 0;
  std::uint32_t calmRejections = 0;
  double fitness = 0.0;  ///< the worker's current fitness; -1 when it ended by an error
  std::uint64_t runProcessed = 0;
  std::uint32_t runSeconds = 0;
  std::uint32_t runImprovements = 0;
  std::uint32_t runRangecheckErrors = 0;
  std::uint32_t runCalmRejections = 0;
};

/// Everything the report shows.
struct ReportFigures {
  PeriodStats total;    ///< all periods with the live counts
  PeriodStats current;  ///< the current period with the live counts
  double totalBest = 0, totalAverage = 0, currentBest = 0, currentAverage = 0;
  std::vector<ThreadFigures> threads;
  /// The document's search method and, for the evolution, its settings: the
  /// counts of the two methods mean different things (a processed variant of
  /// the evolution is one bred individual).
  std::uint8_t searchMethod = SynthesisParams::kSearchClassic;
  std::int32_t populationSize = 0;
  bool fitConstants = true;
};

/// Gathers the figures: the bests and averages under the store's lock, then
/// the counters under the statistics lock, each worker's record under its own
/// lock and its fitness under its variant lock. False, with "Can't lock
/// Mutex" reported, when a lock cannot be taken.
bool CollectReport(Document& doc, const std::vector<std::unique_ptr<Synthesis>>* workers,
                   ReportFigures& out);

/// The report page; `charset` names the page's encoding ("UTF-8"). Below the
/// two period tables a line names the search method (with the evolution's
/// population per worker), then come the worker tables.
std::string ReportHtml(const ReportFigures& figures, const std::string& charset);
