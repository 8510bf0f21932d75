/*
 * Runs a synthesis on POSIX threads. Start creates one Synthesis worker and one Thread record per
 * slot, opens new statistics and result periods and rewinds the pending list under three locks,
 * then launches each worker through ThreadMain, which sets the record's ended flag when Entry
 * returns. The owner polls Tick, which reaps workers that ended by an error and calls FinishRun
 * once none is alive; Stop and Abort end a run on request. workers_ and threads_ are parallel
 * vectors indexed by worker number, and a null worker slot means that worker never started or was
 * deleted.
 */
#include "synthesis/SynthesisController.h"

#include <sched.h>

#include <cerrno>
#include <cstring>

#include "common/Log.h"

// Both clocks start paused: Start resumes the autosave clock, and Tick starts the tick watch on
// its first pass.
SynthesisController::SynthesisController(Document& doc) : doc_(doc) {
  autosaveClock_.Pause();
  tickWatch_.Pause();
}

SynthesisController::~SynthesisController() { Abort(); }

// arg is the Thread record; it keeps its address because threads_ holds unique_ptrs. The release
// store of ended pairs with the acquire loads in AllEnded and Tick, so everything the worker wrote
// is visible once ended reads true.
void* SynthesisController::ThreadMain(void* arg) {
  auto* t = static_cast<Thread*>(arg);
  if (t->lowPriority) {
    // The lowest priority Linux gives an ordinary user.
    sched_param none{};
    none.sched_priority = 0;
    pthread_setschedparam(pthread_self(), SCHED_IDLE, &none);
  }
  t->worker->Entry();
  t->ended.store(true, std::memory_order_release);
  return nullptr;
}

// The record is filled before the thread exists because ThreadMain reads worker and lowPriority at
// once. pthread_create returns its error code instead of setting errno, so rc is copied to errno.
// joinable is set only on success, so the join calls never touch a thread that was never created.
bool SynthesisController::CreateThread(int i) {
  Thread& t = *threads_[static_cast<size_t>(i)];
  t.worker = workers_[static_cast<size_t>(i)].get();
  t.lowPriority = doc_.params.lowPriority != 0;
  if (failThreadCreation.count(i)) {
    errno = EAGAIN;
    return false;
  }
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kStackSize);
  const int rc = pthread_create(&t.handle, &attr, &ThreadMain, &t);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    errno = rc;
    return false;
  }
  t.joinable = true;
  return true;
}

bool SynthesisController::Start() {
  if (running_) return true;
  const GoalData* goal = doc_.goal.GetGoal(false);
  if (!goal) return false;
  // A revalidation the user stopped starts nothing.
  if (!Revalidate(doc_)) return false;
  // RunThreadCount bounds threadCount by ProcessorLimit: a count of 8 on a 4-processor machine
  // runs 4 and gives the first message.
  const int count = doc_.params.RunThreadCount();
  if (count < doc_.params.threadCount) {
    // The project keeps its count; the user learns why fewer run here.
    const int processors = SynthesisParams::ProcessorCount();
    if (processors < doc_.params.threadCount)
      LogStatus(Format(Tr("Threads running: %d of %d (processors on this computer: %d)").c_str(), count,
                       doc_.params.threadCount, processors));
    else
      LogStatus(Format(Tr("Threads running: %d of %d (a run has at most %d)").c_str(), count, doc_.params.threadCount,
                       count));
  }
  workers_.clear();
  threads_.clear();
  // Every slot gets a Thread record, including slots whose worker fails later, so threads_[i]
  // always belongs to workers_[i].
  if (count > 0) {
    workers_.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) threads_.push_back(std::make_unique<Thread>());
  }
  {
    Locker store(doc_.results.lock);
    Locker pending(doc_.pendings.lock);
    Locker stats(doc_.stats.lock);
    // If any lock fails, nothing of the document has been changed yet.
    if (!store.Ok() || !pending.Ok() || !stats.Ok()) {
      LogSysError(Tr("Can't lock Mutex"));
      workers_.clear();
      threads_.clear();
      return false;
    }
    doc_.stats.StartPeriod(count > 0 ? count : 0);
    doc_.results.StartPeriod();
    doc_.pendings.Rewind();
  }
  // The variables' ranges follow the goal for the workers' copies.
  SetVariableRanges(*goal, doc_.variables);
  bool started = false;
  exchange_ = std::make_unique<BestExchange>(count);
  for (int i = 0; i < count; ++i) {
    // At most eight workers: one random stream each.
    if (i >= ThRTable::kCommonStream) break;
    workers_[static_cast<size_t>(i)] = std::make_unique<Synthesis>(i, doc_.params, *goal, doc_.results,
                                                                   doc_.variables, doc_.stats, doc_.pendings);
    workers_[static_cast<size_t>(i)]->ShareBests(exchange_.get());
    if (trialLimit != 0) workers_[static_cast<size_t>(i)]->SetTrialLimit(trialLimit);
    // A failed thread leaves a null slot; the loop goes on with the remaining workers.
    if (!CreateThread(i)) {
      LogSysError(Tr("Can't create thread"));
      workers_[static_cast<size_t>(i)].reset();
      continue;
    }
    started = true;
  }
  // With no thread started the vectors are emptied, so Abort returns at once and AllEnded reports
  // true.
  if (started) {
    periodClock_.Start();
    autosaveClock_.Resume();
  } else {
    workers_.clear();
    threads_.clear();
  }
  running_ = started;
  return running_;
}

void SynthesisController::RequestStop() {
  for (auto& w : workers_)
    if (w) w->RequestStop();
}

// Null slots count as ended; an empty run counts as ended.
bool SynthesisController::AllEnded() const {
  for (size_t i = 0; i < workers_.size(); ++i)
    if (workers_[i] && !threads_[i]->ended.load(std::memory_order_acquire)) return false;
  return true;
}

// Blocks until each created thread returns, so the workers should have been asked to stop first;
// clearing joinable stops a second join.
void SynthesisController::JoinAll() {
  for (auto& t : threads_)
    if (t->joinable) {
      pthread_join(t->handle, nullptr);
      t->joinable = false;
    }
}

void SynthesisController::Stop() {
  if (!running_) return;
  RequestStop();
  JoinAll();
  FinishRun();
}

void SynthesisController::DeleteWorker(int i) {
  Thread& t = *threads_[static_cast<size_t>(i)];
  if (t.joinable) {
    pthread_join(t.handle, nullptr);
    t.joinable = false;
  }
  workers_[static_cast<size_t>(i)].reset();
}

// Unlike FinishRun, no pending variants are taken and the pending list is left untouched.
// DeleteWorker only resets here, since JoinAll has already joined every thread.
void SynthesisController::Abort() {
  if (!running_ && workers_.empty()) return;
  RequestStop();
  JoinAll();
  for (size_t i = 0; i < workers_.size(); ++i) DeleteWorker(static_cast<int>(i));
  workers_.clear();
  threads_.clear();
  StopClock();
  {
    Locker stats(doc_.stats.lock);
    if (stats.Ok()) doc_.stats.RemoveThreads();
  }
  running_ = false;
  autosaveClock_.Pause();
}

// The clock stops first so the period's seconds are final; JoinAll makes sure no worker still
// writes while its variants are taken.
void SynthesisController::FinishRun() {
  StopClock();
  JoinAll();
  for (size_t i = 0; i < workers_.size(); ++i)
    if (workers_[i] && !workers_[i]->ExitedNormally())
      LogError(Format(Tr("A thread %d wasn't exited gracefuly: %s").c_str(), static_cast<int>(i),
                      workers_[i]->ErrorText().c_str()));
  {
    Locker stats(doc_.stats.lock);
    if (!stats.Ok())
      LogSysError(Tr("Can't lock Mutex"));
    else
      doc_.stats.RemoveThreads();
  }
  {
    Locker pending(doc_.pendings.lock);
    if (!pending.Ok()) LogSysError(Tr("Can't lock Mutex"));
    // Walking backwards and inserting each worker's snapshots last first leaves them in order:
    // worker 0 with a, b and worker 1 with c insert c, then b, then a, so reading gives a, b, c. A
    // worker that ended by an error gives nothing, and when the lock failed every worker is still
    // deleted.
    for (size_t i = workers_.size(); i-- > 0;) {
      if (!workers_[i]) continue;
      if (pending.Ok() && workers_[i]->ExitedNormally()) {
        // Inserted last first, so that they stand in the worker's order.
        std::vector<std::unique_ptr<PendingVariant>> kept = workers_[i]->TakePendings();
        for (size_t k = kept.size(); k-- > 0;) doc_.pendings.InsertAtReadPosition(std::move(kept[k]));
      }
      DeleteWorker(static_cast<int>(i));
    }
    // The variants handed out in this run live on as results or as the
    // snapshots above: they are not handed out again.
    if (pending.Ok()) doc_.pendings.DiscardTaken();
  }
  workers_.clear();
  threads_.clear();
  doc_.modified = true;
  running_ = false;
  autosaveClock_.Pause();
}

SynthesisController::TickResult SynthesisController::Tick() {
  TickResult result;
  // While idle the watch is paused and marked fresh, so the first Tick of the next run passes at
  // once.
  if (!running_) {
    tickWatch_.Pause();
    tickWatchFresh_ = true;
    return result;
  }
  // Passes at least 100 ms apart: calls at 0, 80 and 210 ms pass at 0 and 210.
  if (!tickWatchFresh_ && tickWatch_.Time() < 100) return result;
  tickWatch_.Start();
  tickWatchFresh_ = false;
  result.passed = true;
  bool alive = false;
  for (size_t i = 0; i < workers_.size(); ++i) {
    if (!workers_[i]) continue;
    if (!threads_[i]->ended.load(std::memory_order_acquire)) {
      alive = true;
      continue;
    }
    // A worker that ended normally was asked to stop; its variant is kept
    // by FinishRun once no worker is left.
    if (workers_[i]->ExitedNormally()) continue;
    LogError(Format(Tr("A thread %d was terminated: %s").c_str(), static_cast<int>(i),
                    workers_[i]->ErrorText().c_str()));
    // A failed worker is removed at once and its statistics slot cleared; the others keep running.
    DeleteWorker(static_cast<int>(i));
    Locker stats(doc_.stats.lock);
    if (stats.Ok()) doc_.stats.ClearThread(static_cast<int>(i));
  }
  if (alive) {
    UpdateTime();
    // The clock counts whole milliseconds, so this is due from 600000 ms on.
    if (autosaveClock_.Time() > kAutosaveMs - 1) result.autosaveDue = true;
  } else {
    // Also reached when every worker has been reaped as failed.
    FinishRun();
    result.finished = true;
  }
  return result;
}

// While idle the clock is paused again straight after restarting, so it holds 0 until Start
// resumes it.
void SynthesisController::AutosaveDone() {
  autosaveClock_.Start();
  if (!running_) autosaveClock_.Pause();
}

// The lambdas capture this and are valid only while the controller lives.
WriteHooks SynthesisController::Hooks() {
  WriteHooks hooks;
  hooks.updateTime = [this] {
    // Called with the statistics lock held.
    doc_.stats.currentStats.seconds = periodClock_.Update();
  };
  hooks.appendWorkerPendings = [this](PendingList& list) {
    for (auto& w : workers_)
      if (w)
        for (auto& p : w->TakePendings()) list.Append(std::move(p));
  };
  return hooks;
}

void SynthesisController::UpdateTime() {
  if (periodClock_.Paused() && !running_) return;
  Locker stats(doc_.stats.lock);
  if (!stats.Ok()) {
    LogSysError(Tr("Can't lock Mutex"));
    return;
  }
  doc_.stats.currentStats.seconds = periodClock_.Update();
}

void SynthesisController::StopClock() {
  Locker stats(doc_.stats.lock);
  if (!stats.Ok()) {
    LogSysError(Tr("Can't lock Mutex"));
    // The clock is stopped even when the lock fails, but the seconds are then not stored.
    periodClock_.Stop();
    return;
  }
  doc_.stats.currentStats.seconds = periodClock_.Stop();
}

void SynthesisController::RestoreClock() { periodClock_.Restore(doc_.stats.currentStats.seconds); }
