/*
 * Keeps the stored results as a doubly linked list in insertion order: the previous period's
 * entries first, then the current period's from firstCurrent_ on. Each period's best, best
 * position and running average are kept beside the list. Append and Remove update them step by
 * step, RecomputeBest and RecomputeAverages rebuild them by walking the list, and StartPeriod
 * turns every current entry into a previous one. firstUnshown_ marks where the entries not yet
 * handed out by TakeUnshown begin.
 */
#include "synthesis/ResultsStore.h"

#include "common/BinaryIO.h"
#include "common/Log.h"

namespace {
constexpr std::uint8_t kMarker = 0x21;
}

void ResultsStore::Link(ResultEntry* entry) {
  entry->previous = tail_;
  entry->next = nullptr;
  if (tail_)
    tail_->next = entry;
  else
    head_ = entry;
  tail_ = entry;
  ++count_;
}

ResultEntry* ResultsStore::Append(std::unique_ptr<Variant> variant) {
  const double f = variant->GetFitness();
  // The best index is the entry's position counted from the head, previous-period entries
  // included.
  if (f > currentBest) {
    currentBest = f;
    currentBestIndex = static_cast<std::int32_t>(count_);
  }
  // n counts the current period's entries before this one; e.g. n = 2, average 0.5 and f = 0.8
  // give (1.0 + 0.8) / 3 = 0.6.
  const double n = count_ - previousCount;
  currentAverage = (currentAverage * n + f) / (n + 1);
  auto* entry = new ResultEntry;
  entry->id = nextId++;
  entry->currentPeriod = 1;
  entry->variant = std::move(variant);
  Link(entry);
  // nextId wraps to 0 once the largest id was handed out; every entry is then renumbered 1, 2, …
  // in list order, so ids keep rising as ReadSection demands.
  if (nextId == 0) {
    LogWarning(Tr("Results Id was overrun\nIt is recomended to Save and Reopen document"));
    std::uint32_t id = 1;
    for (ResultEntry* e = head_; e; e = e->next) e->id = id++;
    nextId = count_ + 1;
  }
  if (!firstCurrent_) firstCurrent_ = entry;
  if (!firstUnshown_) firstUnshown_ = entry;
  return entry;
}

// Backs the fitness out of its period's average and returns whether it equalled that period's
// best; the best and its index are left unchanged here, so they may need RecomputeBest.
bool ResultsStore::Remove(ResultEntry* entry) {
  const double f = entry->variant->GetFitness();
  bool heldBest;
  if (entry->currentPeriod) {
    const double n = count_ - previousCount;
    currentAverage = n - 1 == 0 ? 0.0 : (currentAverage * n - f) / (n - 1);
    heldBest = f == currentBest;
    if (firstCurrent_ == entry) firstCurrent_ = entry->next;
  } else {
    const double n = previousCount;
    previousAverage = n - 1 == 0 ? 0.0 : (previousAverage * n - f) / (n - 1);
    heldBest = f == previousBest;
    --previousCount;
  }
  if (firstUnshown_ == entry) firstUnshown_ = entry->next;
  if (entry->previous)
    entry->previous->next = entry->next;
  else
    head_ = entry->next;
  if (entry->next)
    entry->next->previous = entry->previous;
  else
    tail_ = entry->previous;
  --count_;
  delete entry;
  return heldBest;
}

// Merges the current period into the previous one: the higher best is kept and the averages are
// weighted by their counts, e.g. 3 previous entries at 0.4 and 1 current at 0.8 give (0.8 + 1.2) /
// 4 = 0.5.
void ResultsStore::StartPeriod() {
  if (previousBest < currentBest) {
    previousBest = currentBest;
    previousBestIndex = currentBestIndex;
  }
  previousAverage = count_ > 0 ? (currentAverage * (count_ - previousCount) + previousAverage * previousCount) / count_
                               : 0.0;
  currentBest = 0.0;
  currentBestIndex = -1;
  currentAverage = 0.0;
  for (ResultEntry* e = firstCurrent_; e; e = e->next) e->currentPeriod = 0;
  previousCount = count_;
  firstCurrent_ = nullptr;
}

// Walks one period's stretch, from firstCurrent_ to the end or from the head up to firstCurrent_;
// position counts from the head to match the index Append records.
void ResultsStore::RecomputeBest(bool currentPeriod) {
  ResultEntry* from = currentPeriod ? firstCurrent_ : head_;
  ResultEntry* to = currentPeriod ? nullptr : firstCurrent_;
  std::int32_t position = currentPeriod ? static_cast<std::int32_t>(previousCount) : 0;
  // Starting below every fitness lets an entry with fitness 0 become best; an empty period ends
  // with best 0 and index -1.
  double best = -1.0;
  std::int32_t bestPosition = -1;
  for (ResultEntry* e = from; e != to; e = e->next, ++position) {
    const double f = e->variant->GetFitness();
    if (best < f) {
      best = f;
      bestPosition = position;
    }
  }
  if (best < 0) best = 0.0;
  if (currentPeriod) {
    currentBest = best;
    currentBestIndex = bestPosition;
  } else {
    previousBest = best;
    previousBestIndex = bestPosition;
  }
}

void ResultsStore::RecomputeAverages() {
  double sum = 0.0;
  std::uint32_t n = 0;
  ResultEntry* e = head_;
  for (; e != firstCurrent_; e = e->next, ++n) sum += e->variant->GetFitness();
  previousAverage = n ? sum / n : 0.0;
  sum = 0.0;
  n = 0;
  for (; e; e = e->next, ++n) sum += e->variant->GetFitness();
  currentAverage = n ? sum / n : 0.0;
}

void ResultsStore::Clear() {
  while (head_) {
    ResultEntry* next = head_->next;
    delete head_;
    head_ = next;
  }
  tail_ = firstCurrent_ = firstUnshown_ = nullptr;
  count_ = 0;
  previousAverage = previousBest = currentAverage = currentBest = 0.0;
  previousCount = 0;
  previousBestIndex = currentBestIndex = -1;
  nextId = 1;
}

// Returns the first unshown entry, from which the caller can follow next, and forgets it; the next
// call then sees only entries appended after this one.
ResultEntry* ResultsStore::TakeUnshown() {
  ResultEntry* e = firstUnshown_;
  firstUnshown_ = nullptr;
  return e;
}

bool ResultsStore::WriteSection(std::ostream& out) const {
  bin::Put(out, kMarker);
  bin::Put(out, count_);
  for (const ResultEntry* e = head_; e && out; e = e->next) {
    if (!e->variant->Save(out)) return false;
    bin::Put(out, e->currentPeriod);
    bin::Put(out, e->id);
  }
  bin::Put(out, nextId);
  return static_cast<bool>(out);
}

// The store is cleared only after the marker and count were read, so a bad header leaves the old
// results in place; ids must rise strictly and may not exceed the stored next id.
bool ResultsStore::ReadSection(std::istream& in, int fileVersion, VariableTable* variables) {
  if (!bin::ReadMarker(in, kMarker, "Wrong Results marker")) return false;
  std::int32_t count = 0;
  if (!bin::Get(in, count)) return false;
  Clear();
  std::uint32_t lastId = 0;
  // Entries are added one by one as their data arrives: a count that the
  // file does not back ends at the first short read, never in a big allocation.
  for (std::int32_t i = 0; i < count; ++i) {
    auto variant = std::make_unique<Variant>();
    variant->SetVariables(variables);
    if (!variant->Load(in, fileVersion)) {
      LogError(Format(Tr("Error reading result %d of %d").c_str(), i + 1, count));
      return false;
    }
    auto* entry = new ResultEntry;
    entry->variant = std::move(variant);
    if (!bin::Get(in, entry->currentPeriod) || !bin::Get(in, entry->id)) {
      delete entry;
      return false;
    }
    if (entry->id <= lastId) {
      delete entry;
      LogError(Tr("Wrong result Id"));
      return false;
    }
    lastId = entry->id;
    Link(entry);
  }
  if (!bin::Get(in, nextId)) return false;
  if (lastId > nextId) {
    LogError(Tr("Wrong result Id"));
    return false;
  }
  // A next id equal to the last one is accepted, but handing it out again
  // would write a file that cannot be read back; the id after it is used.
  // (For the very last id the overrun renumbering of Append sorts it out.)
  if (count_ > 0 && nextId == lastId && lastId != UINT32_MAX) ++nextId;
  // The previous period is the leading run of entries flagged 0; firstCurrent_ is the first entry
  // after it, null when there is none.
  previousCount = 0;
  ResultEntry* e = head_;
  for (; e && e->currentPeriod == 0; e = e->next) ++previousCount;
  firstCurrent_ = e;
  for (; e; e = e->next)
    if (e->currentPeriod == 0) {
      LogError(Tr("Previous period in current period"));
      return false;
    }
  return true;
}
