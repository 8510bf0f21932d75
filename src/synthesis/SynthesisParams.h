#pragma once
// Every setting of a synthesis run; one record per document.

#include <cstdint>
#include <iosfwd>

struct SynthesisParams {
  /// The defaults; the thread count is the processor count bounded by ProcessorLimit.
  SynthesisParams();

  std::uint8_t restartByTime;   ///< 1: restartValue is seconds; 0: processed variants
  std::int32_t restartValue;    ///< restart after this many seconds or variants without progress
  std::uint8_t rangeCheck;      ///< a variant counts only when its value range is finite
  std::int32_t threadCount;     ///< worker threads started by a run (at most 8)
  std::uint8_t lowPriority;     ///< workers run at the lowest priority
  std::int32_t mutationCycles;  ///< mutation cycles without progress before restarting from the best
  std::int32_t roundingPlaces;  ///< decimal places of new constants; -1: no rounding
  std::uint8_t cancelConstants; ///< fold constant sub-expressions
  double weightFactor;          ///< weight of the element count in the fitness
  std::int32_t pointFitness;    ///< 0 relative to the y range, 1 exponential

  // The search method and the evolutionary method's settings. A project with
  // the classic method is written without them, as earlier versions wrote it.
  std::uint8_t searchMethod;    ///< kSearchClassic or kSearchEvolution
  std::int32_t populationSize;  ///< individuals per worker (evolution)
  std::uint8_t fitConstants;    ///< fit the constants of new individuals to the goal (evolution)
  std::int32_t maxElements;     ///< largest formula the evolution breeds, in elements

  static constexpr std::uint8_t kSearchClassic = 0;
  static constexpr std::uint8_t kSearchEvolution = 1;
  static constexpr std::int32_t kMinPopulation = 10, kMaxPopulation = 100000;
  static constexpr std::int32_t kMinElements = 5, kMaxElements = 1000;
  /// Worker threads a project may ask for (a run starts at most as many as
  /// there are random streams, and processors).
  static constexpr std::int32_t kMinThreads = 1, kMaxThreads = 8;
  /// Decimal places of new constants; kNoRounding (-1) turns rounding off.
  static constexpr std::int32_t kNoRounding = -1, kMaxPlaces = 17;

  /// Back to the defaults.
  void Reset() { *this = SynthesisParams(); }
  bool operator==(const SynthesisParams& o) const;
  bool operator!=(const SynthesisParams& o) const { return !(*this == o); }

  /// Writes the 34-byte section (marker 0x10); true when the stream is good.
  bool WriteSection(std::ostream& out) const;
  /// Reads the section. A wrong marker logs "Wrong SynthesisParams marker" and
  /// changes nothing; the thread count stays as stored (see RunThreadCount);
  /// the second restart-by-time byte is the one that stays. Fields read
  /// before a short read keep their new values.
  bool ReadSection(std::istream& in, int fileVersion);

  /// The search method and its settings back to the defaults (the classic
  /// method), as a project file without the method section holds them.
  void ResetMethod();

  /// Writes the method section (marker 0x76, 11 bytes: searchMethod,
  /// populationSize, fitConstants, maxElements) that a project with any
  /// method but the classic one carries after its last section, so that a
  /// classic project stays readable by earlier versions. True when the
  /// stream is good.
  bool WriteMethodSection(std::ostream& out) const;
  /// Reads the method section. A wrong marker ("Wrong SearchMethod marker"),
  /// an unknown method, a fitting flag other than 0 or 1 or a size outside its
  /// range is refused with an error message; on any failure nothing of the
  /// record has changed.
  bool ReadMethodSection(std::istream& in);

  /// Logical processors of this machine (at least 1); tests may override it.
  static int ProcessorCount();
  static void SetProcessorCountForTesting(int count);  ///< 0 restores the real count
  /// P for 1 <= P <= 7, otherwise 8: no more workers than there are random streams.
  static int ProcessorLimit(int processors);
  static int ProcessorLimit() { return ProcessorLimit(ProcessorCount()); }
  /// The workers a run starts on this machine: `threadCount` bounded by
  /// ProcessorLimit(). The stored count is not changed, so a project made for
  /// a larger machine keeps its count when it is saved here.
  int RunThreadCount() const;
};
