/*
 * Reads the synthesis parameter options into SynthesisParams, leaving every option not given as it
 * already was. Both conflicting pairs are refused before anything is written, but a later bad
 * value returns kExitUsage after earlier options may already have been applied. Restart options
 * share one value field and flag, choice options store the index of the word chosen, and a classic
 * method only draws warnings for the evolution's options, which are still applied.
 */
#include "cli/ParamOptions.h"

#include "cli/CliOutput.h"

// HasParamOptions walks this same list, so an option added here is also detected there.
std::vector<OptionSpec> ParamOptionSpecs() {
  return {{"--threads", true, "N"},
          {"--restart-seconds", true, "N"},
          {"--restart-count", true, "N"},
          {"--no-rangecheck", false},
          {"--places", true, "P"},
          {"--no-cancel", false},
          {"--weight", true, "W"},
          {"--kind", true, "relative|exponential"},
          {"--priority", true, "low|normal"},
          {"--method", true, "classic|evolution"},
          {"--population", true, "N"},
          {"--fit-constants", false},
          {"--no-fit-constants", false},
          {"--max-elements", true, "N"}};
}

// Stops at the first listed option present; false only when none of them was given.
bool HasParamOptions(const CliArgs& args) {
  for (const OptionSpec& o : ParamOptionSpecs())
    if (args.Has(o.name)) return true;
  return false;
}

namespace {

// An absent option succeeds and leaves `out` untouched; a present one goes through IntOption with
// the bounds [min, max].
bool Int(const CliArgs& args, const char* name, long long min, long long max, std::int32_t& out, bool json) {
  return !args.Has(name) || IntOption(args, name, min, max, out, json);
}

}  // namespace

int ReadParamOptions(const CliArgs& args, SynthesisParams& p, bool json) {
  if (args.Has("--restart-seconds") && args.Has("--restart-count"))
    return UsageError("give --restart-seconds or --restart-count, not both", json);
  if (args.Has("--fit-constants") && args.Has("--no-fit-constants"))
    return UsageError("give --fit-constants or --no-fit-constants, not both", json);
  if (!Int(args, "--threads", SynthesisParams::kMinThreads, SynthesisParams::kMaxThreads, p.threadCount, json) ||
      !Int(args, "--places", SynthesisParams::kNoRounding, SynthesisParams::kMaxPlaces, p.roundingPlaces, json))
    return kExitUsage;
  if (args.Has("--restart-seconds")) {
    // Both restart options write restartValue and only restartByTime tells its meaning; the
    // conflict check above lets only one of these two branches run.
    if (!Int(args, "--restart-seconds", 1, 2147483647, p.restartValue, json)) return kExitUsage;
    p.restartByTime = 1;
  }
  if (args.Has("--restart-count")) {
    if (!Int(args, "--restart-count", 1, 2147483647, p.restartValue, json)) return kExitUsage;
    p.restartByTime = 0;
  }
  if (args.Has("--no-rangecheck")) p.rangeCheck = 0;
  if (args.Has("--no-cancel")) p.cancelConstants = 0;
  if (args.Has("--weight")) {
    double w;
    if (!NumberArgument("--weight", args.Value("--weight"), w, json)) return kExitUsage;
    // Written negated so that NaN, for which every comparison is false, is refused too; 0 and 1
    // themselves pass, 1.5 does not.
    if (!(w >= 0.0 && w <= 1.0))
      return UsageError(Format("--weight: %s is not from 0 to 1", args.Value("--weight").c_str()), json);
    p.weightFactor = w;
  }
  int choice;
  if (args.Has("--kind")) {
    if (!ChoiceOption(args, "--kind", {"relative", "exponential"}, choice, json)) return kExitUsage;
    // The choice index is stored as it is: relative gives 0, exponential gives 1.
    p.pointFitness = choice;
  }
  if (args.Has("--priority")) {
    if (!ChoiceOption(args, "--priority", {"low", "normal"}, choice, json)) return kExitUsage;
    // Index 0 is "low", so low sets lowPriority to 1 and normal sets it to 0.
    p.lowPriority = choice == 0 ? 1 : 0;
  }
  if (args.Has("--method")) {
    if (!ChoiceOption(args, "--method", {"classic", "evolution"}, choice, json)) return kExitUsage;
    p.searchMethod = choice == 0 ? SynthesisParams::kSearchClassic : SynthesisParams::kSearchEvolution;
  }
  if (!Int(args, "--population", SynthesisParams::kMinPopulation, SynthesisParams::kMaxPopulation,
           p.populationSize, json) ||
      !Int(args, "--max-elements", SynthesisParams::kMinElements, SynthesisParams::kMaxElements, p.maxElements,
           json))
    return kExitUsage;
  if (args.Has("--fit-constants")) p.fitConstants = 1;
  if (args.Has("--no-fit-constants")) p.fitConstants = 0;
  // The classic method neither uses nor saves the evolution's settings.
  if (p.searchMethod == SynthesisParams::kSearchClassic) {
    for (const char* name : {"--population", "--fit-constants", "--no-fit-constants", "--max-elements"})
      if (args.Has(name))
        LogWarning(Format("%s applies only to --method evolution; the classic method ignores it", name));
  }
  return kExitOk;
}
