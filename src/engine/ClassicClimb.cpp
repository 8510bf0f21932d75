#include "engine/ClassicClimb.h"

#include <algorithm>
#include <cmath>

#include "common/Log.h"
#include "synthesis/PendingList.h"
#include "synthesis/SynthesisParams.h"

void ClassicClimb::Run() {
  const bool rangeCheck = f_.params.rangeCheck != 0;
  const bool cancel = f_.params.cancelConstants != 0;
  // Fresh formulas are grown here; the one that scores becomes the shown variant.
  Variant fresh;
  f_.Bind(fresh);
  Variant trial;
  bool pendingPhase = true;

  for (;;) {
    // A new round.
    SearchFrame::RoundCounters c;
    f_.StartRound();

    // The pending variants first, in list order.
    std::unique_ptr<PendingVariant> pending;
    if (pendingPhase) {
      pending = f_.TakePending(c);
      if (!pending) {
        if (f_.StopRequested()) {
          f_.Leave(c);
          return;
        }
        pendingPhase = false;
      }
    }
    if (pending) {
      f_.Adopt(*pending, pending->elapsedMs, pending->mutations);
    } else {
      // Otherwise fresh random variants until one scores.
      for (;;) {
        if (f_.TrialLimitReached()) {
          f_.Leave(c);
          return;
        }
        fresh.Regenerate();
        f_.Process(c);
        bool scores = false;
        if (rangeCheck && !fresh.CheckRange(false)) {
          ++c.rangecheckErrors;
        } else {
          if (cancel) fresh.CancelConstants();
          if (cancel && rangeCheck && !fresh.CheckRange(false))
            ++c.rangecheckErrors;
          else if (fresh.GetAllScore() > 0 && fresh.GetMainScore() > 0)
            scores = true;
          else if (fresh.rangeKnown && !fresh.rangeOk)
            ++c.rangecheckErrors;
        }
        if (scores) break;
        // A stop is noticed here too, so a worker ends promptly even when no
        // fresh variant scores; at once when it cut the judgement short.
        if (f_.FreshTrialEndsRun(c, JudgementInterrupt::Interrupted())) return;
      }
      fresh.GetFitness();  // judged whole before the window may show it
      f_.Adopt(fresh, 0, 0);
    }

    // Improvement: mutate a trial copy, keep it when it is strictly better.
    f_.StartProgress();
    const Variant& best = f_.Current();
    bool roundEnds = false;
    while (!roundEnds) {
      int cycles = f_.params.mutationCycles;
      bool copied = false;  // the trial starts as a copy of the running best
      for (;;) {
        if (copied) {
          trial.Mutate();
        } else {
          trial.AssignAndMutate(best);
          copied = true;
        }
        f_.Process(c);
        f_.CountMutation();
        const double trialMain = trial.GetMainFitness();
        if (trial.rangeKnown && !trial.rangeOk) {
          ++c.rangecheckErrors;
          cycles = 1;
        } else {
          const double bestFitness = best.fitness;
          if (trialMain > bestFitness || std::isnan(trialMain) || std::isnan(bestFitness)) {
            if (cancel) trial.CancelConstants();
            if (rangeCheck && !trial.CheckRange(true)) {
              ++c.rangecheckErrors;
            } else if (trial.GetFitness() > best.fitness) {
              f_.Improve(trial, c);
              cycles = f_.params.mutationCycles;
            }
          }
        }
        // A stop that cut the trial's judgement short (the trial was neither
        // kept nor counted as failed) ends the slice at once.
        const SearchFrame::SliceEnd end = f_.ImprovingTrial(c, JudgementInterrupt::Interrupted());
        if (end == SearchFrame::SliceEnd::kLeave) return;
        if (end == SearchFrame::SliceEnd::kRestart) {
          roundEnds = true;
          break;
        }
        if (f_.TrialLimitReached()) {
          f_.Leave(c);
          return;
        }
        if (--cycles <= 0) break;  // start again from the running best
      }
    }

    // Store the result.
    f_.StoreResult();
    if (f_.StopRequested()) return;
  }
}
