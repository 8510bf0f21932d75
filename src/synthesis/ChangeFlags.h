#pragma once
// What stored results and pending variants need after the parameters changed.

#include "synthesis/SynthesisParams.h"

/// The ChangeFlags bits (engine/Variant.h) that bring results judged under
/// `old` in line with `now`: cancellation switched on, a new point-fitness
/// kind (refit), a new weight factor, fewer rounding places (switching rounding
/// on or allowing more places changes no stored constant), and a switched
/// rangecheck with its new state. Fields that only steer new runs (restart,
/// threads, priority, mutation cycles) give no bit.
unsigned ParamsChangeFlags(const SynthesisParams& old, const SynthesisParams& now);
