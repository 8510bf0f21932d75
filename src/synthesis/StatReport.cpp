/*
 * Turns the document's statistics into the Statistics page. CollectReport copies the figures into
 * a ReportFigures under the locks of the results store, the statistics and each worker's record.
 * ReportHtml then renders that snapshot to HTML without taking any lock. The page has the total
 * and current-period tables side by side, then the search method line, then one table per worker,
 * two to a row.
 */
#include "synthesis/StatReport.h"

#include <cmath>

#include "common/Log.h"

std::string ReportNumber(double value) {
  static const char* const kSuffix[] = {"", "K", "M", "G", "T", "P", "E", "Z", "Y"};
  int k = 0;
  if (std::isfinite(value) && value >= 1000 && value < 1e26) {
    do {
      value *= 0.001;
      ++k;
    } while (value >= 1000 && k < 8);
  }
  return Format("%.3g", value) + kSuffix[k];
}

// Whole days, when there are any, come before the hours; e.g. 90061 s → "1 01:01:01", 59 s →
// "00:00:59".
std::string TimeText(std::uint32_t seconds) {
  std::string text;
  if (seconds >= 86400) text = Format("%u ", seconds / 86400);
  const std::uint32_t rest = seconds % 86400;
  return text + Format("%02u:%02u:%02u", rest / 3600, rest / 60 % 60, rest % 60);
}

// Returns false when a lock cannot be taken, leaving out partly filled.
bool CollectReport(Document& doc, const std::vector<std::unique_ptr<Synthesis>>* workers,
                   ReportFigures& out) {
  // The parameters change only while no run goes on, on this thread.
  out.searchMethod = doc.params.searchMethod;
  out.populationSize = doc.params.populationSize;
  out.fitConstants = doc.params.fitConstants != 0;
  {
    Locker store(doc.results.lock);
    if (!store.Ok()) {
      LogSysError(Tr("Can't lock Mutex"));
      return false;
    }
    const ResultsStore& s = doc.results;
    // The total best is the larger of the two periods' bests.
    out.totalBest = std::max(s.previousBest, s.currentBest);
    out.currentBest = s.currentBest;
    // Weights each period's average by its entry count, e.g. 3 previous at 0.4 and 1 current at
    // 0.8 → (0.8 + 1.2) / 4 = 0.5; an empty store gives 0.
    out.totalAverage = s.Count() < 1 ? 0.0
                                     : (s.currentAverage * (s.Count() - s.previousCount) +
                                        s.previousAverage * s.previousCount) /
                                           s.Count();
    out.currentAverage = s.currentAverage;
  }
  Locker stats(doc.stats.lock);
  if (!stats.Ok()) {
    LogSysError(Tr("Can't lock Mutex"));
    return false;
  }
  out.total = doc.stats.totalStats;
  out.current = doc.stats.currentStats;
  // The total is the stored total plus the current period; below, each worker's pending round
  // counts are added to both, as LiveCurrent does for the current period.
  out.total += out.current;
  out.threads.clear();
  for (int i = 0; i < doc.stats.ThreadCount(); ++i) {
    ThreadStats& record = doc.stats.Thread(i);
    Locker own(record.lock);
    if (!own.Ok()) {
      LogSysError(Tr("Can't lock Mutex"));
      return false;
    }
    for (PeriodStats* p : {&out.total, &out.current}) {
      p->processed += record.processed;
      p->improvements += record.improvements;
      p->rangecheckErrors += record.rangecheckErrors;
      p->calmRejections += record.calmRejections;
    }
    ThreadFigures t;
    t.processed = record.processed;
    t.seconds = record.seconds;
    t.improvements = record.improvements;
    t.rangecheckErrors = record.rangecheckErrors;
    t.calmRejections = record.calmRejections;
    // A worker's run figures include the round in progress; its run time is the period's seconds.
    t.runProcessed = record.runProcessed + record.processed;
    t.runSeconds = out.current.seconds;
    t.runImprovements = record.runImprovements + record.improvements;
    t.runRangecheckErrors = record.runRangecheckErrors + record.rangecheckErrors;
    t.runCalmRejections = record.runCalmRejections + record.calmRejections;
    // A record with no worker at its index gets fitness -1, which ThreadTable shows as a worker
    // finished by an error.
    Synthesis* w = workers && static_cast<size_t>(i) < workers->size() ? (*workers)[static_cast<size_t>(i)].get()
                                                                        : nullptr;
    t.fitness = w ? w->CurrentFitness() : -1.0;
    out.threads.push_back(t);
  }
  return true;
}

namespace {

// Whole items per second, e.g. 2500 in 2 s → 1250 → "1.25K"; zero seconds gives 0.
std::string Speed(std::uint64_t processed, std::uint32_t seconds) {
  return ReportNumber(seconds == 0 ? 0.0 : static_cast<double>(processed / seconds));
}

void Row(std::string& html, const std::string& label, const std::string& value) {
  html += "<tr><td align=\"left\" bgcolor=\"#F3F3F3\">" + label +
          "</td>\n<td align=\"right\" bgcolor=\"#F3F3F3\">" + value + "</td></tr>\n";
}

void TableStart(std::string& html, const std::string& title) {
  html += "<table width=\"275\" border=\"0\" cellspacing=\"1\">\n";
  html += "<tr><td colspan=\"2\" align=\"center\" bgcolor=\"#E5E5E5\"><b><i>" + title + "</i></b></td></tr>\n";
}

// The evolution's check between neighbouring goal points; the classic
// method has none, and its report stays as it was.
bool ShowsCalm(const ReportFigures& f) { return f.searchMethod != SynthesisParams::kSearchClassic; }

void PeriodTable(std::string& html, const PeriodStats& p, const std::string& title, double best, double average,
                 bool calm) {
  TableStart(html, title);
  Row(html, Tr("Processed count:"), ReportNumber(static_cast<double>(p.processed)));
  Row(html, Tr("Processed time:"), TimeText(p.seconds));
  Row(html, Tr("Processed speed:"), Speed(p.processed, p.seconds));
  // Fitness is a fraction shown as a percentage: 0.9876 → "98.8%".
  Row(html, Tr("Best fitness:"), ReportNumber(best * 100) + "%");
  Row(html, Tr("Average fitness:"), ReportNumber(average * 100) + "%");
  Row(html, Tr("Improvements count:"), ReportNumber(p.improvements));
  Row(html, Tr("Rangecheck errors:"), ReportNumber(p.rangecheckErrors));
  if (calm) Row(html, Tr("Refused between points:"), ReportNumber(p.calmRejections));
  html += "</table>\n";
}

/// A worker's row: the label, the current round's value and the run's.
void Row3(std::string& html, const std::string& label, const std::string& round, const std::string& run) {
  html += "<tr><td align=\"left\" bgcolor=\"#F3F3F3\">" + label + "</td>\n<td align=\"right\" bgcolor=\"#F3F3F3\">" +
          round + "</td>\n<td align=\"right\" bgcolor=\"#F3F3F3\">" + run + "</td></tr>\n";
}

void ThreadTable(std::string& html, const ThreadFigures& t, int number, bool calm) {
  html += "<table width=\"275\" border=\"0\" cellspacing=\"1\">\n";
  html += "<tr><td colspan=\"3\" align=\"center\" bgcolor=\"#E5E5E5\"><b><i>" + Format(Tr("Thread %d").c_str(), number) +
          "</i></b></td></tr>\n";
  if (t.fitness == -1.0) {
    html += "<tr><td colspan=\"3\" align=\"left\" bgcolor=\"#F3F3F3\">" + Tr("Thread finished due to the error") +
            "</td></tr>\n";
  } else {
    // The round restarts with every stored result; the run shows what the
    // worker did since Start.
    Row3(html, "", "<i>" + Tr("Round") + "</i>", "<i>" + Tr("Run") + "</i>");
    Row3(html, Tr("Processed count:"), ReportNumber(static_cast<double>(t.processed)),
         ReportNumber(static_cast<double>(t.runProcessed)));
    Row3(html, Tr("Processed time:"), TimeText(t.seconds), TimeText(t.runSeconds));
    Row3(html, Tr("Processed speed:"), Speed(t.processed, t.seconds), Speed(t.runProcessed, t.runSeconds));
    Row3(html, Tr("Fitness:"), ReportNumber(t.fitness * 100) + "%", "");
    Row3(html, Tr("Improvements count:"), ReportNumber(t.improvements), ReportNumber(t.runImprovements));
    Row3(html, Tr("Rangecheck errors:"), ReportNumber(t.rangecheckErrors), ReportNumber(t.runRangecheckErrors));
    if (calm)
      Row3(html, Tr("Refused between points:"), ReportNumber(t.calmRejections), ReportNumber(t.runCalmRejections));
  }
  html += "</table>\n";
}

std::string MethodLine(const ReportFigures& f) {
  if (f.searchMethod == SynthesisParams::kSearchClassic) return Tr("Search method: Classic Hill Climbing");
  return Format(f.fitConstants ? Tr("Search method: Evolution with Constant Fitting, %d individuals per thread").c_str()
                               : Tr("Search method: Evolution without Constant Fitting, %d individuals per thread")
                                     .c_str(),
                f.populationSize);
}

}  // namespace

// charset goes into the page's meta element and must match the encoding the caller decodes the
// text with.
std::string ReportHtml(const ReportFigures& f, const std::string& charset) {
  std::string html;
  html.reserve(4096 + f.threads.size() * 1024);
  html += "<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" + charset +
          "\">\n</head>\n";
  html += "<body bgcolor=\"#FFFFFF\" text=\"#000000\">\n<div align=\"center\">\n<font size=\"+0\">\n";
  html += "<table border=\"0\" cellspacing=\"0\">\n<tr>\n<td align=\"center\">\n";
  PeriodTable(html, f.total, Tr("Total"), f.totalBest, f.totalAverage, ShowsCalm(f));
  html += "</td>\n<td align=\"center\">\n";
  PeriodTable(html, f.current, Tr("Current period"), f.currentBest, f.currentAverage, ShowsCalm(f));
  html += "</td>\n</tr>\n";
  html += "<tr><td colspan=\"2\" align=\"center\">" + MethodLine(f) + "</td></tr>\n";
  const size_t n = f.threads.size();
  // Workers go two to a row; with three, workers 1 and 2 share a row and worker 3 spans both
  // columns of the next.
  for (size_t i = 0; i < n; i += 2) {
    html += "<tr>\n";
    if (i + 1 < n) {
      html += "<td align=\"center\">\n";
      ThreadTable(html, f.threads[i], static_cast<int>(i) + 1, ShowsCalm(f));
      html += "</td>\n<td align=\"center\">\n";
      ThreadTable(html, f.threads[i + 1], static_cast<int>(i) + 2, ShowsCalm(f));
    } else {
      html += "<td colspan=\"2\" align=\"center\">\n";
      ThreadTable(html, f.threads[i], static_cast<int>(i) + 1, ShowsCalm(f));
    }
    html += "</td>\n</tr>\n";
  }
  html += "</table>\n</font>\n</div>\n</body>\n</html>\n";
  return html;
}
