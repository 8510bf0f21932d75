#include "synthesis/SynthesisParams.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "common/BinaryIO.h"
#include "common/Log.h"

namespace {
constexpr std::uint8_t kMarker = 0x10;
constexpr std::uint8_t kMethodMarker = 0x76;
std::atomic<int> processorOverride{0};
}  // namespace

int SynthesisParams::ProcessorCount() {
  const int forced = processorOverride.load();
  if (forced > 0) return forced;
  const unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? static_cast<int>(n) : 1;
}

void SynthesisParams::SetProcessorCountForTesting(int count) { processorOverride.store(count); }

int SynthesisParams::ProcessorLimit(int processors) { return processors >= 1 && processors <= 7 ? processors : 8; }

int SynthesisParams::RunThreadCount() const { return std::min(threadCount, ProcessorLimit()); }

SynthesisParams::SynthesisParams()
    : restartByTime(1),
      restartValue(20),
      rangeCheck(1),
      // The processor count, but never more workers than random streams.
      threadCount(ProcessorLimit()),
      lowPriority(1),
      mutationCycles(2),
      roundingPlaces(5),
      cancelConstants(1),
      weightFactor(0.01),
      pointFitness(0),
      searchMethod(kSearchClassic),
      populationSize(200),
      fitConstants(1),
      maxElements(40) {}

bool SynthesisParams::operator==(const SynthesisParams& o) const {
  return restartByTime == o.restartByTime && restartValue == o.restartValue && rangeCheck == o.rangeCheck &&
         threadCount == o.threadCount && lowPriority == o.lowPriority && mutationCycles == o.mutationCycles &&
         roundingPlaces == o.roundingPlaces && cancelConstants == o.cancelConstants &&
         weightFactor == o.weightFactor && pointFitness == o.pointFitness && searchMethod == o.searchMethod &&
         populationSize == o.populationSize && fitConstants == o.fitConstants && maxElements == o.maxElements;
}

bool SynthesisParams::WriteSection(std::ostream& out) const {
  bin::Put(out, kMarker);
  bin::Put(out, restartByTime);
  bin::Put(out, restartValue);
  bin::Put(out, rangeCheck);
  bin::Put(out, threadCount);
  bin::Put(out, lowPriority);
  bin::Put(out, mutationCycles);
  bin::Put(out, roundingPlaces);
  bin::Put(out, cancelConstants);
  bin::Put(out, restartByTime);  // a second copy; reading keeps this one
  bin::Put(out, weightFactor);
  bin::Put(out, pointFitness);
  return static_cast<bool>(out);
}

bool SynthesisParams::ReadSection(std::istream& in, int /*fileVersion*/) {
  if (!bin::ReadMarker(in, kMarker, Tr("Wrong SynthesisParams marker"))) return false;
  if (!bin::Get(in, restartByTime) || !bin::Get(in, restartValue) || !bin::Get(in, rangeCheck) ||
      !bin::Get(in, threadCount))
    return false;
  // The thread count stays as stored (a project made for a larger machine
  // keeps it); a run bounds it by this machine (RunThreadCount).
  if (!bin::Get(in, lowPriority) || !bin::Get(in, mutationCycles) || !bin::Get(in, roundingPlaces) ||
      !bin::Get(in, cancelConstants) || !bin::Get(in, restartByTime) || !bin::Get(in, weightFactor) ||
      !bin::Get(in, pointFitness))
    return false;
  // Other values out of their range still give a working search; a weight
  // outside 0 to 1 (or not a number) would make every fitness wrong, and a
  // search on it could never improve anything.
  if (!(weightFactor >= 0 && weightFactor <= 1)) {
    LogError(Format(Tr("Weight factor %g is out of range (0 to 1)").c_str(), weightFactor));
    return false;
  }
  return true;
}

void SynthesisParams::ResetMethod() {
  const SynthesisParams defaults;
  searchMethod = defaults.searchMethod;
  populationSize = defaults.populationSize;
  fitConstants = defaults.fitConstants;
  maxElements = defaults.maxElements;
}

bool SynthesisParams::WriteMethodSection(std::ostream& out) const {
  bin::Put(out, kMethodMarker);
  bin::Put(out, searchMethod);
  bin::Put(out, populationSize);
  bin::Put(out, fitConstants);
  bin::Put(out, maxElements);
  return static_cast<bool>(out);
}

bool SynthesisParams::ReadMethodSection(std::istream& in) {
  // Not translated, like the other sections' marker messages.
  if (!bin::ReadMarker(in, kMethodMarker, "Wrong SearchMethod marker")) return false;
  std::uint8_t method = 0, fit = 0;
  std::int32_t population = 0, elements = 0;
  if (!bin::Get(in, method) || !bin::Get(in, population) || !bin::Get(in, fit) || !bin::Get(in, elements))
    return false;
  // Unlike the older sections, every value is checked: the evolution sizes
  // its populations from them.
  if (method != kSearchClassic && method != kSearchEvolution) {
    LogError(Format(Tr("Unknown search method %d").c_str(), method));
    return false;
  }
  if (population < kMinPopulation || population > kMaxPopulation) {
    LogError(Format(Tr("Population size %d is out of range (%d to %d)").c_str(), population, kMinPopulation,
                    kMaxPopulation));
    return false;
  }
  if (fit > 1) {
    LogError(Format(Tr("Constant fitting flag %d is neither 0 nor 1").c_str(), fit));
    return false;
  }
  if (elements < kMinElements || elements > kMaxElements) {
    LogError(Format(Tr("Maximal elements %d is out of range (%d to %d)").c_str(), elements, kMinElements,
                    kMaxElements));
    return false;
  }
  searchMethod = method;
  populationSize = population;
  fitConstants = fit;
  maxElements = elements;
  return true;
}
