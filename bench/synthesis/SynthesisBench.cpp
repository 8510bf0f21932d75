// Throughput of whole workers: trials (processed variants) and node
// evaluations (nodes times points) per second with 1 and 2 workers, on the
// goals x^3+x^2+x and sin(x^2)*cos(x)-1 over [-1, 1], 100 points, APCF 4,
// default parameters.

#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <thread>

#include "common/Log.h"
#include "expr/FlatProgram.h"
#include "engine/Synthesis.h"
#include "synthesis/SynthesisController.h"

namespace {

class Quiet final : public Reporter {
 public:
  void Log(LogLevel, const std::string&, int) override {}
};

const char* const kGoals[] = {"x^3+x^2+x", "sin(x^2)*cos(x)-1"};

// The goal kGoals[goal] over [-1, 1] with `points` points and APCF 4.
void SetGoal(Document& doc, std::int64_t goal, std::int64_t points) {
  doc.goal.settings = GoalSettings::Expression(kGoals[goal], -1, 1, static_cast<std::int32_t>(points), 4);
  doc.goal.InputChanged();
}

// Trials, judged and computed evaluations per second.
void SetRates(benchmark::State& state, std::uint64_t processed, std::uint64_t evaluations, std::uint64_t computed,
              double seconds) {
  state.counters["trials/s"] = benchmark::Counter(static_cast<double>(processed) / seconds);
  state.counters["evals/s"] = benchmark::Counter(static_cast<double>(evaluations) / seconds);
  state.counters["computed/s"] = benchmark::Counter(static_cast<double>(computed) / seconds);
}

double ThreadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Runs a synthesis of `workers` workers on a fresh document, prepared by
// `prepare`, for three seconds per iteration and sets the rates. Returns the
// judged evaluations per second.
template <class Prepare>
double RunForThreeSeconds(benchmark::State& state, std::int32_t workers, Prepare prepare) {
  std::uint64_t processed = 0, evaluations = 0, computed = 0;
  double seconds = 0;
  for (auto _ : state) {
    Document doc;
    prepare(doc);
    doc.params.threadCount = workers;
    doc.params.lowPriority = 0;
    SynthesisController controller(doc);
    const auto start = std::chrono::steady_clock::now();
    const std::uint64_t evaluationsBefore = Synthesis::EvaluationsTotal();
    const std::uint64_t computedBefore = Synthesis::ComputedEvaluationsTotal();
    if (!controller.Start()) state.SkipWithError("synthesis did not start");
    std::this_thread::sleep_for(std::chrono::seconds(3));
    controller.Stop();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    processed += doc.stats.currentStats.processed;
    evaluations += Synthesis::EvaluationsTotal() - evaluationsBefore;
    computed += Synthesis::ComputedEvaluationsTotal() - computedBefore;
  }
  SetRates(state, processed, evaluations, computed, seconds);
  return static_cast<double>(evaluations) / seconds;
}

// Arguments: the goal (index into kGoals), the number of workers, and whether
// the evaluator reuses subtree values. "evals/s" counts the node values the
// formulas were judged by, "computed/s" those actually computed (the others
// were reused).
void BM_Workers(benchmark::State& state) {
  Quiet quiet;
  Reporter* previous = SetReporter(&quiet);
  FlatProgram::UseSubtreeReuse(state.range(2) != 0);
  ThRTable::RestartAll();
  const std::int32_t workers = static_cast<std::int32_t>(state.range(1));
  const double evaluationsPerSecond =
      RunForThreeSeconds(state, workers, [&](Document& doc) { SetGoal(doc, state.range(0), 100); });
  state.counters["evals/s/worker"] = benchmark::Counter(evaluationsPerSecond / workers);
  SetReporter(previous);
  FlatProgram::UseSubtreeReuse(true);
}
BENCHMARK(BM_Workers)
    ->ArgsProduct({{0, 1}, {1, 2}, {0, 1}})
    ->ArgNames({"goal", "workers", "reuse"})
    ->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The evolutionary method with 1 and 2 workers on x^3+x^2+x, 100 points:
// trials per second, which should double with the second worker on an idle
// machine (the workers share nothing but locks taken every 200 ms).
void BM_EvolutionWorkers(benchmark::State& state) {
  Quiet quiet;
  Reporter* previous = SetReporter(&quiet);
  ThRTable::RestartAll();
  RunForThreeSeconds(state, static_cast<std::int32_t>(state.range(0)), [](Document& doc) {
    SetGoal(doc, 0, 100);
    doc.params.searchMethod = SynthesisParams::kSearchEvolution;
  });
  SetReporter(previous);
}
BENCHMARK(BM_EvolutionWorkers)->Arg(1)->Arg(2)->ArgName("workers")->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// One worker making a fixed number of trials from a fixed seed in one round
// (where a round ends depends on the clock): the same work on every run, so
// that two builds compare exactly. Timed by the thread's processor time, which
// other programs running meanwhile hardly change. Arguments: the goal, its
// points (APCF 4), and whether subtree values are reused.
// The fixed trials of one worker of `method` on a goal (see BM_FixedTrials).
void RunFixedTrials(benchmark::State& state, std::int64_t goalKind, std::int64_t points, bool reuse,
                    std::uint8_t method, std::uint64_t trials) {
  Quiet quiet;
  Reporter* previous = SetReporter(&quiet);
  FlatProgram::UseSubtreeReuse(reuse);
  std::uint64_t processed = 0, evaluations = 0, computed = 0;
  double seconds = 0;
  for (auto _ : state) {
    Document doc;
    SetGoal(doc, goalKind, points);
    const GoalData* goal = doc.goal.GetGoal(true);
    doc.variables[0].min = -1;
    doc.variables[0].max = 1;
    doc.stats.StartPeriod(1);
    doc.params.restartByTime = 0;
    doc.params.restartValue = 1000000000;
    doc.params.searchMethod = method;
    ThRTable::SeedWith(4242);
    ThRTable::SetWrapCounter(0);
    ThRTable::RestartAll();
    Synthesis worker(0, doc.params, *goal, doc.results, doc.variables, doc.stats, doc.pendings);
    worker.SetTrialLimit(trials);
    const std::uint64_t evaluationsBefore = Synthesis::EvaluationsTotal();
    const std::uint64_t computedBefore = Synthesis::ComputedEvaluationsTotal();
    const double start = ThreadSeconds();
    worker.Entry();
    seconds += ThreadSeconds() - start;
    processed += doc.stats.currentStats.processed;
    evaluations += Synthesis::EvaluationsTotal() - evaluationsBefore;
    computed += Synthesis::ComputedEvaluationsTotal() - computedBefore;
  }
  SetRates(state, processed, evaluations, computed, seconds);
  SetReporter(previous);
  FlatProgram::UseSubtreeReuse(true);
}

void BM_FixedTrials(benchmark::State& state) {
  RunFixedTrials(state, state.range(0), state.range(1), state.range(2) != 0, SynthesisParams::kSearchClassic,
                 1000000);
}
BENCHMARK(BM_FixedTrials)
    ->ArgsProduct({{0, 1}, {20, 100}, {0, 1}})
    ->ArgNames({"goal", "points", "reuse"})
    ->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The evolution's fixed trials on x^3+x^2+x, 20 points: its offspring per
// second of processor time, beside the classic method's in BM_FixedTrials.
void BM_FixedTrialsEvolution(benchmark::State& state) {
  RunFixedTrials(state, 0, 20, true, SynthesisParams::kSearchEvolution, 50000);
}
BENCHMARK(BM_FixedTrialsEvolution)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
