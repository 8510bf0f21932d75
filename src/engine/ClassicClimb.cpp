#include "engine/ClassicClimb.h"

#include <algorithm>
#include <cmath>

#include "common/Log.h"
#include "synthesis/PendingList.h"
#include "synthesis/SynthesisParams.h"

void ClassicClimb::Run() {
  Stopwatch sliceWatch;
  const ThRTable::WordFn word = ThRTable::WordFunction(f_.threadIndex);
  const ThRTable::UniformFn uniform = ThRTable::UniformFunction(f_.threadIndex);
  const bool rangeCheck = f_.params.rangeCheck != 0;
  const bool cancel = f_.params.cancelConstants != 0;
  f_.current.SetVariables(&f_.variables);
  f_.current.constRange = f_.goal.constRange;
  f_.current.weight = f_.params.weightFactor;
  f_.current.places = f_.params.roundingPlaces;
  f_.current.fitnessKind = static_cast<std::uint32_t>(f_.params.pointFitness);
  f_.current.goal = &f_.goal;
  Variant trial;
  bool pendingPhase = true;

  for (;;) {
    // A new round.
    SearchFrame::RoundCounters c;
    int sliceCountdown = SearchFrame::kSliceTrials;
    f_.StartRound();
    sliceWatch.Start();
    bool haveVariant = false;

    // The pending variants first, in list order.
    while (pendingPhase && !haveVariant) {
      f_.LockOrThrow(f_.pendingList.lock);
      Held pendingHeld(f_.pendingList.lock);
      f_.LockOrThrow(f_.variantLock);
      Held variantHeld(f_.variantLock);
      PendingVariant* pending = f_.pendingList.TakeNext();
      if (!pending) {
        pendingPhase = false;
        break;
      }
      pending->SetVariables(&f_.variables);
      if (rangeCheck && !pending->CheckRange(false)) {
        LogVerbose(Tr("Skipped pending due to rangecheck"));
        ++c.rangecheckErrors;
        f_.Process(c);
        pending->SetVariables(&f_.documentVariables);
        if (f_.StopRequested()) {
          // The round's counts go to the period like at every other way out,
          // so the f_.statistics never lose processed variants.
          variantHeld.Release();
          pendingHeld.Release();
          f_.WriteStats(c, false);
          f_.Accumulate();
          return;
        }
        continue;
      }
      double f;
      {
        // Judged whole: cut short it would look like a zero and be skipped.
        JudgementInterrupt whole(nullptr);
        f = pending->GetFitness();
      }
      if (!(f > 0) && !std::isnan(f)) {
        if (pending->rangeKnown && !pending->rangeOk) ++c.rangecheckErrors;
        LogVerbose(Tr("Skipped pending due to Additonal Fitness is zero"));
        pending->SetVariables(&f_.documentVariables);
        continue;
      }
      f_.current = *pending;
      f_.current.SetVariables(&f_.variables);
      f_.current.randWord = word;
      f_.current.randUniform = uniform;
      f_.elapsedMs = pending->elapsedMs;
      f_.mutations.store(pending->mutations, std::memory_order_relaxed);
      pending->SetVariables(&f_.documentVariables);
      f_.changed = true;
      f_.working = true;
      haveVariant = true;
    }

    // Otherwise fresh random variants until one scores.
    if (!haveVariant) {
      f_.current.randWord = word;
      f_.current.randUniform = uniform;
      int rejected = 0;
      for (;;) {
        if (f_.TrialLimitReached()) {
          f_.WriteStats(c, false);
          f_.Accumulate();
          return;
        }
        f_.current.Regenerate();
        f_.Process(c);
        if (rangeCheck && !f_.current.CheckRange(false)) {
          ++c.rangecheckErrors;
          if (--sliceCountdown > 0) continue;
          const std::int64_t t = sliceWatch.Time();
          if (t < SearchFrame::kSliceMs) continue;
          sliceWatch.Start();
          c.threadMs += static_cast<std::uint32_t>(std::min(t, SearchFrame::kMaxSliceMs));
          f_.WriteStats(c, false);
          if (f_.StopRequested()) {
            f_.Accumulate();
            return;
          }
          continue;
        }
        if (cancel) {
          f_.current.CancelConstants();
          if (rangeCheck && !f_.current.CheckRange(false)) {
            ++c.rangecheckErrors;
            continue;
          }
        }
        if (f_.current.GetAllScore() > 0 && f_.current.GetMainScore() > 0) break;
        if (f_.current.rangeKnown && !f_.current.rangeOk) ++c.rangecheckErrors;
        // A stop request is noticed here too, so a worker ends promptly even
        // when no fresh variant scores; at once when it cut the judgement short.
        if ((++rejected % SearchFrame::kSliceTrials == 0 || JudgementInterrupt::Interrupted()) && f_.StopRequested()) {
          f_.WriteStats(c, false);
          f_.Accumulate();
          return;
        }
      }
      f_.LockOrThrow(f_.variantLock);
      Held held(f_.variantLock);
      f_.working = true;
      f_.changed = true;
    }

    // Improvement: mutate a trial copy, keep it when it is strictly better.
    {
      f_.LockOrThrow(f_.variantLock);
      Held held(f_.variantLock);
      f_.progressClock.Start();
    }
    bool roundEnds = false;
    while (!roundEnds) {
      int cycles = f_.params.mutationCycles;
      bool copied = false;  // the trial starts as a copy of the running best
      for (;;) {
        if (copied) {
          trial.Mutate();
        } else {
          trial.AssignAndMutate(f_.current);
          copied = true;
        }
        f_.Process(c);
        // The worker is the only writer: a plain increment, without a locked
        // read-modify-write in every trial.
        f_.mutations.store(f_.mutations.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        const double trialMain = trial.GetMainFitness();
        if (trial.rangeKnown && !trial.rangeOk) {
          ++c.rangecheckErrors;
          cycles = 1;
        } else {
          const double best = f_.current.GetFitness();
          if (trialMain > best || std::isnan(trialMain) || std::isnan(best)) {
            if (cancel) trial.CancelConstants();
            if (rangeCheck && !trial.CheckRange(true)) {
              ++c.rangecheckErrors;
            } else if (trial.GetFitness() > f_.current.GetFitness()) {
              if (f_.onImprovement) f_.onImprovement(f_.current, trial);
              f_.LockOrThrow(f_.variantLock);
              Held held(f_.variantLock);
              f_.current = trial;
              f_.changed = true;
              ++c.improvements;
              f_.elapsedMs = 0;
              f_.progressClock.Start();
              f_.mutations.store(0, std::memory_order_relaxed);
              cycles = f_.params.mutationCycles;
            }
          }
        }
        // Time slice. The fresh phase may have left the countdown below zero
        // (it is not refilled after rangecheck failures): that counts as
        // reached, or the worker would never look at the clock again. A stop
        // that cut the trial's judgement short (the trial was neither kept
        // nor counted as failed) ends the slice at once.
        const bool cut = JudgementInterrupt::Interrupted();
        if (--sliceCountdown <= 0 || cut) {
          sliceCountdown = SearchFrame::kSliceTrials;
          const std::int64_t t = sliceWatch.Time();
          if (t >= SearchFrame::kSliceMs || cut) {
            sliceWatch.Start();
            f_.CountSlice(c, t);
            f_.WriteStats(c, true);
            if (f_.RestartLimitReached()) {
              roundEnds = true;
              break;
            }
            if (f_.StopRequested()) {
              f_.LeaveImproving();
              return;
            }
          }
        }
        if (f_.TrialLimitReached()) {
          f_.WriteStats(c, true);
          f_.LeaveImproving();
          return;
        }
        if (--cycles <= 0) break;  // start again from the running best
      }
    }

    // Store the result.
    f_.StoreResult(f_.current);
    if (f_.StopRequested()) return;
  }
}
