#include "engine/SearchFrame.h"

#include "common/Log.h"
#include "common/SomeError.h"
#include "engine/ClassicClimb.h"
#include "engine/Evaluations.h"
#include "engine/EvolutionSearch.h"
#include "synthesis/ResultsStore.h"
#include "synthesis/StatData.h"
#include "synthesis/SynthesisParams.h"

SearchFrame::SearchFrame(int index, const SynthesisParams& p, const GoalData& g, ResultsStore& results,
                         VariableTable& docVariables, StatData& stats, PendingList& pendings)
    : threadIndex(index),
      params(p),
      goal(g),
      resultsStore(results),
      variables(docVariables),
      documentVariables(docVariables),
      statistics(stats),
      pendingList(pendings) {}

void SearchFrame::LockOrThrow(Mutex& m) {
  if (!m.Lock()) throw some_error(Tr("Can't lock Mutex"));
}

void SearchFrame::ToDocument(Variant& v) {
  v.SetVariables(&documentVariables);
  v.randWord = ThRTable::WordFunction(ThRTable::kCommonStream);
  v.randUniform = ThRTable::UniformFunction(ThRTable::kCommonStream);
}

void SearchFrame::Bind(Variant& v) const {
  v.SetVariables(const_cast<VariableTable*>(&variables));
  v.constRange = goal.constRange;
  v.weight = params.weightFactor;
  v.places = params.roundingPlaces;
  v.fitnessKind = static_cast<std::uint32_t>(params.pointFitness);
  v.goal = &goal;
  v.randWord = ThRTable::WordFunction(threadIndex);
  v.randUniform = ThRTable::UniformFunction(threadIndex);
}

void SearchFrame::WriteStats(const RoundCounters& c, bool withFitness) {
  evaluations::Publish();
  ThreadStats& entry = statistics.Thread(threadIndex);
  LockOrThrow(entry.lock);
  Held held(entry.lock);
  entry.processed = c.processed;
  entry.seconds = c.threadMs / 1000;
  if (withFitness) entry.fitness = current.fitness;
  entry.improvements = c.improvements;
  entry.rangecheckErrors = c.rangecheckErrors;
}

void SearchFrame::StartRound() {
  LockOrThrow(variantLock);
  Held held(variantLock);
  working = false;
  elapsedMs = 0;
  mutations.store(0, std::memory_order_relaxed);
  progressClock.Start();
  progressClock.Pause();
  alsoKeep.clear();
}

void SearchFrame::CountSlice(RoundCounters& c, std::int64_t ms) {
  LockOrThrow(variantLock);
  Held held(variantLock);
  if (ms >= kMaxSliceMs) {
    c.threadMs += static_cast<std::uint32_t>(kMaxSliceMs);
    elapsedMs += static_cast<std::uint32_t>(kMaxSliceMs);
  } else {
    c.threadMs += static_cast<std::uint32_t>(ms);
    elapsedMs += static_cast<std::uint32_t>(progressClock.Time());
  }
  progressClock.Start();
}

bool SearchFrame::RestartLimitReached() const {
  return params.restartByTime ? static_cast<std::int64_t>(elapsedMs / 1000) >= params.restartValue
                              : mutations.load(std::memory_order_relaxed) >=
                                    static_cast<std::uint64_t>(static_cast<std::int64_t>(params.restartValue));
}

void SearchFrame::Accumulate() { statistics.AccumulateThread(threadIndex); }

void SearchFrame::LeaveImproving() {
  {
    LockOrThrow(variantLock);
    Held held(variantLock);
    progressClock.Pause();
  }
  Accumulate();
}

void SearchFrame::StoreResult(const Variant& best) {
  LockOrThrow(resultsStore.lock);
  Held storeHeld(resultsStore.lock);
  Accumulate();
  LockOrThrow(variantLock);
  Held variantHeld(variantLock);
  auto result = std::make_unique<Variant>(best);
  ToDocument(*result);
  resultsStore.Append(std::move(result));
  changed = true;
  working = false;
}

std::unique_ptr<SearchMethod> MakeSearchMethod(SearchFrame& frame) {
  if (frame.params.searchMethod == SynthesisParams::kSearchEvolution)
    return std::make_unique<EvolutionSearch>(frame);
  return std::make_unique<ClassicClimb>(frame);
}
