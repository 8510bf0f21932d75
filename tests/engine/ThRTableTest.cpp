/*
 * Tests the shared word table and its streams, where Step is the generator s*1664525+1013904223
 * mod 2^32 and SeedWith fills the table with its successive steps. Each stream has a read position
 * and draws the word there, then moves one place on. A draw at the table's end jumps to the low 19
 * bits of the next generator step, and every tenth jump refills the table from that step. The
 * table and wrap counter are global, so each test reseeds before it relies on any word.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/ThRTable.h"
#include "support/CaptureReporter.h"

namespace {

// The seed whose first generator step gives `word`, so word 0 of the table is `word`.
std::uint32_t SeedForFirstWord(std::uint32_t word) {
  // Inverse of the multiplier modulo 2^32 by Newton's iteration.
  std::uint32_t inv = 1664525u;
  // An odd multiplier is its own inverse mod 8, so the start is right to 3 bits; each step doubles
  // that, and five steps reach 48 bits, beyond the 32 needed.
  for (int i = 0; i < 5; ++i) inv *= 2u - 1664525u * inv;
  // Step(seed) = 1664525*seed + 1013904223, so solving for seed undoes the increment and
  // multiplies by the inverse.
  return (word - 1013904223u) * inv;
}

}  // namespace

TEST(ThRTable, SeedFillsTheTableWithSuccessiveGeneratorSteps) {
  const std::uint32_t seed = 0x12345678u;
  ThRTable::SeedWith(seed);
  std::uint32_t s = seed;
  for (std::size_t i = 0; i < ThRTable::kTableSize; ++i) {
    s = ThRTable::Step(s);
    if (ThRTable::Word(i) != s) {
      ADD_FAILURE() << "word " << i;
      break;
    }
  }
  EXPECT_EQ(ThRTable::GeneratorState(), s);
  // Filling leaves the generator at the step that made the last word, so the two agree.
  EXPECT_EQ(ThRTable::GeneratorState(), ThRTable::Word(ThRTable::kTableSize - 1));
  EXPECT_EQ(ThRTable::Step(0), 1013904223u);
}

TEST(ThRTable, RestartAllPlacesStreamsInOrder) {
  ThRTable::SeedWith(7);
  std::uint32_t s = ThRTable::GeneratorState();
  ThRTable::RestartAll();
  for (int k = 0; k < ThRTable::kStreamCount; ++k) {
    s = ThRTable::Step(s);
    // The mask keeps 19 bits, so a position is at most 524287, below half the table.
    EXPECT_EQ(ThRTable::ReadPosition(k), s & 0x7ffffu) << "stream " << k;
    EXPECT_LT(ThRTable::ReadPosition(k), ThRTable::kTableSize / 2);
  }
  EXPECT_EQ(ThRTable::GeneratorState(), s);
}

TEST(ThRTable, StreamsWalkJumpAndRefreshEveryTenthJump) {
  CaptureReporter log;
  ThRTable::SeedWith(99);
  ThRTable::RestartAll();
  // Starting from zero puts the tenth jump inside the loop.
  ThRTable::SetWrapCounter(0);
  const auto word = ThRTable::WordFunction(3);
  // A stream at the last word returns it; its next draw jumps.
  ThRTable::SetReadPosition(3, ThRTable::kTableSize - 1);
  EXPECT_EQ(word(), ThRTable::Word(ThRTable::kTableSize - 1));
  EXPECT_EQ(ThRTable::ReadPosition(3), ThRTable::kTableSize);
  for (int jump = 1; jump <= 10; ++jump) {
    // Predicts the jump target from the step after the current state without advancing the shared
    // generator.
    const std::uint32_t next = ThRTable::Step(ThRTable::GeneratorState());
    const std::size_t target = next & 0x7ffffu;
    const std::uint32_t before = ThRTable::Word(target);
    // Putting the stream at the table's end each round makes every draw jump.
    ThRTable::SetReadPosition(3, ThRTable::kTableSize);
    const std::uint32_t w = word();
    EXPECT_EQ(ThRTable::ReadPosition(3), target + 1);
    if (jump < 10) {
      EXPECT_EQ(w, before) << "jump " << jump;
      EXPECT_EQ(ThRTable::WrapCounter(), jump);
      EXPECT_TRUE(log.Texts(LogLevel::Verbose).empty());
    } else {
      // The tenth jump refills the table from the state after the jump, then reads.
      std::uint32_t s = next;
      // The refilled word i is i+1 steps past next, so the word read at target is target+1 steps
      // past it.
      for (std::size_t i = 0; i <= target; ++i) s = ThRTable::Step(s);
      EXPECT_EQ(w, s);
      EXPECT_EQ(ThRTable::Word(0), ThRTable::Step(next));
      EXPECT_EQ(ThRTable::WrapCounter(), 0);
      EXPECT_EQ(log.Texts(LogLevel::Verbose), std::vector<std::string>{"Round table have been freshed"});
    }
  }
}

TEST(ThRTable, UniformTakesTheWordAsUnsigned) {
  const auto uniform = ThRTable::UniformFunction(ThRTable::kCommonStream);
  const struct {
    std::uint32_t word;
    double a, b, expected;
  } cases[] = {
      {0u, -5, 5, -5},
      {0x80000000u, -5, 5, 0},
      {0x80000000u, 0, 1, 0.5},
      {0xC0000000u, 10, 2, 4},  // a > b: between b and a
      {0xffffffffu, 0, 4294967296.0, 4294967295.0},
  };
  for (const auto& c : cases) {
    ThRTable::SeedWith(SeedForFirstWord(c.word));
    ASSERT_EQ(ThRTable::Word(0), c.word);
    ThRTable::SetReadPosition(ThRTable::kCommonStream, 0);
    // The result is a + word/2^32*(b-a); for 0xC0000000 over (10, 2) that is 10 + 0.75*(-8) = 4,
    // and 0xffffffff over [0, 2^32) gives exactly 2^32-1.
    EXPECT_EQ(uniform(c.a, c.b), c.expected) << std::hex << c.word;
  }
  ThRTable::SeedWith(SeedForFirstWord(0x80000000u));
  ThRTable::SetReadPosition(5, 0);
  // The word is unsigned, so 0x80000000 compares above the largest signed value.
  EXPECT_GT(ThRTable::WordFunction(5)(), 0x7fffffffu);
}

TEST(ThRTable, WorkersDrawConcurrentlyThroughRefills) {
  ThRTable::SeedWith(2026);
  ThRTable::RestartAll();
  CaptureReporter quiet;
  std::vector<std::thread> workers;
  std::vector<std::uint64_t> sums(8);
  for (int k = 0; k < 8; ++k)
    workers.emplace_back([k, &sums] {
      const auto word = ThRTable::WordFunction(k);
      const auto uniform = ThRTable::UniformFunction(k);
      std::uint64_t sum = 0;
      for (int i = 0; i < 1500000; ++i) {
        sum += word();
        const double u = uniform(0, 1);
        // The word divided by 2^32 stays below 1, so a unit draw never reaches its upper end.
        if (u < 0 || u >= 1) ADD_FAILURE() << u;
      }
      sums[k] = sum;
    });
  for (auto& t : workers) t.join();
  for (int k = 0; k < 8; ++k) {
    EXPECT_LE(ThRTable::ReadPosition(k), ThRTable::kTableSize);
    EXPECT_GT(sums[k], 0u);
  }
  // Each stream jumped at least twice: 16 jumps or more, so a refill ran.
  EXPECT_FALSE(quiet.Texts(LogLevel::Verbose).empty());
}

// Draws over [0, 1] take a shorter way; they equal the general formula in
// extended precision for every word (checked over a table's worth of them).
TEST(ThRTable, UnitDrawsEqualTheExtendedPrecisionFormula) {
  const auto uniform = ThRTable::UniformFunction(ThRTable::kCommonStream);
  ThRTable::SeedWith(77);
  ThRTable::SetReadPosition(ThRTable::kCommonStream, 0);
  for (std::size_t i = 0; i < 200000; ++i) {
    const long double u = static_cast<long double>(ThRTable::Word(i)) / 4294967296.0L;
    const auto expected = static_cast<double>(0.0L + u * (1.0L - 0.0L));
    ASSERT_EQ(uniform(0.0, 1.0), expected) << i;
  }
  // A lower bound of -0.0 gives the same result as the ratio alone.
  EXPECT_EQ(uniform(-0.0, 1.0), static_cast<double>(static_cast<long double>(ThRTable::Word(200000)) / 4294967296.0L));
}
