#pragma once
// The best formulas of a run's workers, posted by each and taken by the
// others: a worker whose population has stalled sows the new one with the
// best another worker has found, so that what one worker learnt is not lost
// to the rest (migration between the populations).

#include <memory>
#include <vector>

#include "common/Mutex.h"
#include "engine/Variant.h"

class BestExchange {
 public:
  /// Room for `workers` workers, numbered from 0.
  explicit BestExchange(int workers);
  BestExchange(const BestExchange&) = delete;
  BestExchange& operator=(const BestExchange&) = delete;

  /// Worker `index` posts a copy of its best, replacing what it posted before.
  /// The copy is made before the lock is taken. Throws some_error("Can't
  /// lock Mutex") when the lock cannot be taken.
  void Post(int index, const Variant& best);
  /// A copy of the best formula another worker than `index` has posted, or
  /// null when none has; still bound to the poster's table (the caller binds
  /// it to its own before judging it). Throws as Post does.
  std::unique_ptr<Variant> BestOfOthers(int index);

 private:
  /// Taken alone: no other lock is held with it, and none is taken under it.
  Mutex lock_;
  std::vector<std::unique_ptr<Variant>> posted_;
};
