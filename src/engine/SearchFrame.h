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
class BestExchange;
class StatData;
struct SynthesisParams;

// Locks, in the order they are taken when several are held (a lock is never
// taken while one later in the list is held):
//   1. the results store's lock          (StoreResult)
//   2. the pending list's lock           (TakePending, while copying)
//   3. the statistics' lock              (Accumulate, StoreResult)
//   4. this worker's statistics entry's lock (WriteStats)
//   5. this worker's variantLock         (current, alsoKeep, intake, working,
//      the variant's time and trials)
// Judgements (of pending variants too) run with none of them held. The
// methods change the shared state only through the operations below, which
// take the locks themselves.
//   6. the run's BestExchange lock       (taken alone, with none of these held)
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
    /// Formulas refused for what they do between neighbouring goal points.
    std::uint32_t calmRejections = 0;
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
  /// Counts a trial against the shown variant's restart limit. Only the
  /// worker writes the count: a plain increment, without a locked
  /// read-modify-write in every trial.
  void CountMutation() { mutations.store(mutations.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed); }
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
  /// progress clock stopped, a new time slice; nothing further kept by a stop.
  void StartRound();

  /// The next pending variant of the document's list for this worker (bound
  /// to its table and random stream), or null when none is left or a stop
  /// was requested after one was skipped. It is copied under the list's
  /// lock and then range-checked and judged whole outside every lock: on a
  /// large goal a judgement takes seconds, and saves and the window must not
  /// wait for it. Until Adopt, the copy is kept by a stop or a save (it is no
  /// longer in the list's unread part). One that fails the rangecheck or
  /// scores 0 is skipped (logged, counted, dropped) and the next one taken; a
  /// fitness that is not a number does not skip it.
  std::unique_ptr<PendingVariant> TakePending(RoundCounters& c);
  /// Makes `shown` the variant the window shows and a stop keeps, with the
  /// time and trials it has already spent towards its restart limit, and
  /// `also` the further variants a stop keeps; the taken pending variants
  /// are no longer kept apart. The worker is working from now on.
  void Adopt(const Variant& shown, std::uint32_t elapsedMs, std::uint64_t mutations, std::vector<Variant> also = {});
  /// Replaces the further variants a stop keeps beside the shown one.
  void Keep(std::vector<Variant> also);
  /// The improvement phase begins: the progress clock runs from now.
  void StartProgress();
  /// `better` replaces the shown variant: an improvement, counted and
  /// reported to onImprovement; its time and trials start from zero.
  void Improve(const Variant& better, RoundCounters& c);
  /// What a stop or a save keeps of this worker, bound to the document: the
  /// shown variant with its time and trials (the running slice included)
  /// and the further kept ones, while working; the pending variants taken
  /// and not yet adopted, always.
  std::vector<std::unique_ptr<PendingVariant>> KeptForStop();

  /// A trial of a phase without a shown variant (fresh formulas): every
  /// kSliceTrials trials the clock is looked at and, once kSliceMs have
  /// passed (at once when `cut`: a stop cut a judgement short), the slice is
  /// counted as the thread's time and the statistics written. True when a
  /// stop was requested then: the round's counts have gone to the period and
  /// the worker must leave.
  bool FreshTrialEndsRun(RoundCounters& c, bool cut);
  enum class SliceEnd { kGoOn, kRestart, kLeave };
  /// A trial of the improvement phase: the same, the slice also counting as
  /// the shown variant's time without progress; `beforeWrite` runs first at
  /// a slice's end (to update what a stop keeps) and the statistics get the
  /// shown fitness. kRestart when the restart limit is reached; kLeave on a
  /// stop, the worker having left the improvement phase.
  SliceEnd ImprovingTrial(RoundCounters& c, bool cut, const std::function<void()>& beforeWrite = nullptr);
  /// Ends the worker's run (a stop or the trial limit): the round's counts
  /// go to the statistics and the period; a working worker leaves the
  /// improvement phase (its progress clock stops).
  void Leave(const RoundCounters& c);
  /// Stores a copy of the shown variant as a result under the results lock,
  /// with the round's counts going to the period; the worker stops working,
  /// so a stop from now on keeps no copy of the stored result.
  void StoreResult();

  /// Counts a time slice of `ms` (at most kMaxSliceMs) as the thread's time
  /// and, under the variant lock, as the variant's time without progress
  /// (only the part since the last improvement).
  void CountSlice(RoundCounters& c, std::int64_t ms);
  /// The shown variant has gone the restart limit (seconds or trials) without progress.
  bool RestartLimitReached() const;
  /// Binds a variant that leaves the worker to the document's table and stream 8.
  void ToDocument(Variant& v);
  /// Binds `v` to the worker's table, goal and parameters and its random stream.
  void Bind(Variant& v) const;

  /// The shown variant, its time and its trials, for the worker's own
  /// reading (only the worker writes them).
  const Variant& Current() const { return current; }
  std::uint32_t ElapsedMs() const { return elapsedMs; }
  std::uint64_t Mutations() const { return mutations.load(std::memory_order_relaxed); }
  bool Working() const { return working; }

  const int threadIndex;
  const SynthesisParams& params;
  const GoalData& goal;
  ResultsStore& resultsStore;
  VariableTable variables;  ///< the worker's own copy: evaluation needs no lock
  VariableTable& documentVariables;
  StatData& statistics;
  PendingList& pendingList;
  Mutex variantLock;

  std::atomic<bool> stopRequested{false};
  std::atomic<std::uint64_t> processedTotal{0};
  std::atomic<std::uint64_t> trialLimit{0};
  std::function<void(const Variant& best, const Variant& trial)> onImprovement;
  /// Where the run's workers share their best formulas; null for a worker
  /// on its own. Set before the worker starts.
  BestExchange* exchange = nullptr;
  /// Called on the worker's thread after a pending variant has been copied
  /// out of the list and before it is judged, with no lock held (tests look
  /// at what a stop would keep then).
  std::function<void()> onIntake;

 private:
  friend class Synthesis;  // the worker's shell shows and keeps the variant for the window
  /// Ends the worker's run in the improvement phase: the progress clock
  /// stops (under the variant lock) and the round's counts go to the period.
  void LeaveImproving();
  /// Adds the worker's entry to the period's figures.
  void Accumulate();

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
  /// Pending variants taken from the list and not yet adopted, bound to the
  /// document, with their time and trials.
  std::vector<std::unique_ptr<PendingVariant>> intake;

  // The time slice (the worker's own).
  Stopwatch sliceWatch_;
  int sliceCountdown_ = kSliceTrials;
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
