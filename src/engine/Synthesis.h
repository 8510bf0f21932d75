#pragma once
// One synthesis worker: the thread's body around a search method. The frame
// holds what every method shares (the stop request, the time slices'
// statistics, the results store, the pending variants and the locks); the
// method (the classic hill climber, or the evolutionary search) is chosen by
// the parameters when the worker is made.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/SearchFrame.h"

class Synthesis {
 public:
  /// `index` 0 to 7 selects the random stream and the statistics record.
  /// `variables` is the document's table; the worker evaluates through a copy.
  Synthesis(int index, const SynthesisParams& params, const GoalData& goal, ResultsStore& results,
            VariableTable& variables, StatData& statistics, PendingList& pendings);
  Synthesis(const Synthesis&) = delete;
  Synthesis& operator=(const Synthesis&) = delete;

  /// The thread's body: runs the loop and records how it ended (an exception's
  /// message becomes the error text).
  void Entry();
  /// The search; returns when a stop was requested. Throws some_error when a
  /// lock cannot be taken.
  void Run();

  /// Asks the loop to end at its next look (the stop request it polls).
  void RequestStop() { frame_.stopRequested.store(true, std::memory_order_relaxed); }
  bool StopRequested() const { return frame_.StopRequested(); }

  // Snapshots for the controller; each takes the variant lock (a failure is
  // reported as "Can't lock Mutex" and gives nothing).
  /// The current variant's fitness when working, else 0.
  double CurrentFitness();
  /// Fitness and all-point score of the current variant and whether it changed
  /// since the last call (the flag is cleared).
  bool CurrentFitnessPair(double& fitness, double& allScore);
  /// A copy of the current variant (when working with a fitness other than 0).
  std::unique_ptr<Variant> CopyCurrent();
  /// The current variant as a pending variant, with the time and trials spent
  /// on it; null when there is nothing to keep.
  std::unique_ptr<PendingVariant> TakePending();
  /// What a stop keeps: the current variant as TakePending gives it, then the
  /// further variants the method keeps (a few of a population's best).
  std::vector<std::unique_ptr<PendingVariant>> TakePendings();

  int ThreadIndex() const { return frame_.threadIndex; }
  bool ExitedNormally() const { return exitedNormally.load(); }
  std::string ErrorText() const { return errorText; }
  /// Variants processed since construction (for checks and the command-line tool).
  std::uint64_t ProcessedTotal() const { return frame_.processedTotal.load(std::memory_order_relaxed); }
  /// Node evaluations (nodes times points) that all workers of the process
  /// have judged formulas by, published at every time slice and when a worker
  /// ends.
  static std::uint64_t EvaluationsTotal();
  /// Of those, the ones computed rather than reused from an earlier trial.
  static std::uint64_t ComputedEvaluationsTotal();
  Mutex& VariantLock() { return frame_.variantLock; }

  /// Ends the loop, as a stop request seen at once would, as soon as this many
  /// variants have been processed since construction (0: no limit). Lets a
  /// test run an exact number of trials; may be set from another thread.
  void SetTrialLimit(std::uint64_t n) { frame_.trialLimit.store(n, std::memory_order_relaxed); }
  /// Shares best formulas with the run's other workers through `exchange`
  /// (it outlives the worker's thread). Call before Entry.
  void ShareBests(BestExchange* exchange) { frame_.exchange = exchange; }

 private:
  SearchFrame frame_;
  std::unique_ptr<SearchMethod> method_;
  std::atomic<bool> exitedNormally{true};
  std::string errorText;

 public:
  /// Called in the worker thread with the running best and the variant that
  /// is about to replace it, for every improvement. Set before the thread starts.
  std::function<void(const Variant& best, const Variant& trial)>& onImprovement = frame_.onImprovement;
};
