#pragma once
// Synthesis parameter options shared by the verbs that create or run projects:
//   --threads N  --restart-seconds N | --restart-count N  --no-rangecheck
//   --places P (-1 off)  --no-cancel  --weight W  --kind relative|exponential
//   --priority low|normal
//   --method classic|evolution  --population N  --fit-constants | --no-fit-constants
//   --max-elements N

#include <vector>

#include "cli/CliArgs.h"
#include "synthesis/SynthesisParams.h"

std::vector<OptionSpec> ParamOptionSpecs();

/// Applies the given options to `params`. Returns kExitOk, or kExitUsage after
/// reporting a bad value (through UsageError, as the options' readers of
/// CliOutput.h do).
int ReadParamOptions(const CliArgs& args, SynthesisParams& params, bool json);

/// Whether any parameter option was given.
bool HasParamOptions(const CliArgs& args);
