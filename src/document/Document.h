#pragma once
// Everything of one open project that the project file holds, and the state
// that keeps stored results in step with the goal and the parameters. The main
// window owns one; the command-line tool too.

#include <cstddef>
#include <cstdint>

#include "goal/GoalDefinition.h"
#include "synthesis/PendingList.h"
#include "synthesis/ResultsStore.h"
#include "synthesis/StatData.h"
#include "synthesis/SynthesisParams.h"

/// The Results page's two view settings, stored with the project.
struct ResultsViewFlags {
  bool sortByFitness = true;
  bool followBest = false;
};

struct Document {
  Document() : goal(variables) {}
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  /// Back to a new, empty project (the goal, parameters, results, pending
  /// variants, statistics and view flags at their defaults).
  void Reset();

  VariableTable variables{"x"};
  SynthesisParams params;
  ResultsStore results;
  PendingList pendings;
  StatData stats;
  GoalDefinition goal;
  ResultsViewFlags view;
  /// The version word of the file last read (the one written for a new document).
  std::int32_t version = 0x11;

  /// What changed since results and pending variants were last validated (ChangeFlags).
  unsigned changeFlags = 0;
  bool revalidationNeeded = false;
  /// Changed in a way the parts above do not track themselves.
  bool modified = false;
};

/// Watches the revalidations of one thread, so that a long one (a thousand
/// results on a goal of millions of points) shows its progress and can be
/// stopped. Installed with RevalidationWatch.
class RevalidationObserver {
 public:
  virtual ~RevalidationObserver() = default;
  /// A revalidation of `total` results and pending variants begins.
  virtual void Begin(std::size_t total) { (void)total; }
  /// `done` of them are judged; also asked now and then during one judgement
  /// over many points. False stops the revalidation. Called often: keep it cheap.
  virtual bool Continue(std::size_t done) = 0;
  /// The revalidation ended, whole or stopped.
  virtual void End() {}
};

/// Makes `observer` watch the revalidations of this thread while it lives.
class RevalidationWatch {
 public:
  explicit RevalidationWatch(RevalidationObserver& observer);
  ~RevalidationWatch();
  RevalidationWatch(const RevalidationWatch&) = delete;
  RevalidationWatch& operator=(const RevalidationWatch&) = delete;
  /// The observer of this thread; null when none is watching.
  static RevalidationObserver* Current();

 private:
  RevalidationObserver* outer_;
};

/// Rebinds every stored result and pending variant to the document's
/// variables, the goal (built silently; without one "Goal data is not ready"
/// is warned when `warnWithoutGoal`) and the parameters, runs Reprocess with
/// the change flags, recomputes the bests and averages, and clears the flags.
/// Runs only while revalidation is needed. Takes the store and pending locks.
/// Returns false only when the thread's RevalidationObserver stopped it: the
/// document then still needs revalidation (its flags are kept, and doing the
/// judged part again changes nothing), and the bests and averages are those
/// of the values it has.
bool Revalidate(Document& doc, bool warnWithoutGoal = true);

/// The goal changed: the stored results and pending variants are judged
/// anew against it at the next revalidation (their fit to the old goal says
/// nothing of the new one).
void MarkGoalChanged(Document& doc);

/// Takes `now` as the document's parameters. When they differ from the
/// current ones: marks the document modified and adds the change flags that
/// stored results and pending variants need (ParamsChangeFlags); when any bit
/// was added, revalidation becomes needed, so the next Revalidate judges them
/// with the new weight, places and fitness kind. Returns the bits added.
unsigned ApplyParams(Document& doc, const SynthesisParams& now);

/// Whether a typed formula may become a result under the rangecheck option:
/// false only when the option is on, the goal can be built and the formula's
/// value range over the goal's x interval is not finite (such a result would
/// score 0 at the next revalidation). Changes nothing of the document.
bool TypedVariantRangeOk(Document& doc, const ElHolder& formula);

/// Adds a typed formula as a result, as the Add Variant command does: bound to
/// the goal (built silently; it may be missing) and the parameters.
ResultEntry* AddVariant(Document& doc, const ElHolder& formula);
