// Random trees and their mutation. Every draw is one word or one uniform value
// of the variant's own stream, in the order the steps are written; word
// comparisons are unsigned.

#include "engine/Variant.h"

#include <cmath>

namespace {

// Thresholds for an unsigned word r. r <= kQuarter holds for 2^30 of the 2^32 words, one in four.
// r <= kHalf holds for 2^31, one in two. kHalfLess leaves 2^30 - 1 words above kQuarter. kThird
// and kTwoThirds split the range into near thirds.
constexpr std::uint32_t kQuarter = 0x3fffffff;
constexpr std::uint32_t kHalfLess = 0x7ffffffe;
constexpr std::uint32_t kHalf = 0x7fffffff;
constexpr std::uint32_t kThird = 0x55555555;
constexpr std::uint32_t kTwoThirds = 0xaaaaaaaa;

// Each cast is used only after KindArity has shown 1 (One) or 2 (Two).
ElOpFn1& One(Element& e) { return static_cast<ElOpFn1&>(e); }
ElOpFn2& Two(Element& e) { return static_cast<ElOpFn2&>(e); }

}  // namespace

void Variant::RandomSubtree(std::unique_ptr<Element>& link) {
  const std::uint32_t r = randWord();
  if (r <= kQuarter) {
    link = std::make_unique<ElConst>(RoundConstant(randUniform(-constRange, constRange)));
  } else if (r <= kHalfLess) {
    const std::uint32_t n = static_cast<std::uint32_t>(variables->size());
    // The table must hold at least one variable; with n = 1 the index is always 0.
    link = std::make_unique<ElVar>(variables, randWord() % n);
  } else {
    RandomOperation(link);
  }
}

void Variant::RandomOperation(std::unique_ptr<Element>& link) {
  // The low four bits pick one of entries 0 to 15.
  link = OperationTable[randWord() & 0xf].create();
  Element& node = *link;
  if (node.KindArity() == 1) {
    RandomSubtree(One(node).child);
  } else {
    RandomSubtree(Two(node).left);
    RandomSubtree(Two(node).right);
  }
}

void Variant::TweakConstant(ElConst& c) {
  const std::uint32_t r = randWord();
  // Three near-equal cases: scale by a factor of 0.2 to 5 with a random sign, shift by up to 5, or
  // draw afresh. Each result is then rounded.
  if (r <= kThird) {
    const double factor = randWord() <= kHalf ? randUniform(0.2, 5.0) : randUniform(-5.0, -0.2);
    c.value = factor * c.value;
  } else if (r <= kTwoThirds) {
    c.value = c.value + randUniform(-5.0, 5.0);
  } else {
    c.value = randUniform(-constRange, constRange);
  }
  c.value = RoundConstant(c.value);
}

Variant::Walk Variant::MakeWalk(double p) const {
  Walk walk{p, nullptr, 0};
  const int stream = ThRTable::StreamOf(randUniform);
  // Other generators, or p outside [0, 1], keep the double comparison.
  if (stream >= 0 && p >= 0 && p <= 1) {
    walk.word = ThRTable::WordFunction(stream);
    // Since w / 2^32 > p exactly when w > floor(p * 2^32): p = 0.25 gives 2^30. p = 1 gives 2^32,
    // which no word exceeds, so this needs 64 bits.
    walk.threshold = static_cast<std::uint64_t>(std::floor(p * 4294967296.0));
  }
  return walk;
}

void Variant::MutateAt(std::unique_ptr<Element>& start, double p) { MutateWalk(start, MakeWalk(p)); }

void Variant::MutateWalk(std::unique_ptr<Element>& start, const Walk& walk) {
  std::unique_ptr<Element>* link = &start;
  for (;;) {
    Element& node = **link;
    if (Passes(walk)) {
      // No mutation here: walk on.
      if (node.KindArity() == 0) return;
      if (node.KindArity() == 1) {
        link = &One(node).child;
      } else {
        // Left subtrees recurse and right ones loop, so the stack only grows along left branches.
        MutateWalk(Two(node).left, walk);
        link = &Two(node).right;
      }
      continue;
    }
    if (randWord() <= kHalf) {
      // Insert an operation above the node, then consider the node again.
      std::unique_ptr<Element> above = OperationTable[randWord() & 0xf].create();
      std::unique_ptr<Element>* next;
      if (above->KindArity() == 1) {
        One(*above).child = std::move(*link);
        next = &One(*above).child;
      } else if (randWord() <= kHalf) {
        Two(*above).left = std::move(*link);
        RandomSubtree(Two(*above).right);
        next = &Two(*above).left;
      } else {
        Two(*above).right = std::move(*link);
        RandomSubtree(Two(*above).left);
        next = &Two(*above).right;
      }
      *link = std::move(above);
      link = next;
      continue;
    }
    // Replace the node.
    const std::uint32_t r3 = randWord();
    if (r3 <= kQuarter) {
      if (node.kind == Element::kKindConst)
        TweakConstant(static_cast<ElConst&>(node));
      else
        *link = std::make_unique<ElConst>(RoundConstant(randUniform(-constRange, constRange)));
      // A fresh or tweaked constant is not walked again.
      return;
    }
    if (r3 <= kHalfLess) {
      const std::uint32_t n = static_cast<std::uint32_t>(variables->size());
      // The index word is drawn even when the node is already a variable, keeping the draw order
      // fixed.
      const std::uint32_t index = randWord() % n;
      if (node.kind == Element::kKindVar)
        static_cast<ElVar&>(node).index = index;
      else
        *link = std::make_unique<ElVar>(variables, index);
      return;
    }
    // A leaf turned into an operation gets random operands, and the walk ends.
    if (node.KindArity() == 0) {
      RandomOperation(*link);
      return;
    }
    std::unique_ptr<Element> replacement = OperationTable[randWord() & 0xf].create();
    std::unique_ptr<Element>* next;
    if (node.KindArity() == 1 && replacement->KindArity() == 1) {
      One(*replacement).child = std::move(One(node).child);
      next = &One(*replacement).child;
    } else if (node.KindArity() == 1) {
      if (randWord() <= kHalf) {
        Two(*replacement).left = std::move(One(node).child);
        RandomSubtree(Two(*replacement).right);
        next = &Two(*replacement).left;
      } else {
        Two(*replacement).right = std::move(One(node).child);
        RandomSubtree(Two(*replacement).left);
        next = &Two(*replacement).right;
      }
    } else if (replacement->KindArity() == 1) {
      One(*replacement).child = std::move(randWord() <= kHalf ? Two(node).left : Two(node).right);
      next = &One(*replacement).child;
    } else {
      // Both operands are kept, possibly swapped. next stays null because both are walked, the
      // left by recursion and the right by the loop.
      const bool keepOrder = randWord() <= kHalf;
      Two(*replacement).left = std::move(keepOrder ? Two(node).left : Two(node).right);
      Two(*replacement).right = std::move(keepOrder ? Two(node).right : Two(node).left);
      next = nullptr;
    }
    *link = std::move(replacement);  // deletes the old node and what it still holds
    if (next) {
      link = next;
    } else {
      MutateWalk(Two(**link).left, walk);
      link = &Two(**link).right;
    }
  }
}

void Variant::Regenerate() {
  child.reset();
  RandomSubtree(child);
  MarkChanged();
}

bool Variant::Mutate() {
  // p = 1 / size mutates each node with that chance: 20 nodes gives 0.05.
  const int size = TreeSize(*child);
  // The copy and the depth check are made only for trees of at least kMaxTreeDepth / 2 nodes.
  std::unique_ptr<Element> before = size >= kMaxTreeDepth / 2 ? child->Clone() : nullptr;
  MutateAt(child, 1.0 / size);
  if (!child) RandomSubtree(child);
  // Never deeper than every tree walk can take.
  if (before && TreeDepth(*child) > kMaxTreeDepth) child = std::move(before);
  MarkChanged();
  return true;
}

void Variant::AssignAndMutate(const Variant& source) {
  // Self-assignment or an empty source take the general path through Mutate.
  if (this == &source || !source.child) {
    *this = source;
    Mutate();
    return;
  }
  *this = source;
  // CopiedSize gives the size without walking the tree again.
  MutateAt(child, 1.0 / CopiedSize());
  if (!child) RandomSubtree(child);
  // A tree only that deep has that many nodes: the depth is counted only for
  // the rare big ones. One too deep stays the source's copy.
  if (CopiedSize() >= kMaxTreeDepth / 2 && TreeDepth(*child) > kMaxTreeDepth) *this = source;
  MarkChanged();
}
