#pragma once
// What every search method of a worker shares: the goal and parameters, the
// worker's own variable table, the document's results store, pending list and
// statistics, the variant the window shows, the stop request, the time
// slices' statistics and the storing of results, with the locks that guard
// them.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "common/Mutex.h"
#include "common/Stopwatch.h"
#include "engine/Variant.h"

class ResultsStore;
class PendingList;
class StatData;
struct SynthesisParams;

// Locks, in the order they are taken when several are held (a lock is never
// taken while one later in the list is held):
//   1. the results store's lock          (StoreResult)
//   2. the pending list's lock           (taking pending variants)
//   3. the statistics' lock              (Accumulate, StoreResult)
//   4. this worker's statistics entry's lock (WriteStats)
//   5. this worker's variantLock         (current, alsoKeep, working, the
//      variant's time and trials)
// The window's thread takes 1-3 to save or revalidate and a worker's
// variantLock, alone, to show or keep its variant. The round table takes a
// lock of its own only to refill itself, with none of these held.

class SearchFrame {
 public:
  SearchFrame(int index, const SynthesisParams& params, const GoalData& goal, ResultsStore& results,
              VariableTable& documentVariables, StatData& statistics, PendingList& pendings);
  SearchFrame(const SearchFrame&) = delete;
  SearchFrame& operator=(const SearchFrame&) = delete;

  /// Trials of one round, written to the worker's statistics entry.
  struct RoundCounters {
    std::uint64_t processed = 0;
    std::uint32_t threadMs = 0;
    std::uint32_t improvements = 0;
    std::uint32_t rangecheckErrors = 0;
  };

  /// Time slices: the clock is looked at every kSliceTrials trials, the
  /// statistics written when kSliceMs have passed; a slice counts at most
  /// kMaxSliceMs, so that a suspended machine does not count as search time.
  static constexpr int kSliceTrials = 20;
  static constexpr std::int64_t kSliceMs = 200;
  static constexpr std::int64_t kMaxSliceMs = 2000;

  /// Counts one processed variant.
  void Process(RoundCounters& c) {
    ++c.processed;
    processedTotal.fetch_add(1, std::memory_order_relaxed);
  }
  bool StopRequested() const { return stopRequested.load(std::memory_order_relaxed); }
  bool TrialLimitReached() const {
    const std::uint64_t limit = trialLimit.load(std::memory_order_relaxed);
    return limit != 0 && processedTotal.load(std::memory_order_relaxed) >= limit;
  }
  /// Takes `m` or throws some_error("Can't lock Mutex").
  void LockOrThrow(Mutex& m);
  /// Writes the round's counts (and the shown variant's fitness) into the
  /// worker's statistics entry under its lock.
  void WriteStats(const RoundCounters& c, bool withFitness);
  /// A new round: not working, the variant's time and trials at 0, the
  /// progress clock stopped; nothing further kept by a stop.
  void StartRound();
  /// Counts a time slice of `ms` (at most kMaxSliceMs) as the thread's time
  /// and, under the variant lock, as the variant's time without progress.
  void CountSlice(RoundCounters& c, std::int64_t ms);
  /// The shown variant has gone the restart limit (seconds or trials) without progress.
  bool RestartLimitReached() const;
  /// Adds the worker's entry to the period's figures.
  void Accumulate();
  /// Ends the worker's run in the improvement phase: the progress clock
  /// stops (under the variant lock) and the round's counts go to the period.
  void LeaveImproving();
  /// Binds a variant that leaves the worker to the document's table and stream 8.
  void ToDocument(Variant& v);
  /// Stores a copy of `best` as a result under the results lock, with the
  /// round's counts going to the period; the worker stops working.
  void StoreResult(const Variant& best);
  /// Binds `v` to the worker's table, goal and parameters and its random stream.
  void Bind(Variant& v) const;

  const int threadIndex;
  const SynthesisParams& params;
  const GoalData& goal;
  ResultsStore& resultsStore;
  VariableTable variables;  ///< the worker's own copy: evaluation needs no lock
  VariableTable& documentVariables;
  StatData& statistics;
  PendingList& pendingList;

  // Guarded by variantLock while working (the worker changes them only under
  // it then); `mutations` is counted in the inner loop without the lock, so it
  // is atomic (written by the worker only, read by the controller).
  bool working = false;
  bool changed = true;
  Stopwatch progressClock;
  std::uint32_t elapsedMs = 0;
  std::atomic<std::uint64_t> mutations{0};
  Variant current;  ///< the variant the window shows and a stop keeps
  /// Further variants a stop keeps as pending beside `current` (a method
  /// with a population keeps a few of its best).
  std::vector<Variant> alsoKeep;
  Mutex variantLock;

  std::atomic<bool> stopRequested{false};
  std::atomic<std::uint64_t> processedTotal{0};
  std::atomic<std::uint64_t> trialLimit{0};
  std::function<void(const Variant& best, const Variant& trial)> onImprovement;
};

/// Holds a lock taken by LockOrThrow until it goes out of scope or is released.
class Held {
 public:
  explicit Held(Mutex& m) : m_(&m) {}
  ~Held() {
    if (m_) m_->Unlock();
  }
  void Release() {
    if (m_) m_->Unlock();
    m_ = nullptr;
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;

 private:
  Mutex* m_;
};

/// One way of searching, run by a worker inside its frame.
class SearchMethod {
 public:
  virtual ~SearchMethod() = default;
  /// Searches until a stop is requested or the trial limit is reached, storing
  /// results through the frame. Throws some_error when a lock cannot be taken.
  virtual void Run() = 0;
};

/// The method `params.searchMethod` names, working in `frame`.
std::unique_ptr<SearchMethod> MakeSearchMethod(SearchFrame& frame);
