/*
 * Fills a variable table from --vars names, from a project's variables, or with x alone; the two
 * options exclude each other, and each problem is reported before returning its exit status.
 */
#include "cli/VariableOptions.h"

#include <string_view>

#include "cli/CliOutput.h"
#include "cli/ProjectOutput.h"

std::vector<OptionSpec> VariableOptionSpecs() { return {{"--vars", true, "A,B,..."}, {"--project", true, "FILE.flx"}}; }

std::string NameList(const VariableTable& table) {
  std::string list;
  for (std::size_t i = 0; i < table.size(); ++i) list += (i ? ", " : "") + table[i].name;
  return list;
}

int ReadVariableOptions(const CliArgs& args, VariableTable& table, bool json) {
  if (args.Has("--vars") && args.Has("--project")) return UsageError("give either --vars or --project, not both", json);
  if (args.Has("--vars")) {
    std::vector<std::string> names;
    std::string_view rest = args.Value("--vars");
    // Every comma ends a piece, so empty pieces are kept ("a,,b" gives three names, "" gives one)
    // and left for NamesProblem to judge.
    for (;;) {
      const std::size_t comma = rest.find(',');
      names.emplace_back(rest.substr(0, comma));
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
    const std::string problem = VariableTable::NamesProblem(names);
    if (!problem.empty()) return UsageError("--vars: " + problem, json);
    table.SetNames(names);
    return kExitOk;
  }
  if (args.Has("--project")) {
    Document doc;
    if (!LoadProjectOrReport(args.Value("--project"), doc, json)) return kExitFailure;
    table.SetNames(doc.variables.Names());
    return kExitOk;
  }
  table.SetNames({"x"});
  return kExitOk;
}
