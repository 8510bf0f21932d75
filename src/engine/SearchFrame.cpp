/*
 * Carries out the operations through which a worker's search method touches shared state, each
 * taking the locks it needs itself in the order the header lists (results store, pending list,
 * statistics, statistics entry, variantLock). TakePending copies a pending variant out of the
 * list, parks one copy in `intake` and judges the other with no lock held. Adopt and Improve then
 * replace `current`, and KeptForStop gathers `current`, `alsoKeep` and `intake` for a stop or a
 * save. The slice methods count trials and time, write the statistics and check the stop request
 * and the restart limit, and MakeSearchMethod picks the method from the parameters.
 */
#include "engine/SearchFrame.h"

#include <algorithm>
#include <cmath>

#include "common/Log.h"
#include "common/SomeError.h"
#include "engine/ClassicClimb.h"
#include "engine/Evaluations.h"
#include "engine/EvolutionSearch.h"
#include "synthesis/PendingList.h"
#include "synthesis/ResultsStore.h"
#include "synthesis/StatData.h"
#include "synthesis/SynthesisParams.h"

// `variables` is a value member, so it starts as a copy of the document's table and the worker
// evaluates without touching the document's. Bind(current) then ties the shown variant to that
// copy, the goal and the worker's random stream.
SearchFrame::SearchFrame(int index, const SynthesisParams& p, const GoalData& g, ResultsStore& results,
                         VariableTable& docVariables, StatData& stats, PendingList& pendings)
    : threadIndex(index),
      params(p),
      goal(g),
      resultsStore(results),
      variables(docVariables),
      documentVariables(docVariables),
      statistics(stats),
      pendingList(pendings) {
  Bind(current);
}

// Callers build a Held right after this returns; a failed lock throws first, so no Held ever
// unlocks a mutex that was not taken.
void SearchFrame::LockOrThrow(Mutex& m) {
  if (!m.Lock()) throw some_error(Tr("Can't lock Mutex"));
}

// The worker's table and stream belong to this frame, so a variant handed out is switched to the
// document's table and the common stream.
void SearchFrame::ToDocument(Variant& v) {
  v.SetVariables(&documentVariables);
  v.randWord = ThRTable::WordFunction(ThRTable::kCommonStream);
  v.randUniform = ThRTable::UniformFunction(ThRTable::kCommonStream);
}

// The method is const, but the variant stores a non-const pointer to the worker's table, hence the
// const_cast.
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

// Evaluation counts are published before the entry lock is taken. Seconds are truncated: 1999 ms
// of thread time is written as 1.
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
  entry.calmRejections = c.calmRejections;
}

// Start followed by Pause leaves the progress clock at zero and stopped until StartProgress.
void SearchFrame::StartRound() {
  LockOrThrow(variantLock);
  Held held(variantLock);
  working = false;
  elapsedMs = 0;
  mutations.store(0, std::memory_order_relaxed);
  progressClock.Start();
  progressClock.Pause();
  alsoKeep.clear();
  sliceWatch_.Start();
  sliceCountdown_ = kSliceTrials;
}

std::unique_ptr<PendingVariant> SearchFrame::TakePending(RoundCounters& c) {
  const bool rangeCheck = params.rangeCheck != 0;
  for (;;) {
    std::unique_ptr<PendingVariant> mine;
    {
      LockOrThrow(pendingList.lock);
      Held pendingHeld(pendingList.lock);
      const PendingVariant* pending = pendingList.TakeNext();
      if (!pending) return nullptr;
      // Once taken it is no longer saved with the list's unread part: the
      // copy in the intake is, until it is adopted or skipped.
      auto kept = std::make_unique<PendingVariant>(*pending);
      // Two copies: `kept` stays in `intake` so a stop or save still keeps the variant while it is
      // judged, and `mine` is rebound to this worker and returned. variantLock is taken inside the
      // list lock, which is the allowed order (2 before 5).
      mine = std::make_unique<PendingVariant>(*pending);
      LockOrThrow(variantLock);
      Held variantHeld(variantLock);
      intake.push_back(std::move(kept));
    }
    if (onIntake) onIntake();
    mine->SetVariables(&variables);
    mine->randWord = ThRTable::WordFunction(threadIndex);
    mine->randUniform = ThRTable::UniformFunction(threadIndex);
    bool skip = false;
    // A rangecheck failure counts as processed; a zero-fitness skip below does not call Process.
    if (rangeCheck && !mine->CheckRange(false)) {
      LogVerbose(Tr("Skipped pending due to rangecheck"));
      ++c.rangecheckErrors;
      Process(c);
      skip = true;
    } else {
      double f;
      {
        // Judged whole: cut short it would look like a zero and be skipped.
        JudgementInterrupt whole(nullptr);
        f = mine->GetFitness();
      }
      // Zero or negative fitness skips; NaN fails both tests and is kept, e.g. f = 0 skips and f =
      // NaN is returned.
      if (!(f > 0) && !std::isnan(f)) {
        if (mine->rangeKnown && !mine->rangeOk) ++c.rangecheckErrors;
        LogVerbose(Tr("Skipped pending due to Additonal Fitness is zero"));
        skip = true;
      }
    }
    if (!skip) return mine;
    {
      LockOrThrow(variantLock);
      Held held(variantLock);
      // Intake only grows in this loop, so its last entry is the copy pushed above for the skipped
      // variant.
      intake.pop_back();
    }
    if (StopRequested()) return nullptr;
  }
}

// The adopted variant is now kept as `current`, so the intake copies are dropped.
void SearchFrame::Adopt(const Variant& shown, std::uint32_t elapsed, std::uint64_t trials, std::vector<Variant> also) {
  LockOrThrow(variantLock);
  Held held(variantLock);
  current = shown;
  elapsedMs = elapsed;
  mutations.store(trials, std::memory_order_relaxed);
  alsoKeep = std::move(also);
  intake.clear();
  working = true;
  changed = true;
}

void SearchFrame::Keep(std::vector<Variant> also) {
  LockOrThrow(variantLock);
  Held held(variantLock);
  alsoKeep = std::move(also);
}

void SearchFrame::StartProgress() {
  LockOrThrow(variantLock);
  Held held(variantLock);
  progressClock.Start();
}

void SearchFrame::Improve(const Variant& better, RoundCounters& c) {
  // Called before the lock with the old `current`, so the callback sees the previous best beside
  // its replacement.
  if (onImprovement) onImprovement(current, better);
  LockOrThrow(variantLock);
  Held held(variantLock);
  current = better;
  changed = true;
  ++c.improvements;
  elapsedMs = 0;
  // Restarting the clock and zeroing the trials resets the progress towards the restart limit.
  progressClock.Start();
  mutations.store(0, std::memory_order_relaxed);
}

std::vector<std::unique_ptr<PendingVariant>> SearchFrame::KeptForStop() {
  std::vector<std::unique_ptr<PendingVariant>> kept;
  LockOrThrow(variantLock);
  Held held(variantLock);
  if (working && current.fitness != 0) {
    // The running slice's time is capped like a counted slice, so a suspended machine adds at most
    // kMaxSliceMs.
    const std::int64_t unfinished = std::min<std::int64_t>(progressClock.Time(), kMaxSliceMs);
    kept.push_back(std::make_unique<PendingVariant>(current, elapsedMs + static_cast<std::uint32_t>(unfinished),
                                                    mutations.load(std::memory_order_relaxed)));
    for (const Variant& v : alsoKeep)
      if (v.fitness > 0) kept.push_back(std::make_unique<PendingVariant>(v, 0, 0));
    for (auto& p : kept) ToDocument(*p);
  }
  for (const auto& p : intake) kept.push_back(std::make_unique<PendingVariant>(*p));
  return kept;
}

bool SearchFrame::FreshTrialEndsRun(RoundCounters& c, bool cut) {
  // The clock is read once per kSliceTrials trials; if under kSliceMs have passed, the countdown
  // refills and the slice goes on. `cut` skips both checks.
  if (--sliceCountdown_ > 0 && !cut) return false;
  sliceCountdown_ = kSliceTrials;
  const std::int64_t t = sliceWatch_.Time();
  if (t < kSliceMs && !cut) return false;
  sliceWatch_.Start();
  c.threadMs += static_cast<std::uint32_t>(std::min(t, kMaxSliceMs));
  WriteStats(c, false);
  if (!StopRequested()) return false;
  Accumulate();
  return true;
}

SearchFrame::SliceEnd SearchFrame::ImprovingTrial(RoundCounters& c, bool cut, const std::function<void()>& beforeWrite) {
  if (--sliceCountdown_ > 0 && !cut) return SliceEnd::kGoOn;
  sliceCountdown_ = kSliceTrials;
  const std::int64_t t = sliceWatch_.Time();
  if (t < kSliceMs && !cut) return SliceEnd::kGoOn;
  sliceWatch_.Start();
  // Order matters: the slice is counted before beforeWrite and the statistics, and the restart
  // limit wins over a stop requested at the same time.
  CountSlice(c, t);
  if (beforeWrite) beforeWrite();
  WriteStats(c, true);
  if (RestartLimitReached()) return SliceEnd::kRestart;
  if (!StopRequested()) return SliceEnd::kGoOn;
  LeaveImproving();
  return SliceEnd::kLeave;
}

void SearchFrame::Leave(const RoundCounters& c) {
  WriteStats(c, working);
  if (working)
    LeaveImproving();
  else
    Accumulate();
}

void SearchFrame::CountSlice(RoundCounters& c, std::int64_t ms) {
  LockOrThrow(variantLock);
  Held held(variantLock);
  // Below the cap the variant gains only the progress clock's time, i.e. the part since the last
  // improvement: a 300 ms slice with an improvement 100 ms before its end adds 300 to threadMs and
  // 100 to elapsedMs.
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
  // Time is compared in whole seconds: 59999 ms counts as 59, which is under a restartValue of 60.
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

void SearchFrame::StoreResult() {
  // Locks go in the listed order: results store, then statistics (inside Accumulate), then
  // variantLock.
  LockOrThrow(resultsStore.lock);
  Held storeHeld(resultsStore.lock);
  Accumulate();
  LockOrThrow(variantLock);
  Held variantHeld(variantLock);
  auto result = std::make_unique<Variant>(current);
  ToDocument(*result);
  resultsStore.Append(std::move(result));
  changed = true;
  // Not working, so KeptForStop no longer includes the stored `current`.
  working = false;
}

std::unique_ptr<SearchMethod> MakeSearchMethod(SearchFrame& frame) {
  // Any other value of searchMethod gives the classic climber.
  if (frame.params.searchMethod == SynthesisParams::kSearchEvolution)
    return std::make_unique<EvolutionSearch>(frame);
  return std::make_unique<ClassicClimb>(frame);
}
