/*
 * Combines several projects that share one goal into a new document. SameGoal gates the merge, and
 * MergeDocuments then copies the first input's goal, parameters and view into the output. It drops
 * repeated results and pending variants by the saved encoding of their trees and revalidates the
 * kept results inside the output. It then takes them back out and appends them again, sorted by
 * period and fitness. The inputs' statistics are summed.
 */
#include "document/ProjectMerge.h"

#include <algorithm>
#include <map>
#include <sstream>
#include <string>

namespace {

// The tree's encoding: equal for equal trees, whatever their fitness.
std::string TreeKey(const Variant& v) {
  std::ostringstream out;
  v.Save(out);
  return out.str();
}

}  // namespace

bool SameGoal(const GoalDefinition& a, const GoalDefinition& b) {
  // A table goal is built from the table alone.
  if (a.IsTable() || b.IsTable()) return a.Table() == b.Table();
  // An expression goal ignores gridPoints, so they are compared only for a goal taken from the
  // grid.
  return a.settings == b.settings && (a.settings.expressionSource || a.gridPoints == b.gridPoints);
}

MergeSummary MergeDocuments(const std::vector<Document*>& inputs, Document& out) {
  MergeSummary summary;
  if (inputs.empty()) return summary;
  const Document& first = *inputs.front();
  for (std::size_t i = 1; i < inputs.size(); ++i)
    if (!SameGoal(first.goal, inputs[i]->goal)) {
      summary.differentGoal = static_cast<int>(i);
      return summary;
    }
  out.Reset();
  out.goal.SetTable(first.goal.Table());
  out.params = first.params;
  out.goal.settings = first.goal.settings;
  out.goal.gridPoints = first.goal.gridPoints;
  out.goal.InputChanged();
  out.view = first.view;

  struct Item {
    std::unique_ptr<Variant> variant;
    bool previous;
  };
  std::vector<Item> items;
  std::map<std::string, std::size_t> seen;
  // Pending keys are kept apart from result keys, so a tree that is both pending and stored is
  // kept in both lists.
  std::map<std::string, bool> seenPending;
  for (Document* in : inputs) {
    for (ResultEntry* e = in->results.Head(); e; e = e->next) {
      const std::string key = TreeKey(*e->variant);
      auto found = seen.find(key);
      if (found != seen.end()) {
        // If any copy is an earlier-period result, the kept result is marked earlier-period,
        // whatever the first copy was.
        if (!e->currentPeriod) items[found->second].previous = true;
        ++summary.duplicates;
        continue;
      }
      seen.emplace(key, items.size());
      items.push_back({std::make_unique<Variant>(*e->variant), e->currentPeriod == 0});
    }
    for (const auto& p : in->pendings.All()) {
      if (!seenPending.emplace(TreeKey(*p), true).second) {
        ++summary.duplicates;
        continue;
      }
      out.pendings.Append(std::make_unique<PendingVariant>(*p));
    }
    out.stats.totalStats += in->stats.totalStats;
    out.stats.currentStats += in->stats.currentStats;
  }

  // Judge everything against the merged goal and parameters, as after reading.
  for (Item& item : items) out.results.Append(std::move(item.variant));
  out.changeFlags = 31u | (out.params.rangeCheck ? unsigned{kChangeRangeCheckOn} : 0u);
  out.revalidationNeeded = true;
  Revalidate(out, false);

  // Take the judged variants back and store them anew in their final order.
  std::size_t k = 0;
  // Pairs each judged entry with items[k] by position, then moves the variants out before Clear.
  for (ResultEntry* e = out.results.Head(); e; e = e->next) items[k++].variant = std::move(e->variant);
  out.results.Clear();
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    // Earlier-period items sort first, and stable_sort keeps input order among equal fitness.
    if (a.previous != b.previous) return a.previous;
    return a.variant->GetFitness() > b.variant->GetFitness();
  });
  bool inPrevious = true;
  for (Item& item : items) {
    if (inPrevious && !item.previous) {
      out.results.StartPeriod();
      inPrevious = false;
    }
    out.results.Append(std::move(item.variant));
  }
  // With no current-period result, a period is still started after the earlier-period ones.
  if (inPrevious) out.results.StartPeriod();
  out.results.RecomputeBest(true);
  out.results.RecomputeBest(false);
  out.results.RecomputeAverages();
  out.results.TakeUnshown();
  summary.results = out.results.Count();
  summary.pendings = out.pendings.Count();
  return summary;
}
