/*
 * Runs one worker thread around its search method and gives the controller snapshots of the
 * frame's shown variant. Entry sets up a judgement interrupt that follows the frame's stop
 * request, runs the method, records whether it ended normally or with an error text, and publishes
 * the thread's evaluation counts. Each snapshot takes variantLock through Locker, logs a failure
 * to lock and then returns an empty result.
 */
#include "engine/Synthesis.h"

#include <algorithm>

#include "common/Log.h"
#include "engine/Evaluations.h"

Synthesis::Synthesis(int index, const SynthesisParams& p, const GoalData& g, ResultsStore& results,
                     VariableTable& docVariables, StatData& stats, PendingList& pendings)
    : frame_(index, p, g, results, docVariables, stats, pendings), method_(MakeSearchMethod(frame_)) {}

std::uint64_t Synthesis::EvaluationsTotal() { return evaluations::Total().judged; }
std::uint64_t Synthesis::ComputedEvaluationsTotal() { return evaluations::Total().computed; }

void Synthesis::Entry() {
  evaluations::Discard();  // counts of this thread from before the run
  // A stop cuts a long judgement short: on a goal of millions of points one
  // trial may take seconds.
  JudgementInterrupt interrupt([this] { return frame_.StopRequested(); });
  try {
    Run();
    exitedNormally.store(true);
  } catch (const std::exception& e) {
    errorText = e.what();
    exitedNormally.store(false);
    Locker lock(frame_.variantLock);
    // After a failure the worker is no longer working, so snapshots and KeptForStop give no
    // current variant, though taken pending copies are still kept.
    frame_.working = false;
  } catch (...) {
    errorText = "Unknown exception";
    exitedNormally.store(false);
    Locker lock(frame_.variantLock);
    frame_.working = false;
  }
  // Reached on both paths, so the counts of a failed run still reach the totals.
  evaluations::Publish();
}

void Synthesis::Run() { method_->Run(); }

double Synthesis::CurrentFitness() {
  Locker lock(frame_.variantLock);
  if (!lock.Ok()) {
    LogSysError(Tr("Can't lock Mutex"));
    return 0.0;
  }
  // A working variant is always judged: its caches are clean.
  return frame_.working ? frame_.current.fitness : 0.0;
}

bool Synthesis::CurrentFitnessPair(double& fitness, double& allScore) {
  fitness = allScore = 0.0;
  Locker lock(frame_.variantLock);
  if (!lock.Ok()) {
    LogSysError(Tr("Can't lock Mutex"));
    return false;
  }
  if (frame_.working) {
    fitness = frame_.current.fitness;
    allScore = frame_.current.allScore;
  }
  // Read and cleared under one lock, so each change set by Adopt, Improve or StoreResult is
  // reported once.
  const bool wasChanged = frame_.changed;
  frame_.changed = false;
  return wasChanged;
}

std::unique_ptr<Variant> Synthesis::CopyCurrent() {
  Locker lock(frame_.variantLock);
  if (!lock.Ok()) {
    LogSysError(Tr("Can't lock Mutex"));
    return nullptr;
  }
  if (!frame_.working || frame_.current.fitness == 0) return nullptr;
  auto copy = std::make_unique<Variant>(frame_.current);
  frame_.ToDocument(*copy);
  return copy;
}

std::unique_ptr<PendingVariant> Synthesis::TakePending() {
  std::vector<std::unique_ptr<PendingVariant>> kept = TakePendings();
  // Only the first kept entry is returned: the shown variant when working, otherwise an intake
  // copy if any; the rest are dropped.
  return kept.empty() ? nullptr : std::move(kept.front());
}

std::vector<std::unique_ptr<PendingVariant>> Synthesis::TakePendings() {
  try {
    return frame_.KeptForStop();
  } catch (const std::exception&) {
    // The variant lock could not be taken.
    LogSysError(Tr("Can't lock Mutex"));
    return {};
  }
}
