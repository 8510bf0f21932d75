#include "synthesis/ChangeFlags.h"

#include "engine/Variant.h"

unsigned ParamsChangeFlags(const SynthesisParams& old, const SynthesisParams& now) {
  unsigned flags = 0;
  if (now.cancelConstants != 0 && old.cancelConstants == 0) flags |= kChangeCancel;
  if (now.pointFitness != old.pointFitness) flags |= kChangeGoal;
  if (now.weightFactor != old.weightFactor) flags |= kChangeWeight;
  // -1 (no rounding) is below every places value, so switching rounding on sets nothing.
  if (now.roundingPlaces >= 0 && now.roundingPlaces < old.roundingPlaces) flags |= kChangePlaces;
  if (now.rangeCheck != old.rangeCheck) {
    flags |= kChangeRangeCheck;
    if (now.rangeCheck == 1) flags |= kChangeRangeCheckOn;
  }
  return flags;
}
