#pragma once
// Storage for expression nodes. The search copies and mutates trees all the
// time; taking node storage from a per-thread free list instead of the general
// allocator makes that free of malloc and free once a worker has warmed up.

#include <cstddef>

namespace nodepool {

/// Largest object the pool serves; larger requests go to the general allocator.
constexpr std::size_t kSlotSize = 32;

/// Storage for `size` bytes, aligned for any node. Throws std::bad_alloc when
/// memory runs out.
void* Allocate(std::size_t size);
/// Gives back storage of `size` bytes from Allocate. Storage may be given back
/// by another thread than the one that took it.
void Free(void* p, std::size_t size) noexcept;

/// Slots of the general allocator that the pool has taken since the process
/// started (they are kept for reuse, never given back). For tests.
std::size_t SlotsCreated();

}  // namespace nodepool
