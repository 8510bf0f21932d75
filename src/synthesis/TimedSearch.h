#pragma once
// A search run from a loop of the caller's: seeds the round table, starts the
// workers, ticks the controller after each of the caller's waits, and stops
// at the time limit or when the caller says so (Ctrl+C), or ends when every
// worker has run its trials. The command line's `search` and the Python
// module run their searches through it, and show its progress line.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "synthesis/SynthesisController.h"

/// Node evaluations (one node at one point) of one run: those the judgements
/// rest on, and of those the ones computed (the rest were reused from an
/// earlier trial).
struct SearchEvaluations {
  std::uint64_t judged = 0;
  std::uint64_t computed = 0;
};

/// What a progress line shows.
struct SearchProgress {
  double seconds = 0;             ///< since the run started
  double processorSeconds = 0;    ///< processor time of the process since the run started
  PeriodStats stats;              ///< the current period, the workers' rounds included
  SearchEvaluations evaluations;  ///< of this run
  double bestFitness = 0;         ///< of the stored results and the workers' current variants
  std::string bestText;
};

/// "  12.3 s  4567 processed  186/cpu s  6e+06 evals/cpu s (1.7e+06
/// computed)  cpu 200%  12 improvements  best 99.123456%  FORMULA": the
/// time, processed variants, the rates per second of processor time
/// (variants, evaluations judged and computed: on a machine whose cores
/// other programs share, a rate per wall second falls with the share the
/// workers get), that share (processor seconds per wall second, 100% a
/// core), the improvements, the best fitness and formula.
std::string ProgressLine(const SearchProgress& progress);

/// Processor time of the process since it started, in seconds: the workers'
/// (the thread that runs the search mostly waits).
double ProcessorSeconds();

class TimedSearch {
 public:
  /// How a run ended.
  enum class End {
    kFinished,   ///< every worker ended by itself (its trial limit)
    kTimeLimit,  ///< the time limit was reached
    kStopped,    ///< the caller's wait asked to stop
  };
  /// What the caller learns after each pass of a run that goes on.
  struct Pass {
    double seconds = 0;        ///< since the run started, taken after the wait
    bool autosaveDue = false;  ///< save with Controller().Hooks(), then Controller().AutosaveDone()
  };

  explicit TimedSearch(Document& doc);
  TimedSearch(const TimedSearch&) = delete;
  TimedSearch& operator=(const TimedSearch&) = delete;

  /// Fills the round table from `seed` (without one, from a seed of the
  /// system's: runs started in the same second differ) and restarts its
  /// streams, continues the period clock from the document's statistics and
  /// starts the workers (SynthesisController::Start), each to end by itself
  /// after `trialLimit` trials when that is not 0. A seeded run of one
  /// worker with a trial limit that it reaches is repeatable. False when
  /// nothing started; the controller has reported why.
  bool Start(std::optional<std::uint32_t> seed, std::uint64_t trialLimit = 0);

  /// The started run, until it ends. Each pass calls `wait(pollMs)`, which
  /// waits up to that long and returns true to stop the run at once, then
  /// ticks the controller. When no worker is left (all reached their trial
  /// limit) the run has ended. Otherwise `pass` is called (when given), and a
  /// stop, or `limitSeconds` > 0 reached, stops the run as the Stop command
  /// does: the variants the workers were improving become pending variants.
  End Run(double limitSeconds, int pollMs, const std::function<bool(int)>& wait,
          const std::function<void(const Pass&)>& pass = nullptr);

  /// Seconds since Start.
  double Seconds() const;
  /// Node evaluations since Start.
  SearchEvaluations Evaluations() const;
  /// Processor seconds of the process since Start.
  double ProcessorSecondsUsed() const;
  /// The figures of the progress line, `seconds` into the run.
  SearchProgress Progress(double seconds);

  SynthesisController& Controller() { return controller_; }

 private:
  Document& doc_;
  SynthesisController controller_;
  std::chrono::steady_clock::time_point started_;
  SearchEvaluations before_;
  double processorBefore_ = 0;
};
