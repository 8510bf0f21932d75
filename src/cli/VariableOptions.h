#pragma once
// The options that say which variables a formula is read over:
//   --vars a,b,c          the names given
//   --project FILE.flx    the variables of a project
// Without either, the one variable x.

#include <string>
#include <vector>

#include "cli/CliArgs.h"
#include "expr/VariableTable.h"

std::vector<OptionSpec> VariableOptionSpecs();

/// Sets `table` to the variables the options name (checked as a table goal's
/// names are), or to the one variable x. Returns kExitOk, or the exit status
/// after reporting the problem (kExitUsage for bad names or both options,
/// kExitFailure for a project that cannot be read).
int ReadVariableOptions(const CliArgs& args, VariableTable& table, bool json);

/// The names of `table` joined by ", " (for messages).
std::string NameList(const VariableTable& table);
