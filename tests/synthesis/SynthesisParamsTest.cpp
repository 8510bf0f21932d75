/*
 * Checks how the synthesis parameters are written to and read from a project file. The tests cover
 * the exact bytes of both sections, how they survive a round trip, and which values a read
 * accepts. A refused read must leave the object as it was and report at most one error. They also
 * check that a stored thread count is kept as written, while the count a run uses is bounded by
 * the processor count that `ProcessorCount` fakes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <tuple>

#include "support/CaptureReporter.h"
#include "synthesis/SynthesisParams.h"

namespace {

// Each int is narrowed to a char, so byte values above 127 such as 0xAE can be spelled as plain
// numbers.
std::string Bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s += static_cast<char>(b);
  return s;
}

// Sets the faked processor count for its lifetime and sets it back to 0 when destroyed, so one
// loop case's count never leaks into the next.
struct ProcessorCount {
  explicit ProcessorCount(int n) { SynthesisParams::SetProcessorCountForTesting(n); }
  ~ProcessorCount() { SynthesisParams::SetProcessorCountForTesting(0); }
};

}  // namespace

// Pins the default section for a four-processor machine byte for byte. It then checks that
// equality sees a changed weight and that Reset undoes it.
TEST(SynthesisParams, DefaultsWriteTheir34Bytes) {
  ProcessorCount four(4);
  SynthesisParams p;
  std::ostringstream out;
  ASSERT_TRUE(p.WriteSection(out));
  EXPECT_EQ(out.str(), Bytes({0x10, 0x01, 0x14, 0, 0, 0, 0x01, 0x04, 0, 0, 0, 0x01, 0x02, 0, 0, 0, 0x05, 0, 0, 0, 0x01,
                              0x01, 0x7B, 0x14, 0xAE, 0x47, 0xE1, 0x7A, 0x84, 0x3F, 0, 0, 0, 0}));
  SynthesisParams changed;
  EXPECT_EQ(changed, p);
  changed.weightFactor = 0.02;
  EXPECT_NE(changed, p);
  changed.Reset();
  EXPECT_EQ(changed, p);
}

// A project made for a larger machine keeps its thread count when it is read
// and saved on a smaller one; only the run is bounded by this machine.
TEST(SynthesisParams, TheStoredThreadCountIsKeptAndOnlyTheRunIsBounded) {
  const struct {
    int processors, written, run;
  } cases[] = {{16, 16, 8}, {4, 16, 4}, {4, 6, 4}, {4, 2, 2}, {4, 0, 0}, {4, -3, -3}, {8, 8, 8}, {7, 9, 7}, {2, 8, 2}};
  for (const auto& c : cases) {
    ProcessorCount n(c.processors);
    SynthesisParams p;
    p.threadCount = c.written;
    std::stringstream file;
    p.WriteSection(file);
    SynthesisParams back;
    ASSERT_TRUE(back.ReadSection(file, 0x11));
    EXPECT_EQ(back.threadCount, c.written) << c.processors << " processors";
    EXPECT_EQ(back.RunThreadCount(), c.run) << c.processors << " processors, " << c.written << " written";
    std::ostringstream again;
    back.WriteSection(again);
    // Writing what was read must reproduce the first file exactly, so a smaller machine never
    // rewrites the stored count.
    EXPECT_EQ(again.str(), file.str());
  }
  // Zero gives 8, one gives 1, and 64 is capped at 8.
  EXPECT_EQ(SynthesisParams::ProcessorLimit(0), 8);
  EXPECT_EQ(SynthesisParams::ProcessorLimit(1), 1);
  EXPECT_EQ(SynthesisParams::ProcessorLimit(64), 8);
  ProcessorCount many(32);
  EXPECT_EQ(SynthesisParams().threadCount, 8);  // a new document never asks for a ninth stream
}

TEST(SynthesisParams, ReadingKeepsTheSecondRestartByteAndRefusesWrongMarkers) {
  SynthesisParams p;
  p.restartValue = 77;
  p.roundingPlaces = 40;  // out of the dialog's range: used as read
  std::ostringstream out;
  p.WriteSection(out);
  std::string bytes = out.str();
  bytes[1] = 0;
  // Byte 21 is set to 1, and the read then yields restartByTime 1 over the 0 set below. Zeroing
  // byte 1 does not make the read fail.
  bytes[21] = 1;
  std::istringstream in(bytes);
  SynthesisParams back;
  back.restartByTime = 0;
  ASSERT_TRUE(back.ReadSection(in, 0x11));
  EXPECT_EQ(back.restartByTime, 1);
  EXPECT_EQ(back.restartValue, 77);
  EXPECT_EQ(back.roundingPlaces, 40);

  CaptureReporter log;
  // A first byte of 0x11 is a wrong marker. The read must fail before touching restartValue.
  bytes[0] = 0x11;
  std::istringstream wrong(bytes);
  SynthesisParams untouched;
  untouched.restartValue = 5;
  EXPECT_FALSE(untouched.ReadSection(wrong, 0x11));
  EXPECT_EQ(untouched.restartValue, 5);
  EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{"Wrong SynthesisParams marker"});

  // Twenty bytes end the section early. The read fails, and the log keeps only the marker message
  // from before.
  std::istringstream shortSection(out.str().substr(0, 20));
  EXPECT_FALSE(SynthesisParams().ReadSection(shortSection, 0x11));
  EXPECT_EQ(log.Messages().size(), 1u);  // a short read has no message of its own
}

// A weight outside 0 to 1, or not a number, would make every fitness wrong:
// such a file is refused with a message; the bounds themselves are read.
TEST(SynthesisParams, AWeightOutOfRangeIsRefused) {
  const struct {
    double weight;
    const char* message;
  } cases[] = {{0.0, nullptr}, {1.0, nullptr}, {0.375, nullptr},
               {std::nan(""), "Weight factor nan is out of range (0 to 1)"},
               {-3.0, "Weight factor -3 is out of range (0 to 1)"},
               {7.5, "Weight factor 7.5 is out of range (0 to 1)"},
               {HUGE_VAL, "Weight factor inf is out of range (0 to 1)"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.weight);
    SynthesisParams p;
    p.weightFactor = c.weight;
    std::ostringstream out;
    p.WriteSection(out);
    std::istringstream in(out.str());
    CaptureReporter log;
    SynthesisParams back;
    EXPECT_EQ(back.ReadSection(in, 0x11), c.message == nullptr);
    if (c.message)
      EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{c.message});
    else
      EXPECT_EQ(back.weightFactor, c.weight);
  }
}

TEST(SynthesisParams, MethodSectionLayoutAndChecks) {
  SynthesisParams p;
  p.searchMethod = SynthesisParams::kSearchEvolution;
  p.populationSize = 0x010203;
  p.fitConstants = 0;
  p.maxElements = 300;
  std::ostringstream out;
  ASSERT_TRUE(p.WriteMethodSection(out));
  const std::string good = out.str();
  EXPECT_EQ(good, Bytes({0x76, 1, 3, 2, 1, 0, 0, 0x2c, 1, 0, 0}));
  {
    SynthesisParams back;
    std::istringstream in(good);
    ASSERT_TRUE(back.ReadMethodSection(in));
    EXPECT_EQ(back, p);
  }

  // Each bad byte string is refused with its message and changes nothing.
  auto with = [&](size_t at, std::initializer_list<int> bytes) {
    // Copies the good section and overwrites bytes from `at` onward. The index must stay inside
    // its 11 bytes.
    std::string s = good;
    for (int b : bytes) s[at++] = static_cast<char>(b);
    return s;
  };
  const struct {
    std::string bytes;
    const char* message;  // null: a short read, no message of its own
  } cases[] = {
      {with(0, {0x77}), "Wrong SearchMethod marker"},
      {with(1, {2}), "Unknown search method 2"},
      {with(1, {0xff}), "Unknown search method 255"},
      {with(2, {9, 0, 0, 0}), "Population size 9 is out of range (10 to 100000)"},
      {with(2, {0xa1, 0x86, 1, 0}), "Population size 100001 is out of range (10 to 100000)"},
      {with(2, {0xff, 0xff, 0xff, 0xff}), "Population size -1 is out of range (10 to 100000)"},
      {with(6, {2}), "Constant fitting flag 2 is neither 0 nor 1"},
      {with(7, {4, 0, 0, 0}), "Maximal elements 4 is out of range (5 to 1000)"},
      {with(7, {0xe9, 3, 0, 0}), "Maximal elements 1001 is out of range (5 to 1000)"},
      {good.substr(0, 10), nullptr},
  };
  for (const auto& c : cases) {
    SynthesisParams back;
    // A value no valid file holds, so the comparison at 486 would catch any field a failing read
    // assigned early.
    back.populationSize = 77;
    const SynthesisParams before = back;
    CaptureReporter log;
    std::istringstream in(c.bytes);
    EXPECT_FALSE(back.ReadMethodSection(in)) << (c.message ? c.message : "short");
    EXPECT_EQ(back, before);
    EXPECT_EQ(log.Texts(LogLevel::Error), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
  }
  // The ends of every range are accepted, and so is the classic method.
  for (auto [method, population, fit, elements] :
       {std::tuple<int, int, int, int>{1, 10, 1, 5}, {1, 100000, 0, 1000}, {0, 200, 1, 40}}) {
    SynthesisParams back;
    // Builds the section the same way the cases above patch it. It holds the marker, the method
    // byte, the population as four little-endian bytes with the top byte 0, the fitting flag, and
    // the element count as four little-endian bytes.
    std::istringstream in(Bytes({0x76, method, population & 0xff, (population >> 8) & 0xff, population >> 16, 0, fit,
                                 elements & 0xff, elements >> 8, 0, 0}));
    ASSERT_TRUE(back.ReadMethodSection(in)) << population << " " << elements;
    EXPECT_EQ(back.searchMethod, method);
    EXPECT_EQ(back.populationSize, population);
    EXPECT_EQ(back.fitConstants, fit);
    EXPECT_EQ(back.maxElements, elements);
  }
}
