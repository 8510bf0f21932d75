#pragma once
// The running time of the current statistics period. It advances by at most
// two seconds per update, so that a suspended machine or a window that was
// blocked for a while does not count as running time.

#include <cstdint>

#include "common/Stopwatch.h"

/// Over the clock of a Stopwatch; the program uses PeriodClock, tests drive
/// it by a clock of their own.
template <class Clock>
class BasicPeriodClock {
 public:
  /// Longest step one update may add.
  static constexpr std::int64_t kMaxStepMs = 2000;

  BasicPeriodClock() { Reset(); }

  /// A run starts: the clock runs from 0.
  void Start() {
    watch_.Start(0);
    lastMs_ = 0;
  }
  /// Takes the clock's reading over and returns the period's seconds.
  std::uint32_t Update() { return Step(watch_.Time()); }
  /// As Update, then the clock pauses (a run ends or is aborted).
  std::uint32_t Stop() {
    const std::uint32_t s = Step(watch_.Time());
    watch_.Pause();
    return s;
  }
  /// A new document: 0 and paused.
  void Reset() {
    watch_.Start(0);
    watch_.Pause();
    lastMs_ = 0;
  }
  /// After reading a project: continues from `seconds`, paused.
  void Restore(std::uint32_t seconds) {
    lastMs_ = static_cast<std::int64_t>(seconds) * 1000;
    watch_.Start(lastMs_);
    watch_.Pause();
  }
  bool Paused() const { return watch_.Paused(); }
  std::uint32_t Seconds() const { return static_cast<std::uint32_t>(lastMs_ / 1000); }

  /// One update with the reading `t`: a step of more than two seconds counts
  /// as two, and the clock continues from there (still paused when it was),
  /// so that the rest of the step is not counted by a later update.
  std::uint32_t Step(std::int64_t t) {
    if (t - lastMs_ <= kMaxStepMs) {
      lastMs_ = t;
    } else {
      lastMs_ += kMaxStepMs;
      const bool paused = watch_.Paused();
      watch_.Start(lastMs_);
      if (paused) watch_.Pause();
    }
    return Seconds();
  }

 private:
  BasicStopwatch<Clock> watch_;
  std::int64_t lastMs_ = 0;
};

using PeriodClock = BasicPeriodClock<Stopwatch::Clock>;
