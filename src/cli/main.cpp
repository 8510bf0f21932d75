// formulon-cli: the program's core without a window, for scripting, batch
// use and checking.

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "cli/CliOutput.h"
#include "cli/Usage.h"
#include "cli/Verbs.h"

namespace {

std::vector<Verb> AllVerbs() {
  std::vector<Verb> verbs = ExpressionVerbs();
  for (Verb& v : EngineVerbs()) verbs.push_back(std::move(v));
  for (Verb& v : ProjectVerbs()) verbs.push_back(std::move(v));
  for (Verb& v : SearchVerbs()) verbs.push_back(std::move(v));
  for (Verb& v : ExportVerbs()) verbs.push_back(std::move(v));
  for (Verb& v : FrontVerbs()) verbs.push_back(std::move(v));
  for (Verb& v : MergeVerbs()) verbs.push_back(std::move(v));
  return verbs;
}

}  // namespace

int main(int argc, char** argv) {
  SetUpLocale();
  SetReporter(&TheReporter());
  if (argc < 2) {
    PrintUsage(stderr, AllVerbs());
    return kExitUsage;
  }
  const std::string verbName = argv[1];
  if (verbName == "--help" || verbName == "-h" || verbName == "help") {
    // "help VERB" is "VERB --help".
    if (argc > 2)
      for (const Verb& verb : AllVerbs())
        if (verb.name == std::string(argv[2])) {
          PrintVerbUsage(stdout, verb);
          return kExitOk;
        }
    PrintUsage(stdout, AllVerbs());
    return kExitOk;
  }
  for (const Verb& verb : AllVerbs()) {
    if (verbName != verb.name) continue;
    const std::vector<std::string> arguments(argv + 2, argv + argc);
    if (AsksForHelp(arguments)) {
      PrintVerbUsage(stdout, verb);
      return kExitOk;
    }
    std::vector<OptionSpec> options = verb.options;
    options.push_back({"--json", false});
    options.push_back({"--verbose", false});
    CliArgs args;
    std::string error;
    if (!args.Parse(arguments, options, error)) {
      std::fprintf(stderr, "formulon-cli %s: %s\n\n", verb.name, error.c_str());
      PrintVerbUsage(stderr, verb);
      return kExitUsage;
    }
    TheReporter().verbose = args.Has("--verbose");
    int status;
    try {
      status = verb.run(args, args.Has("--json"));
    } catch (const std::exception& e) {
      std::fprintf(stderr, "formulon-cli %s: %s\n", verb.name, e.what());
      return kExitFailure;
    }
    if (status == kExitUsage) PrintVerbUsage(stderr, verb);
    return status;
  }
  std::fprintf(stderr, "formulon-cli: unknown verb \"%s\"\n\n", verbName.c_str());
  PrintUsage(stderr, AllVerbs());
  return kExitUsage;
}
