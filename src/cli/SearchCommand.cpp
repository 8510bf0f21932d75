// formulon-cli search: a synthesis run without a window.

#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>

#include "cli/CliOutput.h"
#include "cli/GoalOptions.h"
#include "cli/ParamOptions.h"
#include "cli/ProjectOutput.h"
#include "cli/Verbs.h"
#include "cli/SaveTarget.h"
#include "document/ProjectFile.h"
#include "expr/NumberFormat.h"
#include "synthesis/TimedSearch.h"

namespace {

// SIGINT (Ctrl+C), SIGTERM (sent by job schedulers before they kill) and
// SIGHUP (the terminal closed, an SSH session dropped) all mean Stop and save.
// They are blocked in every thread from the start of the run (the workers
// inherit the mask) and taken by the main loop, so those that come while the
// run stops and the final save is written wait until the file is complete.
// SIGPIPE is held too: a progress line written into a closed pipe must not end
// the run. Afterwards held ones are dropped and the old mask comes back: a
// later Ctrl+C ends the program as usual.
class StopSignals {
 public:
  StopSignals() {
    sigemptyset(&set_);
    sigaddset(&set_, SIGINT);
    sigaddset(&set_, SIGTERM);
    sigaddset(&set_, SIGHUP);
    sigaddset(&set_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &set_, &previous_);
  }
  ~StopSignals() {
    const struct timespec none {};
    while (sigtimedwait(&set_, nullptr, &none) > 0) {
    }
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  /// Waits up to `ms` milliseconds; the stop signal that came, or 0.
  int Wait(int ms) {
    const struct timespec wait { ms / 1000, (ms % 1000) * 1000000L };
    const int signal = sigtimedwait(&set_, nullptr, &wait);
    return signal == SIGINT || signal == SIGTERM || signal == SIGHUP ? signal : 0;
  }

 private:
  sigset_t set_;
  sigset_t previous_;
};

// Whether two names denote one file (links followed); false when either is missing.
bool SameFile(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  if (a == b) return true;
  FileIdentity x, y;
  return FileIdentity::Of(a, x) == FileIdentity::State::Known && FileIdentity::Of(b, y) == FileIdentity::State::Known &&
         x.device == y.device && x.inode == y.inode;
}

// The progress line: on a terminal redrawn in place, cut to its width;
// otherwise one line each time.
void ShowProgress(TimedSearch& run, double seconds, bool terminal) {
  std::string line = ProgressLine(run.Progress(seconds));
  if (terminal) {
    // One column short of the width: a full line would wrap on some terminals.
    line = FitToWidth(line, TerminalColumns(STDERR_FILENO) - 1);
    std::fprintf(stderr, "\r\033[K%s", line.c_str());
  } else {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
  std::fflush(stderr);
}

int RunSearch(const CliArgs& args, bool json) {
  if (!args.Positional().empty()) return kExitUsage;
  const bool fromProject = args.Has("--project");
  if (fromProject && (args.Has("--expr") || args.Has("--points")))
    return UsageError("give either goal options or --project, not both", json);
  double limit = 0;
  if (args.Has("--seconds")) {
    if (!NumberOption(args, "--seconds", limit, json)) return kExitUsage;
    if (!(limit > 0))
      return UsageError(Format("--seconds: %s is not a time above 0", args.Value("--seconds").c_str()), json);
  }
  long long top = 10, seed = 0;
  if ((args.Has("--top") && !WholeOption(args, "--top", 0, 1000000, top, json)) ||
      (args.Has("--seed") && !WholeOption(args, "--seed", 0, 4294967295ll, seed, json)))
    return kExitUsage;

  Document doc;
  const std::string project = args.Value("--project");
  const std::string savePath = args.Value("--save").empty() ? project : args.Value("--save");
  // Replacing another project takes --force, as `new` and `merge` do; saving
  // back to the project read is the normal case.
  if (!args.Value("--save").empty() && !args.Has("--force") && !SameFile(savePath, project)) {
    struct stat st {};
    if (::lstat(savePath.c_str(), &st) == 0) {
      ReportFailure(Format("%s already exists; give --force to replace it", savePath.c_str()), json);
      return kExitFailure;
    }
  }
  // One writer per project: held from before the reading until the final save.
  std::unique_ptr<SaveTarget> target;
  if (!savePath.empty()) {
    target = std::make_unique<SaveTarget>(savePath);
    if (!target->Lock(json)) return kExitFailure;
  }
  int status = kExitOk;
  if (fromProject) {
    if (!LoadProjectFile(project, doc)) {
      if (json) ReportFailure(TheReporter().lastProblem, true);
      return kExitFailure;
    }
  } else {
    if (!BuildGoal(args, doc.goal, json, status)) return status;
    // A new goal searches with the evolution unless --method says otherwise;
    // a project keeps its own method.
    doc.params.searchMethod = SynthesisParams::kSearchEvolution;
  }
  // A project whose goal cannot be built has nothing to run; its reader has
  // said why.
  if (!doc.goal.GetGoal(true)) {
    if (json) ReportFailure(doc.goal.LastFailure().message, true);
    return kExitFailure;
  }
  SynthesisParams chosen = doc.params;
  status = ReadParamOptions(args, chosen, json);
  if (status != kExitOk) return status;
  // Stored results and pending variants are judged anew with the new weight,
  // places and fitness kind before the run, or they would carry the old ones.
  ApplyParams(doc, chosen);
  Revalidate(doc);
  // Before the run, not after it: a run that could not be saved is lost.
  if (target && !target->Prepare(doc, json)) return kExitFailure;

  // Without --seed every run draws a seed of its own (TimedSearch::Start).
  TimedSearch run(doc);
  std::optional<std::uint32_t> runSeed;
  if (args.Has("--seed")) runSeed = static_cast<std::uint32_t>(seed);

  auto signals = std::make_unique<StopSignals>();
  if (!run.Start(runSeed)) {
    signals.reset();
    if (json) ReportFailure(Tr("Synthesis could not be started"), true);
    return kExitFailure;
  }
  const bool terminal = isatty(STDERR_FILENO) != 0 && !json;
  double lastPlain = 0;
  int stopSignal = 0;
  run.Run(
      limit, terminal ? 250 : 200,
      [&](int ms) {
        stopSignal = signals->Wait(ms);
        return stopSignal != 0;
      },
      [&](const TimedSearch::Pass& pass) {
        if (pass.autosaveDue && target) {
          target->Autosave(doc, run.Controller().Hooks());
          run.Controller().AutosaveDone();
        }
        if (terminal) {
          ShowProgress(run, pass.seconds, true);
        } else if (!json && pass.seconds - lastPlain >= 10) {
          lastPlain = pass.seconds;
          ShowProgress(run, pass.seconds, false);
        }
      });
  if (terminal) std::fprintf(stderr, "\n");
  if (target) status = target->SaveFinal(doc);
  signals.reset();

  if (json) {
    // The best results, best first.
    std::vector<ResultEntry*> entries;
    for (ResultEntry* e = doc.results.Head(); e; e = e->next) entries.push_back(e);
    std::stable_sort(entries.begin(), entries.end(),
                     [](ResultEntry* a, ResultEntry* b) { return a->variant->GetFitness() > b->variant->GetFitness(); });
    if (entries.size() > static_cast<size_t>(top)) entries.resize(static_cast<size_t>(top));
    nlohmann::json results = nlohmann::json::array();
    for (ResultEntry* e : entries) results.push_back(ResultJson(*e));
    nlohmann::json pendings = nlohmann::json::array();
    for (const auto& p : doc.pendings.All()) pendings.push_back(PendingJson(*p));
    nlohmann::json out = {{"results", results},
               {"stats",
                {{"total", StatsJson(AllRuns(doc))},
                 {"current", StatsJson(doc.stats.currentStats)},
                 {"evaluations", run.Evaluations().judged},
                 {"computedEvaluations", run.Evaluations().computed}}},
               {"pendings", pendings},
               {"best", BestJson(FindBestFormula(doc))}};
    // The run went elsewhere than the file named (see stderr for why).
    if (target && target->Moved()) out["savedTo"] = target->Path();
    PrintJson(out);
  } else {
    const PeriodStats& s = doc.stats.currentStats;
    std::cout << "run: " << s.seconds << " s, " << s.processed << " processed, " << s.improvements
              << " improvements, " << s.rangecheckErrors << " rangecheck errors"
              << CalmText(s, doc.params) << "; " << doc.results.Count()
              << " results, " << doc.pendings.Count() << " pending\n";
    // The best formulas: stored results and the unfinished (pending) variants.
    struct Row {
      double fitness, allScore;
      int size;
      std::string text;
      bool pending;
    };
    auto size = [](Variant& v) { return v.Empty() ? 0 : v.ElementCount(); };
    std::vector<Row> rows;
    for (ResultEntry* e = doc.results.Head(); e; e = e->next)
      rows.push_back(
          {e->variant->GetFitness(), e->variant->GetAllScore(), size(*e->variant), e->variant->Text(), false});
    for (const auto& p : doc.pendings.All())
      rows.push_back({p->GetFitness(), p->GetAllScore(), size(*p), p->Text(), true});
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.fitness > b.fitness; });
    if (rows.size() > static_cast<size_t>(top)) rows.resize(static_cast<size_t>(top));
    if (!rows.empty()) std::cout << "   fitness  all-point score  size  formula\n";
    for (const Row& r : rows)
      std::cout << Format("%10s  %15s  %4d  %s", FitnessPercent(r.fitness).c_str(), FitnessPercent(r.allScore).c_str(),
                          r.size, r.pending ? "(pending) " : "")
                << r.text << '\n';
    if (!savePath.empty() && status == kExitOk) std::cout << "saved to " << savePath << '\n';
    // The best formula last, where a script's `tail -n 1` finds it.
    const BestFormula best = FindBestFormula(doc);
    if (best.variant)
      std::cout << "best: " << FitnessPercent(best.variant->GetFitness()) << " ("
                << FitnessPercent(best.variant->GetAllScore()) << ") " << (best.entry ? "" : "(pending) ")
                << best.variant->Text() << '\n';
  }
  // A run ended by a signal, saved as it should be, still tells a script
  // that it did not finish: 128 + the signal, as a shell reports it.
  if (stopSignal != 0 && status == kExitOk) status = 128 + stopSignal;
  return status;
}

std::vector<OptionSpec> SearchOptions() {
  std::vector<OptionSpec> o = GoalOptionSpecs();
  for (const OptionSpec& p : ParamOptionSpecs()) o.push_back(p);
  for (const OptionSpec& s : std::vector<OptionSpec>{{"--project", true, "FILE.flx"},
                                                      {"--seconds", true, "S"},
                                                      {"--save", true, "FILE.flx"},
                                                      {"--force", false},
                                                      {"--top", true, "K"},
                                                      {"--seed", true, "N"}})
    o.push_back(s);
  return o;
}

}  // namespace

std::vector<Verb> SearchVerbs() {
  return {{"search", "(<goal options> | --project FILE.flx) [parameter options] [--seconds S] [--save FILE.flx] [--force] [--top K] [--seed N]",
           "run a synthesis until Ctrl+C or the time limit; print the best results", SearchOptions(), RunSearch}};
}
