// The worker's loop, trial for trial: a fixed number of trials of one worker
// on x^3+x^2+x over [-1, 1], 20 points, no additional points, from the seed 1
// (what `formulon-cli search --expr x^3+x^2+x --min -1 --max 1 --count 20
// --seed 1` searches), restarted by count only and never within the run, so
// that no clock changes what is tried.
//
// BM_WorkerLoop runs the trials through the real worker (Synthesis::Entry with
// its time slices, stop and trial-limit checks, locks, statistics, the
// judgement interrupt's scope and the counting of evaluations), of either
// method. BM_BareClimb makes the very same trials of the classic method with
// none of that: the hill climb alone, on the same random stream, judging the
// same trees. Both give trials and judged node values per second of the
// thread's processor time, and what was done: "judged" (node values) and
// "best" (the fitness reached). Two builds, or the two benchmarks, compare
// exactly only when these agree; the difference of the classic loop's and the
// bare climb's time per trial is then what the frame costs.
//
// "cpu share" is the thread's processor time over the wall time. Below 1 the
// thread waited for a core that other programs held: a rate per wall second
// (what the command line's progress line shows) would count that as a slower
// search.

#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "common/Log.h"
#include "document/Document.h"
#include "engine/Evaluations.h"
#include "engine/Synthesis.h"

namespace {

class Quiet final : public Reporter {
 public:
  void Log(LogLevel, const std::string&, int) override {}
};

double ThreadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The document of the run: the goal, the classic defaults, no restart.
void Prepare(Document& doc, std::uint8_t method) {
  doc.goal.settings = GoalSettings::Expression("x^3+x^2+x", -1, 1, 20, 0);
  doc.goal.InputChanged();
  if (const GoalData* goal = doc.goal.GetGoal(true)) {
    doc.variables[0].min = goal->xFirst;
    doc.variables[0].max = goal->xLast;
  }
  doc.stats.StartPeriod(1);
  doc.params.restartByTime = 0;
  doc.params.restartValue = 1000000000;
  doc.params.searchMethod = method;
  ThRTable::SeedWith(1);
  ThRTable::SetWrapCounter(0);
  ThRTable::RestartAll();
}

struct Totals {
  std::uint64_t trials = 0, judged = 0;
  double cpu = 0, wall = 0, best = 0;
};

// Runs `work` on a thread of its own, as a worker runs, so that every run
// starts with the thread's evaluator, kept subtree values and node cache
// empty; adds the thread's processor time and the wall time to `t`.
template <class Work>
void OnNewThread(Totals& t, Work work) {
  std::thread thread([&] {
    const auto wallStart = std::chrono::steady_clock::now();
    const double start = ThreadSeconds();
    work();
    t.cpu += ThreadSeconds() - start;
    t.wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  });
  thread.join();
}

void Report(benchmark::State& state, const Totals& t) {
  state.counters["trials/s"] = benchmark::Counter(static_cast<double>(t.trials) / t.cpu);
  state.counters["evals/s"] = benchmark::Counter(static_cast<double>(t.judged) / t.cpu);
  state.counters["judged"] = benchmark::Counter(static_cast<double>(t.judged) / static_cast<double>(state.iterations()));
  state.counters["best"] = benchmark::Counter(t.best);
  state.counters["cpu share"] = benchmark::Counter(t.cpu / t.wall);
}

// Argument: the method (SynthesisParams::kSearchClassic or kSearchEvolution).
void BM_WorkerLoop(benchmark::State& state) {
  Quiet quiet;
  Reporter* previous = SetReporter(&quiet);
  const auto method = static_cast<std::uint8_t>(state.range(0));
  const std::uint64_t trials = method == SynthesisParams::kSearchClassic ? 1000000 : 50000;
  Totals t;
  for (auto _ : state) {
    Document doc;
    Prepare(doc, method);
    const GoalData* goal = doc.goal.GetGoal(true);
    if (!goal) {
      state.SkipWithError("no goal");
      break;
    }
    Synthesis worker(0, doc.params, *goal, doc.results, doc.variables, doc.stats, doc.pendings);
    worker.SetTrialLimit(trials);
    const std::uint64_t judgedBefore = Synthesis::EvaluationsTotal();
    OnNewThread(t, [&] { worker.Entry(); });
    t.trials += worker.ProcessedTotal();
    t.judged += Synthesis::EvaluationsTotal() - judgedBefore;
    t.best = worker.CurrentFitness();
  }
  Report(state, t);
  SetReporter(previous);
}
BENCHMARK(BM_WorkerLoop)
    ->Arg(SynthesisParams::kSearchClassic)
    ->Arg(SynthesisParams::kSearchEvolution)
    ->ArgName("evolution")
    ->Iterations(3)->Unit(benchmark::kSecond)->UseRealTime();

// The classic method's trials of BM_WorkerLoop without the worker around
// them: every step the loop takes that draws a random number or judges a
// tree, in the same order, and nothing else.
void BM_BareClimb(benchmark::State& state) {
  constexpr std::uint64_t kTrials = 1000000;
  Totals t;
  for (auto _ : state) {
    Document doc;
    Prepare(doc, SynthesisParams::kSearchClassic);
    const GoalData* goal = doc.goal.GetGoal(true);
    if (!goal) {
      state.SkipWithError("no goal");
      break;
    }
    const SynthesisParams& params = doc.params;
    VariableTable variables = doc.variables;
    const bool rangeCheck = params.rangeCheck != 0;
    const bool cancel = params.cancelConstants != 0;
    Variant current, trial;
    current.SetVariables(&variables);
    current.constRange = goal->constRange;
    current.weight = params.weightFactor;
    current.places = params.roundingPlaces;
    current.fitnessKind = static_cast<std::uint32_t>(params.pointFitness);
    current.goal = goal;
    current.randWord = ThRTable::WordFunction(0);
    current.randUniform = ThRTable::UniformFunction(0);
    std::uint64_t processed = 0, judged = 0;
    OnNewThread(t, [&] {
      // Fresh variants until one scores.
      bool found = false;
      while (!found && processed < kTrials) {
        current.Regenerate();
        ++processed;
        if (rangeCheck && !current.CheckRange(false)) continue;
        if (cancel) {
          current.CancelConstants();
          if (rangeCheck && !current.CheckRange(false)) continue;
        }
        found = current.GetAllScore() > 0 && current.GetMainScore() > 0;
      }
      // One round of improvement (the restart is out of reach).
      while (processed < kTrials) {
        int cycles = params.mutationCycles;
        bool copied = false;
        for (;;) {
          if (copied) {
            trial.Mutate();
          } else {
            trial.AssignAndMutate(current);
            copied = true;
          }
          ++processed;
          const double trialMain = trial.GetMainFitness();
          if (trial.rangeKnown && !trial.rangeOk) {
            cycles = 1;
          } else {
            const double best = current.GetFitness();
            if (trialMain > best || std::isnan(trialMain) || std::isnan(best)) {
              if (cancel) trial.CancelConstants();
              if ((!rangeCheck || trial.CheckRange(true)) && trial.GetFitness() > current.GetFitness()) {
                current = trial;
                cycles = params.mutationCycles;
              }
            }
          }
          if (processed >= kTrials || --cycles <= 0) break;
        }
      }
      judged = evaluations::Unpublished().judged;
    });
    t.trials += processed;
    t.judged += judged;
    t.best = current.fitness;
  }
  Report(state, t);
}
BENCHMARK(BM_BareClimb)->Iterations(3)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
