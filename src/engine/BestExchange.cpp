/*
 * Holds one slot per worker for a copy of its latest posted best. Post swaps a new copy into its
 * slot, and BestOfOthers copies the fittest slot other than the caller's, both under one mutex.
 */
#include "engine/BestExchange.h"

#include "common/Log.h"
#include "common/SomeError.h"

// A negative count leaves no slots, so every Post is ignored.
BestExchange::BestExchange(int workers) : posted_(static_cast<std::size_t>(workers > 0 ? workers : 0)) {}

void BestExchange::Post(int index, const Variant& best) {
  if (index < 0 || static_cast<std::size_t>(index) >= posted_.size()) return;
  auto copy = std::make_unique<Variant>(best);
  {
    Locker held(lock_);
    if (!held.Ok()) throw some_error(Tr("Can't lock Mutex"));
    posted_[static_cast<std::size_t>(index)].swap(copy);
  }
  // The replaced copy is freed here, outside the lock.
}

std::unique_ptr<Variant> BestExchange::BestOfOthers(int index) {
  Locker held(lock_);
  if (!held.Ok()) throw some_error(Tr("Can't lock Mutex"));
  const Variant* best = nullptr;
  for (std::size_t i = 0; i < posted_.size(); ++i)
    if (static_cast<int>(i) != index && posted_[i] && (!best || posted_[i]->fitness > best->fitness))
      best = posted_[i].get();
  return best ? std::make_unique<Variant>(*best) : nullptr;
}
