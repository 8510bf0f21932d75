/*
 * Drives a search from the caller's loop. Start seeds the round table, restarts its streams,
 * restores the controller's clock and starts the workers, then takes three baselines: wall time,
 * the process-wide evaluation counters and processor time. Run alternates the caller's wait with a
 * controller tick until the workers finish, the caller stops, or the time limit passes. Seconds,
 * Evaluations and ProcessorSecondsUsed measure against those baselines, so they mean something
 * only after a successful Start. Progress gathers them with the period statistics and the best
 * fitness found, and ProgressLine formats the result.
 */
#include "synthesis/TimedSearch.h"

#include <time.h>

#include <random>

#include "engine/ThRTable.h"

namespace {

SearchEvaluations EvaluationsNow() {
  // These are totals over the whole process, earlier runs included; Evaluations subtracts the
  // snapshot that Start took.
  return {Synthesis::EvaluationsTotal(), Synthesis::ComputedEvaluationsTotal()};
}

}  // namespace

double ProcessorSeconds() {
  timespec t;
  // CLOCK_PROCESS_CPUTIME_ID sums the time of every thread, so with two busy workers it advances
  // about two seconds per wall second.
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

std::string ProgressLine(const SearchProgress& p) {
  const double cpu = p.processorSeconds;
  // Before any processor time is measured, the rates are 0 rather than a division by zero.
  const double speed = cpu > 0 ? static_cast<double>(p.stats.processed) / cpu : 0.0;
  const double judged = cpu > 0 ? static_cast<double>(p.evaluations.judged) / cpu : 0.0;
  const double computed = cpu > 0 ? static_cast<double>(p.evaluations.computed) / cpu : 0.0;
  // For instance, 20 processor seconds in 10 wall seconds prints cpu 200%.
  const double share = p.seconds > 0 ? 100 * cpu / p.seconds : 0.0;
  return Format(
      "%6.1f s  %llu processed  %.0f/cpu s  %.3g evals/cpu s (%.3g computed)  cpu %.0f%%  %u improvements  "
      "best %.6f%%  %s",
      p.seconds, static_cast<unsigned long long>(p.stats.processed), speed, judged, computed, share,
      p.stats.improvements, p.bestFitness * 100, p.bestText.c_str());
}

TimedSearch::TimedSearch(Document& doc) : doc_(doc), controller_(doc) {}

bool TimedSearch::Start(std::optional<std::uint32_t> seed, std::uint64_t trialLimit) {
  if (seed) {
    ThRTable::SeedWith(*seed);
    // The table refills itself every tenth jump: a seeded run starts from the
    // same count whatever ran before it in the process.
    ThRTable::SetWrapCounter(0);
  } else {
    // Tasks of an array job often start in the same second, and the start-up
    // seed counts seconds.
    ThRTable::SeedWith(std::random_device{}());
  }
  // Restarting after seeding makes every stream begin from the new fill.
  ThRTable::RestartAll();
  controller_.RestoreClock();
  controller_.trialLimit = trialLimit;
  // The baselines are taken only after a successful start; a failed Start leaves those of any
  // earlier run.
  if (!controller_.Start()) return false;
  started_ = std::chrono::steady_clock::now();
  before_ = EvaluationsNow();
  processorBefore_ = ProcessorSeconds();
  return true;
}

TimedSearch::End TimedSearch::Run(double limitSeconds, int pollMs, const std::function<bool(int)>& wait,
                                  const std::function<void(const Pass&)>& pass) {
  for (;;) {
    // The wait comes before the tick, so the first tick happens up to pollMs after Start, and a
    // stop request still gets this pass's tick.
    const bool stop = wait(pollMs);
    Pass p;
    p.seconds = Seconds();
    const SynthesisController::TickResult tick = controller_.Tick();
    // A finished tick wins over a stop request or the time limit in the same pass, and returns
    // without calling pass or Stop.
    if (tick.finished) return End::kFinished;
    p.autosaveDue = tick.autosaveDue;
    if (pass) pass(p);
    // A limit of 0 or less means no limit. The time is taken after the wait, so with a 10 s limit
    // and 500 ms polls the run stops at the first pass whose seconds reach 10.
    if (stop || (limitSeconds > 0 && p.seconds >= limitSeconds)) {
      controller_.Stop();  // as the Stop command: unfinished variants become pending
      return stop ? End::kStopped : End::kTimeLimit;
    }
  }
}

double TimedSearch::Seconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
}

SearchEvaluations TimedSearch::Evaluations() const {
  const SearchEvaluations now = EvaluationsNow();
  // The counters only grow after Start, so these unsigned differences do not wrap.
  return {now.judged - before_.judged, now.computed - before_.computed};
}

double TimedSearch::ProcessorSecondsUsed() const { return ProcessorSeconds() - processorBefore_; }

SearchProgress TimedSearch::Progress(double seconds) {
  SearchProgress p;
  p.seconds = seconds;
  p.processorSeconds = ProcessorSecondsUsed();
  {
    // When the locker reports failure, p.stats keeps its default values.
    Locker stats(doc_.stats.lock);
    if (stats.Ok()) doc_.stats.LiveCurrent(p.stats);
  }
  p.evaluations = Evaluations();
  {
    Locker store(doc_.results.lock);
    if (store.Ok()) {
      // Because the comparison is strict and the best starts at 0, the first of equal fitnesses is
      // kept, and results with a fitness of 0 or less leave bestText empty.
      for (ResultEntry* e = doc_.results.Head(); e; e = e->next)
        if (e->variant->GetFitness() > p.bestFitness) {
          p.bestFitness = e->variant->fitness;
          p.bestText = e->variant->Text();
        }
    }
  }
  // Null workers and workers with no current variant are skipped. A worker's copy replaces the
  // stored best only when it is strictly better.
  for (const auto& w : controller_.Workers())
    if (w)
      if (auto copy = w->CopyCurrent())
        if (copy->fitness > p.bestFitness) {
          p.bestFitness = copy->fitness;
          p.bestText = copy->Text();
        }
  return p;
}
