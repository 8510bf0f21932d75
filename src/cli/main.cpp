// formulon-cli: the program's core without a window, for scripting, batch
// use and checking.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <exception>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "cli/CliOutput.h"
#include "cli/RevalidationProgress.h"
#include "cli/Usage.h"
#include "cli/Verbs.h"
#include "common/Version.h"
#include "expr/FlatProgram.h"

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

const char* IsaName(FlatIsa isa) {
  switch (isa) {
    case FlatIsa::Avx512: return "AVX-512";
    case FlatIsa::Avx2: return "AVX2";
    default: return "SSE2";
  }
}

// "formulon-cli --version [--verbose]".
int PrintVersion(bool verbose) {
  std::printf("formulon-cli (Formulon Zizi) %s\n", ProgramVersion());
  if (verbose)
    std::printf("built %s with %s\nvector kernels: %s\n", BuildDate(), BuildTools().c_str(),
                IsaName(FlatProgram::Isa()));
  return kExitOk;
}

bool Contains(const std::vector<std::string>& args, const char* word) {
  for (const std::string& a : args) {
    if (a == "--") return false;
    if (a == word) return true;
  }
  return false;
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
  const std::vector<std::string> rest(argv + 2, argv + argc);
  if (verbName == "--version") return PrintVersion(Contains(rest, "--verbose"));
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
  const std::vector<Verb> verbs = AllVerbs();
  for (const Verb& verb : verbs) {
    if (verbName != verb.name) continue;
    SetUsageVerb(verb.name);
    if (AsksForHelp(rest)) {
      PrintVerbUsage(stdout, verb);
      return kExitOk;
    }
    std::vector<OptionSpec> options = verb.options;
    options.push_back({"--json", false});
    options.push_back({"--verbose", false});
    CliArgs args;
    std::string error;
    if (!args.Parse(rest, options, error)) return UsageError(error, Contains(rest, "--json"));
    TheReporter().verbose = args.Has("--verbose");
    int status;
    // Long judgements of stored formulas show how far they are (not with
    // --json, whose reader wants nothing but the object).
    RevalidationProgress progress(isatty(STDERR_FILENO) != 0);
    std::unique_ptr<RevalidationWatch> watch;
    if (!args.Has("--json")) watch = std::make_unique<RevalidationWatch>(progress);
    errno = 0;  // what a failed write of the output leaves here is its reason
    try {
      status = verb.run(args, args.Has("--json"));
    } catch (const std::exception& e) {
      std::fprintf(stderr, "formulon-cli %s: %s\n", verb.name, e.what());
      return kExitFailure;
    }
    // A mistake in the command line was named already; otherwise the verb's
    // usage shows what it takes.
    if (UsageErrorReported()) return kExitUsage;
    if (status == kExitUsage) PrintVerbUsage(stderr, verb);
    // Output that did not arrive (a full disk, a closed pipe) is a failure,
    // not a success with an empty file.
    // A write that failed during the verb or now leaves its reason in errno.
    std::cout.flush();
    if (std::fflush(stdout) != 0 || std::ferror(stdout) || !std::cout) {
      const int err = errno;
      std::fprintf(stderr, "formulon-cli %s: the output could not be written (%s)\n", verb.name,
                   err ? std::strerror(err) : "write error");
      return kExitFailure;
    }
    return status;
  }
  std::vector<std::string> names{"--help", "--version"};
  for (const Verb& v : verbs) names.push_back(v.name);
  const std::string near = CliArgs::Nearest(verbName, names);
  return UsageError("unknown verb \"" + verbName + "\"" + (near.empty() ? "" : " (did you mean " + near + "?)"),
                    false);
}
