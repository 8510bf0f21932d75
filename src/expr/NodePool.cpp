#include "expr/NodePool.h"

#include <atomic>
#include <mutex>
#include <new>

// Under the address sanitizer every node comes from the general allocator, so
// that the sanitizer still sees each use after free.
#if defined(__SANITIZE_ADDRESS__)
#define FZ_NODE_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FZ_NODE_POOL 0
#endif
#endif
#ifndef FZ_NODE_POOL
#define FZ_NODE_POOL 1
#endif

namespace nodepool {
namespace {

// A free slot. The first slot of a batch also links the batches of the shared
// list and knows the batch's length.
struct alignas(16) Slot {
  Slot* next;
  Slot* nextBatch;
  std::size_t count;
};
static_assert(sizeof(Slot) <= kSlotSize, "a free slot must fit in a node slot");

// Slots move between a thread and the shared list in batches of this many.
constexpr std::size_t kBatch = 256;

// The shared list of batches. Never destroyed, so that threads ending after
// static destruction has begun can still give their slots back.
struct Shared {
  std::mutex lock;
  Slot* batches = nullptr;
  std::atomic<std::size_t> created{0};
};
Shared& TheShared() {
  static Shared* shared = new Shared;
  return *shared;
}

// This thread's free slots. Trivially destructible: a node freed after the
// thread's Flusher ran still finds a valid list (and is then not reused).
struct Cache {
  Slot* head;
  std::size_t count;
};
thread_local Cache cache{nullptr, 0};

void GiveBack(Slot* head, std::size_t count) {
  if (!head) return;
  head->count = count;
  Shared& shared = TheShared();
  std::lock_guard<std::mutex> guard(shared.lock);
  head->nextBatch = shared.batches;
  shared.batches = head;
}

// Returns the thread's slots to the shared list when the thread ends.
struct Flusher {
  bool active = false;
  ~Flusher() {
    GiveBack(cache.head, cache.count);
    cache.head = nullptr;
    cache.count = 0;
  }
};
thread_local Flusher flusher;

void Refill() {
  flusher.active = true;  // makes sure the thread gives its slots back at its end
  Shared& shared = TheShared();
  {
    std::lock_guard<std::mutex> guard(shared.lock);
    if (Slot* batch = shared.batches) {
      shared.batches = batch->nextBatch;
      cache.head = batch;
      cache.count = batch->count;
      return;
    }
  }
  // A new chunk, threaded into a list. Chunks are kept for the process's life.
  auto* chunk = static_cast<unsigned char*>(::operator new(kBatch * kSlotSize));
  Slot* head = nullptr;
  for (std::size_t i = kBatch; i-- > 0;) {
    auto* slot = reinterpret_cast<Slot*>(chunk + i * kSlotSize);
    slot->next = head;
    head = slot;
  }
  cache.head = head;
  cache.count = kBatch;
  shared.created.fetch_add(kBatch, std::memory_order_relaxed);
}

}  // namespace

void* Allocate(std::size_t size) {
  if (!FZ_NODE_POOL || size > kSlotSize) return ::operator new(size);
  if (!cache.head) Refill();
  Slot* slot = cache.head;
  cache.head = slot->next;
  --cache.count;
  return slot;
}

void Free(void* p, std::size_t size) noexcept {
  if (!p) return;
  if (!FZ_NODE_POOL || size > kSlotSize) {
    ::operator delete(p);
    return;
  }
  auto* slot = static_cast<Slot*>(p);
  // A thread that only frees (it never refills) must give its slots back at
  // its end as well; the first slot of an empty cache makes sure it does.
  if (!cache.head) flusher.active = true;
  slot->next = cache.head;
  cache.head = slot;
  if (++cache.count >= 2 * kBatch) {
    // Keep one batch, hand the other to threads that need slots.
    Slot* last = cache.head;
    for (std::size_t i = 1; i < kBatch; ++i) last = last->next;
    Slot* rest = last->next;
    last->next = nullptr;
    GiveBack(cache.head, kBatch);
    cache.head = rest;
    cache.count -= kBatch;
  }
}

std::size_t SlotsCreated() { return TheShared().created.load(std::memory_order_relaxed); }

}  // namespace nodepool
