/*
 * Keeps the rows of the results list in three bands: one row per worker, then the pending
 * variants, then the stored results. workerRows_ and pendingEnd_ mark where the bands end. Result
 * rows follow either the fitness tree tree_, read from its last node back, or the store's order,
 * and row changes are made with the store and pending locks held through RowLocks. Refresh merges
 * workers, pendings and new results and keeps selectedRow_, focused_ and the followed best in
 * step. Removals mark rows, drop their data from the bottom up, compact the rows in one pass and
 * then restore focus and the best. The free functions format values, describe a variant and fit a
 * view to the goal and result curves.
 */
#include "synthesis/ResultsList.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "common/Log.h"

namespace {

/// The results-store lock, then the pending-list lock: what every change of
/// the rows holds.
struct RowLocks {
  // The members are built in declaration order, so the store lock is always taken before the
  // pending lock.
  explicit RowLocks(Document& doc) : store(doc.results.lock), pending(doc.pendings.lock) {}
  /// Both are held; otherwise "Can't lock Mutex" is reported.
  bool Ok() const {
    // If either lock fails, callers abandon their change.
    if (store.Ok() && pending.Ok()) return true;
    LogSysError(Tr("Can't lock Mutex"));
    return false;
  }
  Locker store;
  Locker pending;
};

}  // namespace

std::string FitnessText(double value, bool workerRow) {
  // Positive values show as a percentage with five decimals (0.998889 gives "99.88890"); zero or
  // less reads "not ready" on a worker row and "may be INF" elsewhere.
  if (value > 0) return Format("%.5f", value * 100);
  return workerRow ? Tr("not ready") : Tr("may be INF");
}

VariantDetails DescribeVariant(Variant& variant) {
  VariantDetails d;
  // CheckRange(false) alone decides the finiteness text.
  d.finite = variant.CheckRange(false) ? Tr("Yes") : Tr("May Not");
  const VariantDifferences diff = variant.Differences();
  d.differenceSum = Format("%.5g", diff.allDifferenceSum);
  d.maxDifference = Format("%.5g", diff.maxDifference);
  d.expression = variant.Text();
  return d;
}

// Puts the additional points between the main ones: each of the n-1 gaps gets m/(n-1) of them in
// order, and the remainder is dropped. With n=3 and m=5 the share is 2: x0, a0, a1, x1, a2, a3,
// x2, and a4 is unused.
std::vector<std::pair<double, double>> GoalCurvePoints(const GoalData& goal) {
  std::vector<std::pair<double, double>> points;
  const size_t n = goal.x.size();
  const size_t m = goal.additionalX.size();
  points.reserve(n + m);
  // With fewer than two main points there are no gaps, so only the main points are listed.
  if (m > 0 && n >= 2) {
    const size_t share = m / (n - 1);
    size_t next = 0;
    for (size_t i = 0; i + 1 < n; ++i) {
      points.emplace_back(goal.x[i], goal.y[i]);
      for (size_t k = 0; k < share && next < m; ++k, ++next)
        points.emplace_back(goal.additionalX[next], goal.additionalY[next]);
    }
    points.emplace_back(goal.x[n - 1], goal.y[n - 1]);
  } else {
    for (size_t i = 0; i < n; ++i) points.emplace_back(goal.x[i], goal.y[i]);
  }
  return points;
}

// Horizontally the view spans the goal's x range, or -10..10 without a goal. Vertically it covers
// the goal's y range, widened to include the finite result values at the goal curve's points;
// without a goal it covers the result's range over 100 samples.
ViewRect FittedView(const GoalData* goal, const std::function<double(double)>& result) {
  ViewRect v;
  if (goal) {
    v.x = goal->xFirst;
    v.width = goal->xLast - goal->xFirst;
  } else {
    v.x = -10;
    v.width = 20;
  }
  double lo = std::numeric_limits<double>::infinity();
  double hi = -std::numeric_limits<double>::infinity();
  auto take = [&](double x) {
    const double y = result(x);
    // Infinite and NaN values are skipped so they cannot stretch the range; if none is finite, lo
    // stays above hi.
    if (!std::isfinite(y)) return;
    lo = std::min(lo, y);
    hi = std::max(hi, y);
  };
  if (goal) {
    v.y = goal->yMin;
    v.height = goal->yMax - goal->yMin;
    if (result) {
      for (const auto& p : GoalCurvePoints(*goal)) take(p.first);
      // lo <= hi holds only when at least one finite value was taken.
      if (lo <= hi) {
        const double top = std::max(v.y + v.height, hi);
        v.y = std::min(v.y, lo);
        v.height = top - v.y;
      }
    }
  } else if (result) {
    const double step = v.width * 0.010101010101010102;
    for (int k = 0; k < 100; ++k) take(v.x + k * step);
    if (lo <= hi) {
      v.y = lo;
      v.height = hi - lo;
    } else {
      // Without any finite sample the height is 0, and the margins below keep it 0.
      v.y = 0;
      v.height = 0;
    }
  } else {
    v.y = -10;
    v.height = 20;
  }
  // Adds a margin of 2.5% on each side: x from -10 with width 20 becomes -10.5 with width 21.
  v.x -= v.width * 0.025;
  v.width *= 1.05;
  v.y -= v.height * 0.025;
  v.height *= 1.05;
  return v;
}

// ---------------------------------------------------------------------------

ResultsList::ResultsList(Document& doc, View& view) : doc_(doc), view_(view) {}

// Indices at or after the insert point shift by one, so selectedRow_ and focused_ stay on the same
// rows.
void ResultsList::InsertRow(int at, const Row& row) {
  rows_.insert(rows_.begin() + at, row);
  if (selectedRow_ >= at) ++selectedRow_;
  if (focused_ >= at) ++focused_;
}

// Erasing the focused row drops focus and records its place in lostAt_ and selectionLost_, so a
// later refresh or removal can pick a new row.
void ResultsList::EraseRow(int at) {
  rows_.erase(rows_.begin() + at);
  if (selectedRow_ == at)
    selectedRow_ = -1;
  else if (selectedRow_ > at)
    --selectedRow_;
  if (focused_ == at) {
    focused_ = -1;
    selectionLost_ = true;
    lostAt_ = at;
  } else if (focused_ > at) {
    --focused_;
  }
}

void ResultsList::Show(int row) {
  // An out-of-range row stores -1, but the view still receives the row as given.
  selectedRow_ = row >= 0 && row < RowCount() ? row : -1;
  view_.ShowDetails(row);
}

void ResultsList::DeselectAll() {
  for (Row& r : rows_) r.selected = false;
}

void ResultsList::SetResultValues(Row& row) {
  Variant& v = *row.node->entry->variant;
  // The icon comes from the entry's period; fitness and score are cached in the row for display.
  row.icon = row.node->entry->currentPeriod ? kIconCurrent : kIconPrevious;
  row.fitness = v.GetFitness();
  row.allScore = v.GetAllScore();
}

ResultsList::Row ResultsList::ResultRow(RBTree::Node* node) {
  Row row;
  row.kind = RowKind::Result;
  row.node = node;
  SetResultValues(row);
  return row;
}

std::string ResultsList::Text(int row, int column) const {
  const Row& r = RowAt(row);
  // The fitness columns format the cached values; the size and formula columns read pending and
  // result variants live, and worker rows use their cached copy.
  if (column == kColumnFitness) return FitnessText(r.fitness, r.kind == RowKind::Worker);
  if (column == kColumnAllScore) return FitnessText(r.allScore, r.kind == RowKind::Worker);
  if (column != kColumnSize && column != kColumnFormula) return std::string();
  const Variant* v = r.kind == RowKind::Pending ? r.pending : r.kind == RowKind::Result ? r.node->entry->variant.get() : nullptr;
  if (r.kind == RowKind::Worker) {
    // A worker row without text shows nothing in both the size and formula columns.
    if (r.workerText.empty()) return std::string();
    return column == kColumnSize ? std::to_string(r.workerSize) : r.workerText;
  }
  if (!v || v->Empty()) return std::string();
  return column == kColumnSize ? std::to_string(v->ElementCount()) : v->Text();
}

std::string ResultsList::PositionText() const {
  // Counts only result rows, from 1; a worker or pending selection, or none, gives 0, as in "0 /
  // 12".
  const int position = selectedRow_ >= pendingEnd_ && selectedRow_ < RowCount() ? selectedRow_ - pendingEnd_ + 1 : 0;
  return Format("%d / %d", position, ResultRows());
}

void ResultsList::SelectOnly(int row, bool scroll) {
  // Only the previously selected row is cleared, so other marked rows keep their flag; callers
  // wanting a single selection call DeselectAll first.
  if (selectedRow_ >= 0 && selectedRow_ != row && selectedRow_ < RowCount()) rows_[static_cast<size_t>(selectedRow_)].selected = false;
  // An out-of-range row still clears the old selection but sets no focus.
  if (row < 0 || row >= RowCount()) return;
  rows_[static_cast<size_t>(row)].selected = true;
  focused_ = row;
  if (scroll) view_.EnsureVisible(row);
}

// ---------------------------------------------------------------------------
// Refresh.

void ResultsList::Refresh(bool full, bool pendingsChanged) {
  RowLocks locks(doc_);
  if (!locks.Ok()) return;
  // RefreshLocked expects both locks to be held.
  RefreshLocked(full, pendingsChanged);
}

void ResultsList::RefreshLocked(bool full, bool pendingsChanged) {
  // The order matters: workers first, so workerRows_ is final before the pendings are placed after
  // it, and pendingEnd_ is final before results are inserted after that.
  RefreshWorkers();
  RefreshPendings(full || pendingsChanged);
  if (full) {
    // A full refresh rebuilds the results and the selection, which is why the follow logic below
    // is skipped.
    RebuildResults();
    return;
  }
  const bool inserted = InsertUnshown();
  // Without following, or with no results, lost focus moves to the first row; on an empty list the
  // details are cleared.
  if (!followBest_ || tree_.Size() == 0) {
    if (selectionLost_) {
      if (RowCount() > 0) {
        SelectOnly(0, false);
        Show(0);
      } else {
        Show(-1);
      }
    }
  } else {
    RBTree::Node* m = tree_.Last();
    // The best is followed again only when a new result changed the tree's last node or focus was
    // lost; otherwise the user's selection stays.
    if ((inserted && m != followedNode_) || selectionLost_) {
      const int best = BestRow(m);
      if (best >= 0) {
        SelectOnly(best, true);
        Show(best);
        followedNode_ = m;
      }
    }
  }
  selectionLost_ = false;
}

void ResultsList::RefreshWorkers() {
  // A null workers_ counts as no workers.
  const int n = workers_ ? static_cast<int>(workers_->size()) : 0;
  for (int i = 0; i < n; ++i) {
    Synthesis* w = (*workers_)[static_cast<size_t>(i)].get();
    // Rows 0..workerRows_-1 belong to workers; a new index gets a row at its own position, pushing
    // the pending and result bands down by one.
    const bool fresh = i >= workerRows_;
    if (fresh) {
      Row row;
      row.kind = RowKind::Worker;
      row.worker = i;
      InsertRow(i, row);
      ++workerRows_;
      ++pendingEnd_;
    }
    Row& row = rows_[static_cast<size_t>(i)];
    if (w) {
      double fitness = 0, allScore = 0;
      // CurrentFitnessPair reports whether the worker's variant changed; only then, for a new row,
      // or when the row last showed no worker, is the copy taken.
      const bool changed = w->CurrentFitnessPair(fitness, allScore);
      if (changed || fresh || row.icon != kIconWorker) {
        row.icon = kIconWorker;
        row.fitness = fitness;
        row.allScore = allScore;
        // Only when the variant changed: a copy of the tree, at most once a
        // pass per worker.
        std::unique_ptr<Variant> copy = w->CopyCurrent();
        row.workerText = copy && !copy->Empty() ? copy->Text() : std::string();
        row.workerSize = copy && !copy->Empty() ? copy->ElementCount() : 0;
        // The details are refreshed only when the focused row is this worker.
        if (focused_ == i) Show(i);
      }
    } else if (fresh || row.icon != kIconNoWorker) {
      row.icon = kIconNoWorker;
      row.fitness = row.allScore = 0;
      row.workerText.clear();
      row.workerSize = 0;
    }
  }
  // Rows of workers that went away are erased from the highest index down, shrinking both band
  // ends.
  for (int i = workerRows_ - 1; i >= n; --i) {
    EraseRow(i);
    --workerRows_;
    --pendingEnd_;
  }
}

void ResultsList::RefreshPendings(bool all) {
  PendingList& list = doc_.pendings;
  // Discarding the taken variants first makes count cover only those still pending.
  list.DiscardTaken();
  const int count = static_cast<int>(list.Count());
  const int existing = pendingEnd_ - workerRows_;
  // When asked, or when the list grew, rows are rewritten in place (keeping their selected flag),
  // new ones are inserted, and surplus rows are erased from the end back.
  if (all || existing < count) {
    int k = 0;
    for (const auto& p : list.All()) {
      Row row;
      row.kind = RowKind::Pending;
      row.icon = kIconPending;
      row.pending = p.get();
      row.fitness = p->GetFitness();
      row.allScore = p->GetAllScore();
      const int at = workerRows_ + k;
      if (k < existing) {
        row.selected = rows_[static_cast<size_t>(at)].selected;
        rows_[static_cast<size_t>(at)] = row;
      } else {
        InsertRow(at, row);
      }
      ++k;
    }
    for (int j = existing - 1; j >= count; --j) EraseRow(workerRows_ + j);
  } else {
    // The variants the workers took are at the front.
    for (int j = 0; j < existing - count; ++j) EraseRow(workerRows_);
  }
  // InsertRow and EraseRow do not move pendingEnd_, so it is set here from count on both paths.
  pendingEnd_ = workerRows_ + count;
}

bool ResultsList::InsertUnshown(ResultEntry* wanted, RBTree::Node** wantedNode) {
  bool any = false;
  // The entries from TakeUnshown onward along next each get a tree node and a row.
  for (ResultEntry* e = doc_.results.TakeUnshown(); e; e = e->next) {
    RBTree::Node* node = nullptr;
    const int rank = tree_.Insert(e, e->variant->GetFitness(), &node);
    // Rank counts from the tree's first node, so rank 0 goes after the last row; in store order a
    // new result goes right after the pendings.
    const int at = sortByFitness_ ? RowCount() - rank : pendingEnd_;
    InsertRow(at, ResultRow(node));
    // The wanted entry's node is reported back, which ShowAdded uses to find its row.
    if (e == wanted && wantedNode) *wantedNode = node;
    any = true;
  }
  return any;
}

void ResultsList::RebuildResults() {
  doc_.results.TakeUnshown();  // every entry is listed below
  while (RowCount() > pendingEnd_) EraseRow(RowCount() - 1);
  tree_.Clear();
  followedNode_ = nullptr;
  std::vector<RBTree::Node*> byNumber;
  byNumber.reserve(doc_.results.Count());
  // Walks from Tail back, so in store order the tail entry is the top result row.
  for (ResultEntry* e = doc_.results.Tail(); e; e = e->previous) {
    RBTree::Node* node = nullptr;
    tree_.Insert(e, e->variant->GetFitness(), &node);
    byNumber.push_back(node);
  }
  rows_.reserve(static_cast<size_t>(pendingEnd_) + byNumber.size());
  if (sortByFitness_) {
    for (RBTree::Node* n = tree_.Last(); n; n = tree_.Previous(n)) rows_.push_back(ResultRow(n));
  } else {
    for (RBTree::Node* n : byNumber) rows_.push_back(ResultRow(n));
  }
  DeselectAll();
  int e = pendingEnd_;
  // With no result rows, the first row is chosen when there is any, else none; pendingEnd_ 3 with
  // 3 rows gives 0.
  if (e >= RowCount()) e = RowCount() > 0 ? 0 : -1;
  // Following the best overrides the top result row.
  if (e >= pendingEnd_ && followBest_) {
    e = BestRow(tree_.Last());
    followedNode_ = e >= 0 ? tree_.Last() : nullptr;
  }
  // Reset, so SelectOnly does not clear a stale index.
  selectedRow_ = -1;
  if (e >= 0) SelectOnly(e, true);
  Show(e);
  selectionLost_ = false;
}

// In fitness order the row comes from the node's rank; in store order it comes from the store's
// best index counted from Head, so 5 results with BestIndex 0 give the last row.
int ResultsList::BestRow(RBTree::Node* last) const {
  if (!last) return -1;
  int r;
  if (sortByFitness_) {
    r = tree_.Rank(last);
  } else {
    r = doc_.results.BestIndex();
    // A missing best index, or one outside the result rows, gives -1.
    if (r < 0 || r >= ResultRows()) return -1;
  }
  return RowCount() - 1 - r;
}

// ---------------------------------------------------------------------------
// Order and modes.

void ResultsList::Resort() {
  enum { kNone, kWorker, kPending, kResult } kind = kNone;
  int workerKey = -1;
  const PendingVariant* pendingKey = nullptr;
  std::uint32_t idKey = 0;
  bool wasVisible = false;
  // The selection is remembered by identity (worker index, pending pointer, result id), since its
  // row moves.
  if (selectedRow_ >= 0 && selectedRow_ < RowCount()) {
    const Row& r = RowAt(selectedRow_);
    wasVisible = view_.IsRowVisible(selectedRow_);
    if (r.kind == RowKind::Worker) {
      kind = kWorker;
      workerKey = r.worker;
    } else if (r.kind == RowKind::Pending) {
      kind = kPending;
      pendingKey = r.pending;
    } else {
      kind = kResult;
      idKey = r.node->entry->id;
    }
  }
  {
    RowLocks locks(doc_);
    if (!locks.Ok()) return;
    // Brings the rows up to date, so every stored result has a node before reordering.
    RefreshLocked(false, false);
    // Only the store and tree are read below, so the pending lock is released early.
    locks.pending.Unlock();
    std::vector<Row> results;
    results.reserve(static_cast<size_t>(ResultRows()));
    if (sortByFitness_) {
      for (RBTree::Node* n = tree_.Last(); n; n = tree_.Previous(n)) results.push_back(ResultRow(n));
    } else {
      // Every node by its entry: one walk of the tree, whatever the number of
      // equal keys.
      std::unordered_map<const ResultEntry*, RBTree::Node*> nodes;
      nodes.reserve(static_cast<size_t>(tree_.Size()));
      for (RBTree::Node* n = tree_.First(); n; n = tree_.Next(n)) nodes.emplace(n->entry, n);
      for (ResultEntry* e = doc_.results.Tail(); e; e = e->previous) {
        auto found = nodes.find(e);
        if (found == nodes.end()) {
          LogError(Tr("Error finding node in RBTree"));
          // Stops at the first entry without a node, so the later results get no rows.
          break;
        }
        results.push_back(ResultRow(found->second));
      }
    }
    // Keeps the worker and pending rows and appends the results in the new order.
    rows_.resize(static_cast<size_t>(pendingEnd_));
    rows_.insert(rows_.end(), results.begin(), results.end());
  }
  DeselectAll();
  int row = -1;
  switch (kind) {
    case kWorker:
      // A worker index no longer present falls back to row 0.
      row = workerKey < workerRows_ ? workerKey : 0;
      break;
    case kPending:
      for (int i = workerRows_; i < pendingEnd_ && row < 0; ++i)
        if (rows_[static_cast<size_t>(i)].pending == pendingKey) row = i;
      // Falls back to the first row after the workers; the range check below drops it when nothing
      // is there.
      if (row < 0) row = workerRows_;
      break;
    case kResult:
      for (int i = pendingEnd_; i < RowCount() && row < 0; ++i)
        if (rows_[static_cast<size_t>(i)].node->entry->id == idKey) row = i;
      // Falls back to the top result row, or to no row when there are no results.
      if (row < 0) row = pendingEnd_;
      break;
    case kNone:
      break;
  }
  if (row >= 0 && row < RowCount()) {
    // Scrolls only when the selection was visible before.
    if (wasVisible) view_.EnsureVisible(row);
    rows_[static_cast<size_t>(row)].selected = true;
    focused_ = row;
    selectedRow_ = row;
  } else {
    selectedRow_ = -1;
  }
}

void ResultsList::GoToBest() {
  // Without results, only the focused row's mark is restored and following stops.
  if (tree_.Size() == 0) {
    if (focused_ >= 0 && focused_ < RowCount()) rows_[static_cast<size_t>(focused_)].selected = true;
    followedNode_ = nullptr;
    return;
  }
  // In store order BestRow uses the store's best index, so the rows are refreshed under the locks
  // first to give that result a row.
  if (!sortByFitness_) {
    RowLocks locks(doc_);
    if (!locks.Ok()) return;
    RefreshLocked(false, false);
  }
  RBTree::Node* m = tree_.Last();
  const int row = BestRow(m);
  if (row < 0) return;
  DeselectAll();
  SelectOnly(row, true);
  Show(row);
  followedNode_ = m;
}

void ResultsList::SelectIfNone() {
  // Does nothing while a valid row is selected; otherwise it picks the best result or the first
  // row.
  if (selectedRow_ >= 0 && selectedRow_ < RowCount()) return;
  int row = RowCount() > 0 ? 0 : -1;
  if (tree_.Size() > 0) {
    RowLocks locks(doc_);  // the best's position in the store
    if (!locks.Ok()) return;
    const int best = BestRow(tree_.Last());
    if (best >= 0) row = best;
  }
  if (row < 0) return;
  DeselectAll();
  SelectOnly(row, true);
  Show(row);
}

void ResultsList::SetSortByFitness(bool on) {
  // An unchanged value returns early without setting modified_.
  if (sortByFitness_ == on) return;
  sortByFitness_ = on;
  Resort();
  modified_ = true;
}

void ResultsList::SetFollowBest(bool on) {
  if (followBest_ == on) return;
  followBest_ = on;
  if (on)
    GoToBest();
  else
    followedNode_ = nullptr;
  modified_ = true;
}

void ResultsList::ShowAdded(ResultEntry* entry) {
  // Takes only the store lock; InsertUnshown lists this entry and any others not yet shown, and
  // gives back the entry's node.
  Locker store(doc_.results.lock);
  if (!store.Ok()) {
    LogSysError(Tr("Can't lock Mutex"));
    return;
  }
  RBTree::Node* node = nullptr;
  InsertUnshown(entry, &node);
  // An entry that was already listed yields no node, and nothing is selected.
  if (!node) return;
  int row = -1;
  if (sortByFitness_) {
    // The same rank arithmetic as BestRow.
    row = RowCount() - 1 - tree_.Rank(node);
  } else {
    for (int i = pendingEnd_; i < RowCount() && row < 0; ++i)
      if (rows_[static_cast<size_t>(i)].node == node) row = i;
  }
  if (row < 0) return;
  DeselectAll();
  SelectOnly(row, true);
  Show(row);
  modified_ = true;
}

void ResultsList::UpdatePeriodIcons() {
  for (int i = pendingEnd_; i < RowCount(); ++i) {
    Row& r = rows_[static_cast<size_t>(i)];
    // Only result rows change; the icon follows currentPeriod.
    r.icon = r.node->entry->currentPeriod ? kIconCurrent : kIconPrevious;
  }
}

void ResultsList::Reset() {
  // Back to the defaults: fitness order, no following, empty bands and no selection.
  tree_.Clear();
  rows_.clear();
  sortByFitness_ = true;
  followBest_ = false;
  followedNode_ = nullptr;
  workerRows_ = pendingEnd_ = 0;
  selectedRow_ = focused_ = -1;
  selectionLost_ = false;
  modified_ = false;
  Show(-1);
}

// ---------------------------------------------------------------------------
// Removal.

void ResultsList::RemoveData(int at, bool& currentBest, bool& previousBest) {
  // Removes a row's data but not the row itself; a pending row shrinks pendingEnd_ at once, and
  // worker rows are left as they are.
  Row& r = rows_[static_cast<size_t>(at)];
  if (r.kind == RowKind::Pending) {
    doc_.pendings.Remove(r.pending);
    --pendingEnd_;
  } else if (r.kind == RowKind::Result) {
    ResultEntry* entry = r.node->entry;
    const bool current = entry->currentPeriod != 0;
    // When Remove returns true, the flag of the entry's period is set, so that period's best is
    // recomputed later.
    if (doc_.results.Remove(entry)) (current ? currentBest : previousBest) = true;
    // The followed node is forgotten before its node is erased.
    if (r.node == followedNode_) followedNode_ = nullptr;
    tree_.Erase(r.node);
  }
}

// `remove` must hold one flag per row.
void ResultsList::Compact(const std::vector<char>& remove) {
  // One pass over the rows, so removing many rows costs O(n).
  int out = 0;
  int newSelected = -1, newFocused = -1;
  lostAt_ = -1;
  for (int i = 0; i < RowCount(); ++i) {
    if (remove[static_cast<size_t>(i)]) {
      if (i == focused_) {
        selectionLost_ = true;
        // out is the index the next kept row will get, so focus later lands on the row that
        // followed the removed one.
        lostAt_ = out;
      }
      continue;
    }
    if (i == selectedRow_) newSelected = out;
    if (i == focused_) newFocused = out;
    if (out != i) rows_[static_cast<size_t>(out)] = rows_[static_cast<size_t>(i)];
    ++out;
  }
  rows_.resize(static_cast<size_t>(out));
  selectedRow_ = newSelected;
  focused_ = newFocused;
}

void ResultsList::AfterRemoval(bool currentBest, bool previousBest) {
  if (currentBest) doc_.results.RecomputeBest(true);
  if (previousBest) doc_.results.RecomputeBest(false);
  // Focus moves to the row now at its old place, or to the last row: with 5 rows and focus 4
  // removed, lostAt_ is 4 and focus becomes 3.
  if (focused_ < 0 && lostAt_ >= 0 && RowCount() > 0) focused_ = std::min(lostAt_, RowCount() - 1);
  selectionLost_ = false;
  lostAt_ = -1;
  // When following and a period's best was removed, the new best is selected instead of the old
  // place.
  if (followBest_ && (currentBest || previousBest)) {
    RefreshLocked(false, false);
    RBTree::Node* m = tree_.Last();
    const int row = BestRow(m);
    if (row >= 0) {
      DeselectAll();
      SelectOnly(row, true);
      Show(row);
      followedNode_ = m;
      modified_ = true;
      return;
    }
  }
  if (focused_ >= 0) rows_[static_cast<size_t>(focused_)].selected = true;
  Show(focused_);
  modified_ = true;
}

void ResultsList::RemoveSelected() {
  RowLocks locks(doc_);
  if (!locks.Ok()) return;
  std::vector<char> remove(rows_.size(), 0);
  bool currentBest = false, previousBest = false, any = false;
  // Worker rows are never removed; selected pending and result rows are marked.
  for (int i = workerRows_; i < RowCount(); ++i) {
    if (!rows_[static_cast<size_t>(i)].selected) continue;
    remove[static_cast<size_t>(i)] = 1;
    any = true;
  }
  // With nothing selected, the focused result row is removed; a focused pending row is not.
  if (!any && focused_ >= pendingEnd_ && focused_ < RowCount()) {
    remove[static_cast<size_t>(focused_)] = 1;
    any = true;
  }
  if (!any) return;
  // From the bottom up, so that pendingEnd_ stays right for the rows above.
  for (int i = RowCount() - 1; i >= workerRows_; --i)
    if (remove[static_cast<size_t>(i)]) RemoveData(i, currentBest, previousBest);
  Compact(remove);
  AfterRemoval(currentBest, previousBest);
}

void ResultsList::RemoveBelow(double percent) {
  RowLocks locks(doc_);
  if (!locks.Ok()) return;
  // The percentage becomes a fraction: 90 gives 0.9.
  const double threshold = percent * 0.01;
  std::vector<char> remove(rows_.size(), 0);
  bool currentBest = false, previousBest = false, any = false;
  // Scans the result rows from the bottom; in fitness order the weakest come last, so the first
  // row at or above the threshold ends the scan, while store order checks every row.
  for (int i = RowCount() - 1; i >= pendingEnd_; --i) {
    const double f = rows_[static_cast<size_t>(i)].node->entry->variant->GetFitness();
    if (f >= threshold) {
      if (sortByFitness_) break;
      continue;
    }
    remove[static_cast<size_t>(i)] = 1;
    // Data is removed in the same bottom-up pass, so Compact then sees the marks.
    RemoveData(i, currentBest, previousBest);
    any = true;
  }
  if (!any) return;
  Compact(remove);
  AfterRemoval(currentBest, previousBest);
}

void ResultsList::ClearResults() {
  bool any = false;
  {
    // The pending lock and the store lock are taken one after the other here, not together through
    // RowLocks.
    Locker pending(doc_.pendings.lock);
    if (!pending.Ok()) {
      LogSysError(Tr("Can't lock Mutex"));
      return;
    }
    doc_.pendings.Clear();
    // any records whether a row existed, so a list that is already empty returns without touching
    // the selection or modified_.
    any = pendingEnd_ > workerRows_;
    while (pendingEnd_ > workerRows_) {
      EraseRow(workerRows_);
      --pendingEnd_;
    }
  }
  Locker store(doc_.results.lock);
  if (!store.Ok()) {
    LogSysError(Tr("Can't lock Mutex"));
    return;
  }
  if (RowCount() > pendingEnd_) any = true;
  while (RowCount() > pendingEnd_) EraseRow(RowCount() - 1);
  tree_.Clear();
  doc_.results.Clear();
  if (!any) return;
  doc_.results.RecomputeBest(true);
  doc_.results.RecomputeBest(false);
  followedNode_ = nullptr;
  // Same focus recovery as AfterRemoval, without following the best.
  if (focused_ < 0 && lostAt_ >= 0 && RowCount() > 0) focused_ = std::min(lostAt_, RowCount() - 1);
  selectionLost_ = false;
  lostAt_ = -1;
  if (focused_ >= 0) rows_[static_cast<size_t>(focused_)].selected = true;
  Show(focused_);
  modified_ = true;
}

int ResultsList::RemoveDuplicates() {
  RowLocks locks(doc_);
  if (!locks.Ok()) return 0;
  RefreshLocked(false, false);  // every stored result has its row
  std::unordered_map<const ResultEntry*, int> rowOf;
  rowOf.reserve(static_cast<size_t>(ResultRows()));
  // Maps each entry to its row, so every duplicate's row is found directly.
  for (int i = pendingEnd_; i < RowCount(); ++i) rowOf.emplace(rows_[static_cast<size_t>(i)].node->entry, i);
  // From the head of the store, the oldest result: the first of each text stays.
  std::unordered_set<std::string> seen;
  std::vector<char> remove(rows_.size(), 0);
  int removed = 0;
  for (ResultEntry* e = doc_.results.Head(); e; e = e->next) {
    // insert fails for a text seen earlier, which marks that entry as a duplicate.
    if (seen.insert(e->variant->Text()).second) continue;
    auto found = rowOf.find(e);
    // An entry without a row is left in the store.
    if (found == rowOf.end()) continue;
    remove[static_cast<size_t>(found->second)] = 1;
    ++removed;
  }
  if (removed == 0) return 0;
  bool currentBest = false, previousBest = false;
  for (int i = RowCount() - 1; i >= pendingEnd_; --i)
    if (remove[static_cast<size_t>(i)]) RemoveData(i, currentBest, previousBest);
  Compact(remove);
  AfterRemoval(currentBest, previousBest);
  // The count of removed results; 0 when none was removed.
  return removed;
}
