// formulon-cli merge: projects of one goal (say, one per task of an array
// job) combined into one.

#include <sys/stat.h>

#include <iostream>
#include <memory>

#include "cli/CliOutput.h"
#include "cli/ProjectOutput.h"
#include "cli/Verbs.h"
#include "common/FileLock.h"
#include "document/ProjectFile.h"
#include "document/ProjectMerge.h"

namespace {

int RunMerge(const CliArgs& args, bool json) {
  const std::vector<std::string>& inputs = args.Positional();
  if (inputs.empty() || !args.Has("--save") || args.Value("--save").empty()) return kExitUsage;
  const std::string savePath = args.Value("--save");
  // Any existing output, one of the inputs too, is replaced only with --force.
  struct stat st {};
  if (::lstat(savePath.c_str(), &st) == 0 && !args.Has("--force")) {
    ReportFailure(Format("%s already exists; give --force to replace it", savePath.c_str()), json);
    return kExitFailure;
  }
  // One writer per project: a search still running on the output refuses
  // the merge instead of losing its results or ours.
  FileLock lock;
  if (!LockProjectFile(savePath, lock)) {
    if (json) ReportFailure(TheReporter().lastProblem, true);
    return kExitFailure;
  }
  std::vector<std::unique_ptr<Document>> docs;
  std::vector<Document*> pointers;
  for (const std::string& in : inputs) {
    docs.push_back(std::make_unique<Document>());
    if (!LoadProjectOrReport(in, *docs.back(), json)) return kExitFailure;
    pointers.push_back(docs.back().get());
  }
  Document merged;
  const MergeSummary summary = MergeDocuments(pointers, merged);
  if (summary.differentGoal >= 0) {
    ReportFailure(Format("%s has another goal than %s; only projects with the same goal can be merged",
                         inputs[static_cast<std::size_t>(summary.differentGoal)].c_str(), inputs[0].c_str()),
                  json);
    return kExitFailure;
  }
  if (!SaveProjectFile(savePath, merged, WriteHooks(), &lock)) {
    if (json) ReportFailure(TheReporter().lastProblem, true);
    return kExitFailure;
  }
  if (json)
    PrintJson({{"saved", savePath},
               {"projects", inputs.size()},
               {"results", summary.results},
               {"pendings", summary.pendings},
               {"duplicates", summary.duplicates}});
  else
    std::cout << "merged " << inputs.size() << " project(s) into " << savePath << ": " << summary.results
              << " results, " << summary.pendings << " pending, " << summary.duplicates << " duplicate(s) dropped\n";
  return kExitOk;
}

}  // namespace

std::vector<Verb> MergeVerbs() {
  return {{"merge", "A.flx B.flx ... --save OUT.flx [--force]",
           "merge projects with the same goal: results renumbered by fitness (best first), copies dropped, "
           "statistics summed; the first project's parameters",
           {{"--save", true, "OUT.flx"}, {"--force", false}},
           RunMerge}};
}
