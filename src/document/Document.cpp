#include "document/Document.h"

#include <memory>

#include "common/Log.h"
#include "synthesis/ChangeFlags.h"

void Document::Reset() {
  variables.SetNames({"x"});
  params.Reset();
  results.Clear();
  pendings.Clear();
  stats.Reset();
  goal.Reset();
  view = ResultsViewFlags();
  changeFlags = 0;
  revalidationNeeded = false;
  modified = false;
}

namespace {

void Bind(Variant& v, Document& doc, const GoalData* goal) {
  v.variables = &doc.variables;
  v.evalVariables = &doc.variables;
  v.RebindVariables();
  v.constRange = goal ? goal->constRange : 0.0;
  v.weight = doc.params.weightFactor;
  v.places = doc.params.roundingPlaces;
  v.goal = goal;
  v.fitnessKind = static_cast<std::uint32_t>(doc.params.pointFitness);
}

}  // namespace

namespace {

RevalidationObserver*& ThreadObserver() {
  thread_local RevalidationObserver* observer = nullptr;
  return observer;
}

// A variant's judged values and the state of its caches.
struct Values {
  bool mainDirty, allDirty, nonFinite, rangeKnown, rangeOk;
  double mainScore, allScore, mainFitness, fitness;
  static Values Of(const Variant& v) {
    return {v.mainDirty, v.allDirty, v.nonFinite, v.rangeKnown, v.rangeOk, v.mainScore, v.allScore, v.mainFitness,
            v.fitness};
  }
  void Restore(Variant& v) const {
    v.mainDirty = mainDirty;
    v.allDirty = allDirty;
    v.nonFinite = nonFinite;
    v.rangeKnown = rangeKnown;
    v.rangeOk = rangeOk;
    v.mainScore = mainScore;
    v.allScore = allScore;
    v.mainFitness = mainFitness;
    v.fitness = fitness;
  }
};

}  // namespace

RevalidationWatch::RevalidationWatch(RevalidationObserver& observer) : outer_(ThreadObserver()) {
  ThreadObserver() = &observer;
}

RevalidationWatch::~RevalidationWatch() { ThreadObserver() = outer_; }

RevalidationObserver* RevalidationWatch::Current() { return ThreadObserver(); }

bool Revalidate(Document& doc, bool warnWithoutGoal) {
  if (!doc.revalidationNeeded) return true;
  const GoalData* goal = doc.goal.GetGoal(true);
  if (goal) {
    SetVariableRanges(*goal, doc.variables);
  } else {
    if (warnWithoutGoal && doc.results.Count() > 0) LogWarning(Tr("Goal data is not ready"));
    doc.changeFlags |= kChangeGoal;
  }
  // With the rangecheck on, every revalidation checks the range too, as
  // reading the project does: a formula whose constants were rounded or whose
  // goal interval changed may fail it now, and one that failed it must not
  // score again because the weight or the fitness kind changed. Otherwise a
  // result would keep a fitness that it loses when the project is read back.
  if (doc.params.rangeCheck == 1 && doc.changeFlags != 0) doc.changeFlags |= kChangeRangeCheck | kChangeRangeCheckOn;
  RevalidationObserver* const observer = RevalidationWatch::Current();
  std::size_t done = 0;
  bool stopped = false;
  // The observer is asked during long judgements too; a stop leaves the
  // variant being judged unjudged (its caches dirty).
  std::unique_ptr<JudgementInterrupt> interrupt;
  if (observer) interrupt = std::make_unique<JudgementInterrupt>([&] { return !observer->Continue(done); });
  auto judge = [&](Variant& v) {
    if (stopped) return;
    // Cut short, a variant keeps the values it had, as the ones not reached
    // do: showing it then needs no long judgement.
    const Values before = Values::Of(v);
    v.Reprocess(doc.changeFlags);
    if (JudgementInterrupt::Interrupted()) {
      before.Restore(v);
      stopped = true;
      return;
    }
    ++done;
    if (observer && !observer->Continue(done)) stopped = true;
  };
  {
    Locker store(doc.results.lock);
    if (!store.Ok()) {
      LogSysError(Tr("Can't lock Mutex"));
      return true;
    }
    Locker pending(doc.pendings.lock);
    if (!pending.Ok()) {
      LogSysError(Tr("Can't lock Mutex"));
      return true;
    }
    if (observer) observer->Begin(doc.results.Count() + doc.pendings.Count());
    for (ResultEntry* e = doc.results.Head(); e; e = e->next) {
      Bind(*e->variant, doc, goal);
      judge(*e->variant);
    }
    for (const auto& p : doc.pendings.All()) {
      Bind(*p, doc, goal);
      judge(*p);
    }
    doc.results.RecomputeBest(true);
    doc.results.RecomputeBest(false);
    doc.results.RecomputeAverages();
  }
  if (observer) observer->End();
  if (stopped) return false;
  doc.revalidationNeeded = false;
  doc.changeFlags = 0;
  return true;
}

void MarkGoalChanged(Document& doc) {
  doc.changeFlags |= kChangeGoal;
  doc.revalidationNeeded = true;
}

unsigned ApplyParams(Document& doc, const SynthesisParams& now) {
  if (now == doc.params) return 0;
  doc.modified = true;
  const unsigned flags = ParamsChangeFlags(doc.params, now);
  doc.changeFlags |= flags;
  doc.params = now;
  if (flags != 0) doc.revalidationNeeded = true;
  return flags;
}

bool TypedVariantRangeOk(Document& doc, const ElHolder& formula) {
  if (doc.params.rangeCheck == 0) return true;
  const GoalData* goal = doc.goal.GetGoal(true);
  if (!goal) return true;  // judged without a goal it scores 0 anyway
  // A table of its own: the document's may be read by a run meanwhile.
  VariableTable variables = doc.variables;
  SetVariableRanges(*goal, variables);
  ElHolder tree(formula);
  tree.variables = &variables;
  tree.RebindVariables();
  return tree.RangeCheck();
}

ResultEntry* AddVariant(Document& doc, const ElHolder& formula) {
  auto v = std::make_unique<Variant>();
  v->Setup(doc.goal.GetGoal(true), &doc.variables, doc.params.roundingPlaces,
           static_cast<std::uint32_t>(doc.params.pointFitness), doc.params.weightFactor, &formula, true);
  Locker store(doc.results.lock);
  if (!store.Ok()) {
    LogSysError(Tr("Can't lock Mutex"));
    return nullptr;
  }
  return doc.results.Append(std::move(v));
}
