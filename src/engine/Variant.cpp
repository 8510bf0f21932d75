/*
 * Keeps a variant's cached judgement in step with its tree and parameters. mainDirty guards the
 * goal-point values and allDirty the all-point values, and each getter calls ComputeFitness only
 * while its flag is set. rangeKnown and rangeOk cache the rangecheck. MarkChanged sets all three
 * flags back to unknown, while ZeroFitness records a judgement of 0 with clean caches. Reprocess
 * combines the change bits to decide whether to round, cancel, check the range again or judge
 * again.
 */
#include "engine/Variant.h"

void Variant::SetVariables(VariableTable* table) {
  evalVariables = table;
  variables = table;
  // Variable nodes are built with a table pointer, so an existing tree is rebound; an empty tree
  // has nothing to rebind.
  if (child) RebindVariables();
}

void Variant::Setup(const GoalData* goalData, VariableTable* table, int newPlaces, std::uint32_t kind,
                    double newWeight, const ElHolder* source, bool resetCaches) {
  if (source) ElHolder::operator=(*source);
  // Compared before the fields are overwritten, or the two would always be equal.
  const bool rebind = variables != table;
  evalVariables = table;
  variables = table;
  if (rebind && child) RebindVariables();
  constRange = goalData ? goalData->constRange : 0.0;
  weight = newWeight;
  places = newPlaces;
  goal = goalData;
  fitnessKind = kind;
  if (resetCaches) MarkChanged();
}

double Variant::GetFitness() {
  // GetFitness and GetAllScore share allDirty, so one ComputeFitness(true) serves both. A
  // cut-short run returns 0 with the flag still set, so the next call tries again.
  if (allDirty) {
    if (!ComputeFitness(true)) return 0.0;
    allDirty = false;
  }
  return fitness;
}

double Variant::GetAllScore() {
  if (allDirty) {
    if (!ComputeFitness(true)) return 0.0;
    allDirty = false;
  }
  return allScore;
}

double Variant::GetMainFitness() {
  if (mainDirty) {
    if (!ComputeFitness(false)) return 0.0;
    mainDirty = false;
  }
  return mainFitness;
}

double Variant::GetMainScore() {
  if (mainDirty) {
    if (!ComputeFitness(false)) return 0.0;
    mainDirty = false;
  }
  return mainScore;
}

bool Variant::CheckRange(bool clearOnFail) {
  if (rangeKnown) return rangeOk;
  // Fails without a goal or a tree; either way the answer is cached until MarkChanged.
  rangeOk = goal != nullptr && child && RangeCheck();
  if (!rangeOk && clearOnFail) ZeroFitness();
  rangeKnown = true;
  return rangeOk;
}

void Variant::Reprocess(unsigned flags) {
  bool need = (flags & kChangeGoal) != 0;
  // With no tree there is nothing to redo, and the caches are left as they are.
  if (!child) return;
  if (flags & kChangePlaces) {
    RoundConstants(*child);
    need = true;
  }
  if (flags & kChangeCancel) {
    CancelConstantsAt(child);
    // A negative places means rounding is off, and cancellation alone keeps the values, so the
    // caches stay valid.
    if (places >= 0) {
      MarkChanged();
      need = true;
    }
  }
  if (flags & kChangeRangeCheck) {
    if (flags & kChangeRangeCheckOn) {
      // The cached result is reused when nothing changed and the check is already known.
      if (need || !rangeKnown) rangeOk = goal != nullptr && RangeCheck();
      // A variant that fails the check (now or before) stays at 0 whatever
      // else changed.
      if (!rangeOk) {
        ZeroFitness();
        rangeKnown = true;
        return;
      }
    } else if (rangeKnown && !rangeOk) {
      need = true;  // zeroed by the check: judge it again
    }
  }
  if ((flags & kChangeWeight) || need) {
    MarkChanged();
    // Brings the goal-point values up to date too; cut short, the caches
    // stay dirty and the next getter judges it.
    if (ComputeFitness(true)) mainDirty = allDirty = false;
  }
}
